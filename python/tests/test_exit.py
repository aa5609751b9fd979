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
