#!/usr/bin/env python3
"""A button on GPIO 17 (to ground) toggles an LED on GPIO 27, through gpiozero on pinwork.

    GPIOZERO_PIN_FACTORY=pinwork PINWORK_SIM=pi2b python3 gpiozero_button_led.py

On the simulated board nobody presses the button, so the program presses it five times
itself.
"""
import threading
import time

from gpiozero import LED, Button

import pinwork.sim

BUTTON, LAMP = 17, 27

led = LED(LAMP)
button = Button(BUTTON, pull_up=True, bounce_time=0.01)
presses = threading.Semaphore(0)


def toggle():
    led.toggle()
    print("press: LED %s" % ("on" if pinwork.sim.pin_level(LAMP) else "off"), flush=True)
    presses.release()


button.when_pressed = toggle


def press_simulated_button():
    for _ in range(5):
        time.sleep(0.1)
        pinwork.sim.set_input(BUTTON, False)
        time.sleep(0.1)
        pinwork.sim.set_input(BUTTON, True)


if pinwork.sim.active():
    threading.Thread(target=press_simulated_button, daemon=True).start()

count = 0
deadline = time.monotonic() + 10
while count < 5 and presses.acquire(timeout=max(0.0, deadline - time.monotonic())):
    count += 1
print("%d presses, LED %s" % (count, "on" if led.is_lit else "off"))
