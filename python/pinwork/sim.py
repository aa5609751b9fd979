"""The simulated board: drive inputs and read back levels, functions and edges."""
from ._pinwork.sim import *  # noqa: F401,F403
