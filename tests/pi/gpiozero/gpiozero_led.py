#!/usr/bin/python3
"""A gpiozero program on the board's own pins through the pinwork pin factory
(GPIOZERO_PIN_FACTORY=pinwork): an LED on GPIO 20 switched on and off and blinked by a
PWMLED, each level read back from the chip; a Button on GPIO 21 whose presses come
through the kernel's GPIO character device. Exits 0 when every check held."""
import sys
import time

from gpiozero import LED, PWMLED, Button

import pinwork

failures = []


def check(what, held):
    print(("ok   " if held else "FAIL ") + what)
    if not held:
        failures.append(what)


led = LED(20)
check("the pin factory is pinwork's", type(led.pin_factory).__name__ == "PinworkFactory")
check("gpiozero knows the board: " + str(led.pin_factory.pi_info.model),
      led.pin_factory.pi_info.model != "")
check("GPIO 20 is an output", pinwork.gpio_get_FSEL(20) == 1)
led.on()
check("LED on drives GPIO 20 high", pinwork.gpio_read_pin(20) == 1 and led.value == 1)
led.off()
check("LED off drives GPIO 20 low", pinwork.gpio_read_pin(20) == 0 and led.value == 0)
led.close()

# A software PWM at 50 Hz and half duty: over a second the pin is seen high and low.
pwm = PWMLED(20, frequency=50)
pwm.value = 0.5
seen = set()
deadline = time.monotonic() + 1.0
while time.monotonic() < deadline and len(seen) < 2:
    seen.add(pinwork.gpio_read_pin(20))
    time.sleep(0.001)
check("PWMLED at half duty switches GPIO 20", seen == {0, 1})
pwm.close()
check("a closed PWMLED leaves GPIO 20 an input", pinwork.gpio_get_FSEL(20) == 0)

# The emulated GPIO block latches GPSET0/GPCLR0 stores into the level of an input pin too,
# which stands in for the button's own signal here (the kernel's edge sampler module
# finds the change within a few milliseconds).
GPSET0, GPCLR0 = 7, 10


def drive_21(high):
    pinwork.gpio_reg_write(GPSET0 if high else GPCLR0, 1 << 21, False, False)
    time.sleep(0.02)


drive_21(True)
button = Button(21, pull_up=True)
check("the button's edges come through the character device",
      button.pin._isr is not None and button.pin._isr.int_path == "chardev")
presses, releases = [], []
button.when_pressed = lambda: presses.append(1)
button.when_released = lambda: releases.append(1)
for _ in range(3):
    drive_21(False)
    drive_21(True)
deadline = time.monotonic() + 5.0
while time.monotonic() < deadline and (len(presses), len(releases)) != (3, 3):
    time.sleep(0.01)
check("three presses and releases of the button", (len(presses), len(releases)) == (3, 3))
button.close()

sys.exit(1 if failures else 0)
