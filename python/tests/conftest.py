import os
import subprocess
import sys

import pytest

import pinwork
import pinwork.sim as sim


@pytest.fixture
def board(request):
    """The simulated Pi 2, or the board a test names through indirect parametrisation;
    afterwards the Pi 2 again with every header GPIO a released input with its output
    latch low, and the edge records cleared, so tests of several files can share one
    interpreter."""
    assert sim.active(), "run with PINWORK_SIM=pi2b"
    name = getattr(request, "param", "pi2b")
    if name != "pi2b":
        assert sim.restart(name)
    sim.clear_edges()
    yield sim
    pinwork._shutdown()
    if name != "pi2b":
        assert sim.restart("pi2b")
    sim.set_missing("/dev/gpiochip0", False)
    sim.set_sysfs_gpio_base(0)  # the Pi 2's kernel of its time
    for gpio in range(28):
        pinwork.gpio_write_pin(gpio, False)
        pinwork.gpio_set_INPUT(gpio)
        sim.release_input(gpio)
    sim.clear_edges()


def run_python(code, **env):
    """Runs code in a fresh interpreter with this one's environment plus env."""
    return subprocess.run(
        [sys.executable, "-c", code],
        env={**os.environ, **env},
        capture_output=True,
        text=True,
        timeout=60,
    )


def wait_until(predicate, seconds=2.0):
    """Polls predicate until true or the time is over; answers its last value."""
    import time

    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            return predicate()
        time.sleep(0.002)
    return True
