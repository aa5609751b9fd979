"""Raspberry Pi hardware access: GPIO, PWM, edge interrupts, I2C/SPI and devices.

The names are the library's own; records are classes with writable fields, and calls
that fill out-arguments return them (a tuple of the result and the outs).

The names by area:

{areas}
"""
import atexit as _atexit

from ._areas import sections as _sections

from ._pinwork import *  # noqa: F401,F403
from ._pinwork import __version__, _shutdown, sim  # noqa: F401

# Library threads that call into Python (interrupt routines), and those using records
# Python owns (PWM threads, encoders), must end before the interpreter goes away.
_atexit.register(_shutdown)

__doc__ = __doc__.format(areas=_sections())
