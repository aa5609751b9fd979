"""A gpiozero pin factory on pinwork: GPIOZERO_PIN_FACTORY=pinwork.

Pins are driven through the library's register access; edges come from its interrupt
service (one service thread per watched pin), PWM from its software PWM threads or, on
the pins with a hardware channel (GPIO 18 and 19; 12, 13, 18 and 19 on a Pi 5), the
hardware PWM.
"""
import threading
import time

from gpiozero.exc import (
    PinFixedPull,
    PinInvalidBounce,
    PinInvalidEdges,
    PinInvalidFunction,
    PinInvalidPull,
    PinInvalidState,
    PinPWMFixedValue,
    PinSetInput,
    PinUnknownPi,
)
from gpiozero.pins.data import PiBoardInfo
from gpiozero.pins.pi import PiFactory, PiPin

import pinwork as _pw

# Function-select codes as the GPFSEL fields hold them.
_FUNCTIONS = {
    "input": 0,
    "output": 1,
    "alt0": 4,
    "alt1": 5,
    "alt2": 6,
    "alt3": 7,
    "alt4": 3,
    "alt5": 2,
}
_FUNCTION_NAMES = {code: name for name, code in _FUNCTIONS.items()}
# A Pi 5's I/O chip has functions no GPFSEL code names: they can be read, not set.
_FUNCTION_NAMES.update({int(_pw.FSEL_RP1_A6): "alt6", int(_pw.FSEL_RP1_A7): "alt7",
                        int(_pw.FSEL_RP1_A8): "alt8", int(_pw.FSEL_RP1_NONE): "none"})
_PULLS = ("up", "down", "floating")
_EDGES = ("both", "rising", "falling", "none")
# Software PWM counts duty values 0 to _PWM_STEPS: range - 1 is the full period.
_PWM_STEPS = 1000
# A software PWM period is whole microseconds in 32 bits, and a thread cannot time
# periods much shorter than 100 us.
_SOFTWARE_PWM_HZ = (1e6 / 0xFFFFFFFF, 10000.0)
# A hardware channel counts at least two ticks of the PWM clock (at most 54 MHz / 32) per
# period; the library picks clock and range within these bounds, or refuses. A Pi 5's
# channels count a fixed 50 MHz clock with a 32-bit range.
_HARDWARE_PWM_HZ = (1e-3, 54e6 / 32 / 2)
_RP1_HARDWARE_PWM_HZ = (50e6 / 0xFFFFFFFF, 50e6 / 2)


# A board whose kernel shows no revision code (Revision 0000, as on an emulated Pi 2) is
# named by its device tree alone: a new-style code is composed from the model and the
# processor the library found. Model names by the longest match first; memory is the
# library's when known, else the smallest the model was made with.
_MODEL_TYPES = (
    ("Compute Module 5", 0x18, 2048),
    ("Compute Module 4", 0x14, 1024),
    ("Compute Module 3 Plus", 0x10, 1024),
    ("Compute Module 3", 0x0A, 1024),
    ("Compute Module", 0x06, 512),
    ("Pi 500", 0x19, 8192),
    ("Pi 5 Model B", 0x17, 2048),
    ("Pi 400", 0x13, 4096),
    ("Pi 4 Model B", 0x11, 1024),
    ("Pi 3 Model B Plus", 0x0D, 1024),
    ("Pi 3 Model A Plus", 0x0E, 512),
    ("Pi 3 Model B", 0x08, 1024),
    ("Pi 2 Model B", 0x04, 1024),
    ("Zero 2 W", 0x12, 512),
    ("Zero W", 0x0C, 512),
    ("Zero", 0x09, 512),
    ("Model B Plus", 0x03, 512),
    ("Model A Plus", 0x02, 256),
    ("Model B", 0x01, 256),
    ("Model A", 0x00, 256),
)
_PROCESSORS = {"BCM2835": 0, "BCM2836": 1, "BCM2837": 2, "BCM2711": 3, "BCM2712": 4}
_MEMORY_CODES = {256: 0, 512: 1, 1024: 2, 2048: 3, 4096: 4, 8192: 5, 16384: 6}

# The Pi 5 family by the type field of its revision code, for a gpiozero whose table
# predates it (it names them "???" with an unknown processor): model, release, storage,
# USB ports and how many of them are USB 3, camera and display connectors. All have the
# 40-pin header, Gigabit Ethernet, Wi-Fi and Bluetooth.
_PI5_FAMILY = {
    0x17: ("5B", "2023Q4", "MicroSD", 4, 2, 2, 2),
    0x18: ("CM5", "2024Q4", "eMMC / off-board", 2, 2, 2, 2),
    0x19: ("500", "2024Q4", "MicroSD", 3, 2, 0, 0),
    0x1A: ("CM5 Lite", "2024Q4", "off-board", 2, 2, 2, 2),
}


def _revision_from_code():
    """The revision code from the library's revision text (its hexadecimal field), 0 if none."""
    for field in reversed(_pw.rpi_rev().split(";")):
        try:
            if len(field) >= 4:
                return int(field, 16)
        except ValueError:
            continue
    return 0


def _revision_from_model():
    """A new-style revision code composed from the board's model and processor, or None."""
    model = _pw.rpi_model()
    processor = _PROCESSORS.get(_pw.rpi_soc())
    for name, board_type, smallest_mb in _MODEL_TYPES:
        if name in model and processor is not None:
            memory = _MEMORY_CODES.get(_pw.rpi_memory_mb() or smallest_mb, 0)
            return 0x800000 | memory << 20 | processor << 12 | board_type << 4
    return None


def _board_info(revision):
    """gpiozero's description of the board, completed for a Pi 5 its table lacks."""
    info = PiBoardInfo.from_revision(revision)
    family = _PI5_FAMILY.get(revision >> 4 & 0xFF) if revision & 0x800000 else None
    if family is None or info.model != "???":
        return info
    model, released, storage, usb, usb3, csi, dsi = family
    return info._replace(
        model=model, released=released, soc="BCM2712", storage=storage,
        memory=256 << (revision >> 20 & 7), usb=usb, usb3=usb3, ethernet=1, eth_speed=1000,
        wifi=True, bluetooth=True, csi=csi, dsi=dsi)


def _hardware_pwm_gpios():
    """The header GPIOs the board has a hardware PWM channel for."""
    descriptor = _pw.GPIO_struct_t()
    gpios = set()
    for gpio in range(28):
        _pw.GPIO_SetStruct(descriptor, _pw.PWMHW, 0, gpio, "", 0)
        if descriptor.Port_Dir == _pw.PWMHW:
            gpios.add(gpio)
    return frozenset(gpios)


def _board_revision():
    revision = _revision_from_code() or _revision_from_model()
    if not revision:
        raise PinUnknownPi("pinwork: the board's revision code is unknown")
    return revision


class PinworkFactory(PiFactory):
    """Pins of the local board through pinwork."""

    def __init__(self):
        super().__init__()
        # gpiozero's devices sit in reference cycles, so the collector may finalise one
        # (its __del__ closes it and releases its pins) at any allocation, also while this
        # thread holds the reservation lock, as gpiozero's exit does: re-entrant, or the
        # script hangs at exit.
        self._res_lock = threading.RLock()
        self.pin_class = PinworkPin
        self._hardware_pwm = _hardware_pwm_gpios()
        self._hardware_pwm_hz = (
            _RP1_HARDWARE_PWM_HZ if _pw.rpi_soc() == "BCM2712" else _HARDWARE_PWM_HZ)
        # The interrupt service's and the PWM threads' own lines ("poll() timeout." every
        # second while a Button waits) would land in the script's output.
        _pw.set_thread_output(_pw.THREAD_OUTPUT_LOG, _pw.LOG_DEBUG)

    def _get_revision(self):
        return _board_revision()

    def _get_pi_info(self):
        if self._info is None:
            self._info = _board_info(self._get_revision())
        return self._info

    def ticks(self):
        return time.monotonic()

    def ticks_diff(self, later, earlier):
        return later - earlier


class PinworkPin(PiPin):
    """One GPIO through pinwork; PWM and edge watching are started on demand."""

    def __init__(self, factory, number):
        super().__init__(factory, number)
        self._pull = "up" if factory.pi_info.pulled_up(repr(self)) else "floating"
        self._pwm = None
        self._frequency = None
        self._duty = 0.0
        self._edges = "both"
        self._bounce = None
        self._last_event = None
        self._isr = None
        self._lock = threading.RLock()
        if self._pull == "up":
            _pw.gpio_set_PULLUP(number, True)

    def close(self):
        self.frequency = None
        self.when_changed = None
        self.function = "input"
        self.pull = "up" if self.factory.pi_info.pulled_up(repr(self)) else "floating"

    def _get_function(self):
        return _FUNCTION_NAMES[_pw.gpio_get_FSEL(self.number)]

    def _set_function(self, value):
        if value not in _FUNCTIONS:
            raise PinInvalidFunction("invalid function %r for pin %r" % (value, self))
        if value != "output":
            self._stop_pwm()
        if value == "input":
            _pw.gpio_set_INPUT(self.number)
            self.pull = self._pull
        elif value == "output":
            _pw.gpio_set_OUTPUT(self.number)
        else:
            _pw.gpio_set_ALT(self.number, _FUNCTIONS[value])

    def _get_state(self):
        if self._pwm is not None:
            return self._duty
        return _pw.gpio_read_pin(self.number)

    def _set_state(self, value):
        if self._pwm is not None:
            if not 0.0 <= value <= 1.0:
                raise PinInvalidState("invalid state %r for PWM pin %r" % (value, self))
            self._duty = float(value)
            # Value range - 1 is the full period of a software pin; a hardware channel's
            # full period (value = range) is out of reach, as values wrap at the range.
            steps = self._pwm.PWM.pwm_dutyrange - 1
            _pw.pwm_Write(self._pwm, round(self._duty * steps))
            return
        # The register, not the function property: a switch is the call a loop repeats.
        if _pw.gpio_get_FSEL(self.number) == _FUNCTIONS["input"]:
            raise PinSetInput("cannot set state of pin %r" % self)
        _pw.gpio_write_pin(self.number, bool(value))

    def _get_pull(self):
        return self._pull

    def _set_pull(self, value):
        if self.function != "input":
            raise PinFixedPull("cannot set pull on non-input pin %r" % self)
        if value != "up" and self.factory.pi_info.pulled_up(repr(self)):
            raise PinFixedPull("%r has a physical pull-up resistor" % self)
        if value not in _PULLS:
            raise PinInvalidPull("invalid pull %r for pin %r" % (value, self))
        _pw.gpio_set_PULLUPORDOWN(self.number, value != "floating", value == "up")
        self._pull = value

    def _get_frequency(self):
        return self._frequency

    def _set_frequency(self, value):
        if value is None:
            self._stop_pwm()
            return
        hardware = self.number in self.factory._hardware_pwm
        lowest, highest = self.factory._hardware_pwm_hz if hardware else _SOFTWARE_PWM_HZ
        if not lowest <= value <= highest:
            raise PinPWMFixedValue(
                "invalid frequency %r for pin %r: it takes %g to %g Hz"
                % (value, self, lowest, highest)
            )
        with self._lock:
            self._stop_pwm()
            self._start_pwm(float(value), hardware)

    def _start_pwm(self, frequency, hardware):
        descriptor = _pw.GPIO_struct_t()
        mode = _pw.PWMHW if hardware else _pw.PWMSW
        _pw.GPIO_SetStruct(descriptor, mode, 0, self.number, "gpiozero %r" % self, 0)
        if hardware:
            # Clock divisor and range are chosen together; the channel shares its clock
            # with the other one, which may leave no range for this frequency.
            ok, nearest = _pw.pwm_SetFrequency(descriptor, frequency)
            if not ok and not nearest:
                # The library refused the channel itself; its line said why.
                raise PinPWMFixedValue("pinwork could not start PWM on %r" % self)
            if not ok:
                raise PinPWMFixedValue(
                    "invalid frequency %r for pin %r: the PWM clock gives %g Hz at the nearest"
                    % (frequency, self, nearest)
                )
        else:
            _pw.pwm_SetStruct(descriptor, 0, frequency, _PWM_STEPS + 1, 0)
        if not _pw.GPIO_Setup(descriptor):
            raise PinPWMFixedValue("pinwork could not start PWM on %r" % self)
        self._pwm = descriptor
        self._frequency = frequency
        self._duty = 0.0

    def _stop_pwm(self):
        with self._lock:
            if self._pwm is None:
                return
            descriptor, self._pwm = self._pwm, None
            self._frequency = None
            if descriptor.Port_Dir == _pw.PWMHW:
                _pw.pwm_Write(descriptor, 0)
                _pw.gpio_set_OUTPUT(self.number)
            else:
                _pw.pwm_Stop(descriptor)
            _pw.gpio_write_pin(self.number, False)

    def _get_bounce(self):
        return self._bounce

    def _set_bounce(self, value):
        if value is not None and value < 0:
            raise PinInvalidBounce("bounce must be 0 or greater")
        self._bounce = None if not value else float(value)

    def _get_edges(self):
        return self._edges

    def _set_edges(self, value):
        if value not in _EDGES:
            raise PinInvalidEdges(
                "invalid edges %r for pin %r: both, rising, falling or none" % (value, self)
            )
        with self._lock:
            watching = self._isr is not None
            if watching:
                self._disable_event_detect()
            self._edges = value
            if watching:
                self._enable_event_detect()

    def _enable_event_detect(self):
        with self._lock:
            if self._edges == "none" or self._isr is not None:
                return
            isr = _pw.isr_t()
            options = dict(edge=_EDGES[self._edges], bias=_BIASES[self._pull])

            def routine(gpio, isr=isr):
                return self._edge_came(isr)

            if _pw.gpio_set_int_with(isr, self.number, routine, **options) != 0:
                raise PinInvalidEdges("pinwork could not watch the edges of %r" % self)
            # The kernel debounces where its character device serves the pin; sysfs
            # cannot, so there the bounce time filters the edges here instead.
            kernel_bounce = self._bounce is not None and isr.int_path == "chardev"
            if kernel_bounce:
                _pw.gpio_int_release(isr)
                debounce_us = max(1, round(self._bounce * 1e6))
                if _pw.gpio_set_int_with(isr, self.number, routine, debounce_us=debounce_us,
                                         via=_pw.INT_VIA_CHARDEV, **options) != 0:
                    raise PinInvalidEdges("pinwork could not debounce the edges of %r" % self)
            self._isr = isr
            self._filter_bounce = self._bounce is not None and not kernel_bounce
            self._last_event = None
            _pw.gpio_int_enable(isr)

    def _disable_event_detect(self):
        with self._lock:
            isr, self._isr = self._isr, None
        if isr is not None:
            _pw.gpio_int_release(isr)

    def _edge_came(self, isr):
        # Called on the record's service thread, which set the edge's fields first: the
        # kernel's timestamp is on the monotonic clock the factory's ticks use.
        timestamp_ns, _, rising = _pw.gpio_int_last_edge(isr)
        ticks = timestamp_ns / 1e9
        if self._filter_bounce and self._last_event is not None:
            if ticks - self._last_event < self._bounce:
                return 0
        self._last_event = ticks
        self._call_when_changed(ticks, rising)
        return 0


_EDGES = {"both": _pw.INT_EDGE_BOTH, "rising": _pw.INT_EDGE_RISING,
          "falling": _pw.INT_EDGE_FALLING}
_BIASES = {"up": _pw.INT_BIAS_PULL_UP, "down": _pw.INT_BIAS_PULL_DOWN,
           "floating": _pw.INT_BIAS_DISABLED}
