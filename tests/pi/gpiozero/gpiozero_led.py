#!/usr/bin/python3
"""A gpiozero program on the board's own pins through the pinwork pin factory
(GPIOZERO_PIN_FACTORY=pinwork): an LED on GPIO 20 switched on and off and blinked by a
PWMLED, each level read back from the chip. Exits 0 when every check held."""
import sys
import time

from gpiozero import LED, PWMLED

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

sys.exit(1 if failures else 0)
