"""Raspberry Pi hardware access: GPIO, PWM, edge interrupts, I2C/SPI and devices.

The names are the library's own; records are classes with writable fields, and calls
that fill out-arguments return them (a tuple of the result and the outs).
"""
import atexit as _atexit

from ._pinwork import *  # noqa: F401,F403
from ._pinwork import __version__, _shutdown, sim  # noqa: F401

# Library threads that call into Python (interrupt routines), and those using records
# Python owns (PWM threads, encoders), must end before the interpreter goes away.
_atexit.register(_shutdown)
