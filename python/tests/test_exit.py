import pytest

from conftest import run_python

# Each program leaves library threads running and ends without cleaning up: the exit hook
# must stop them before the interpreter goes away.
PROGRAMS = {
    "interrupt routine busy in Python": """
import threading, pinwork, pinwork.sim as sim
started = threading.Event()
def routine(gpio):
    started.set()
    sum(range(200000))
    return 1
isr = pinwork.isr_t()
assert pinwork.gpio_set_int(isr, 22, routine, True) == 0
pinwork.gpio_int_enable(isr)
for _ in range(20):
    sim.set_input(22, True); sim.set_input(22, False)
started.wait(2)
""",
    "software PWM on a dropped descriptor": """
import pinwork
d = pinwork.GPIO_struct_t()
pinwork.GPIO_SetStruct(d, pinwork.PWMSW, 0, 23, "pwm", 0)
pinwork.pwm_SetStruct(d, 0, 1000.0, 1001, 300)
assert pinwork.GPIO_Setup(d)
del d
""",
    "encoder and servo sampling": """
import pinwork
a, b = pinwork.GPIO_struct_t(), pinwork.GPIO_struct_t()
pinwork.GPIO_SetStruct(a, pinwork.INPUT, 0, 5, "A", 0)
pinwork.GPIO_SetStruct(b, pinwork.INPUT, 0, 6, "B", 0)
assert pinwork.ENC_RotEncInitNoSwitch(2, a, b, False, 0, 100, 1)
servo = pinwork.SERVO_struct_t()
pinwork.SERVO_Setup(servo, 16, 0, 1000, 50, 75, 100, "servo", 50.0)
assert pinwork.GPIO_Setup(servo.HWAccess)
pinwork.SERVO_Write(servo, 90)
""",
    "everything stopped by hand, then again at exit": """
import pinwork
isr = pinwork.isr_t()
assert pinwork.gpio_set_int(isr, 22, lambda g: 0, True) == 0
pinwork._shutdown()
pinwork._shutdown()
assert not pinwork.gpio_int_active(isr)
assert pinwork.gpio_int_release(isr) is not None  # use after close answers plainly
""",
}


@pytest.mark.parametrize("code", PROGRAMS.values(), ids=PROGRAMS.keys())
def test_interpreter_exit_with_library_threads_running(code):
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    assert "Fatal Python error" not in result.stderr
    assert "Traceback" not in result.stderr


# gpiozero scripts mostly end with their devices still open; gpiozero's exit hook then
# closes them, and the pinwork module's own exit hook runs first when it was imported
# after gpiozero.
GPIOZERO_LEFT_OPEN = {
    "LED on": "from gpiozero import LED\nimport pinwork\nLED(17).on()\n",
    "Button waiting for edges": (
        "from gpiozero import Button\nimport pinwork\nb = Button(17)\n"
        "b.when_pressed = lambda: None\n"
    ),
    "software PWMLED": "from gpiozero import PWMLED\nimport pinwork\nPWMLED(17).value = 0.5\n",
    "hardware PWM pin": "from gpiozero import PWMLED\nimport pinwork\nPWMLED(18).value = 0.5\n",
    # The collector finalises a device (gpiozero's devices sit in reference cycles)
    # while the reservation lock is held, as it may inside gpiozero's exit hook.
    "device collected under the reservation lock": (
        "import gc\nfrom gpiozero import LED, Device\nimport pinwork\n"
        "gc.disable()\nLED(17).on()\n"
        "with Device.pin_factory._res_lock:\n    gc.collect()\n"
    ),
}


@pytest.mark.parametrize("code", GPIOZERO_LEFT_OPEN.values(), ids=GPIOZERO_LEFT_OPEN.keys())
def test_gpiozero_script_that_leaves_devices_open_ends(code):
    result = run_python(code, GPIOZERO_PIN_FACTORY="pinwork")
    assert result.returncode == 0, result.stderr
    assert "Traceback" not in result.stderr


def test_shutdown_called_from_an_interrupt_routine_ends_the_process():
    code = """
import threading, pinwork, pinwork.sim as sim
done = threading.Event()
def routine(gpio):
    pinwork._shutdown()
    done.set()
    return 0
isr = pinwork.isr_t()
assert pinwork.gpio_set_int(isr, 22, routine, True) == 0
pinwork.gpio_int_enable(isr)
sim.set_input(22, True)
assert done.wait(10), "the routine did not come back from _shutdown"
"""
    result = run_python(code)
    assert result.returncode == 0, result.stderr
