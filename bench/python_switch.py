#!/usr/bin/env python3
"""Switches per second from Python, and the edge -> when_changed latency.

    PINWORK_SIM=pi2b PYTHONPATH=build/python python3 bench/python_switch.py [--seconds S]

Rates: `pin.state = 1/0` through the pinwork pin factory and through gpiozero's
MockFactory, `pinwork.gpio_write_pin`, and a bare C call (math.fabs) as the floor of any
call from Python. Latency: from the simulated board's recorded edge to the start of the
when_changed handler (both on CLOCK_MONOTONIC).
"""
import argparse
import math
import statistics
import threading
import time

from gpiozero.pins.mock import MockFactory

import pinwork
import pinwork.sim as sim
from pinwork.gpiozero import PinworkFactory

GPIO_OUT, GPIO_IN = 17, 22


def rate(switch, seconds):
    """Calls switch(level) alternately with 1 and 0 for about seconds; calls per second."""
    calls, start = 0, time.perf_counter()
    while True:
        for _ in range(1000):
            switch(1)
            switch(0)
        calls += 2000
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return calls / elapsed


def pin_setter(pin):
    def switch(level):
        pin.state = level

    return switch


def edge_latency(samples):
    factory = PinworkFactory()
    pin = factory.pin(GPIO_IN)
    pin.function = "input"
    pin.edges = "rising"
    arrived = []
    ready = threading.Event()

    def changed(ticks, state):
        arrived.append(time.monotonic_ns())
        ready.set()

    pin.when_changed = changed
    latencies = []
    for _ in range(samples):
        ready.clear()
        sim.clear_edges()
        sim.set_input(GPIO_IN, True)
        if not ready.wait(1):
            raise RuntimeError("no when_changed call for an edge")
        edge = sim.edges(GPIO_IN)[-1]
        latencies.append(arrived[-1] - edge.time_ns)
        sim.set_input(GPIO_IN, False)
        time.sleep(0.001)
    factory.close()
    latencies.sort()
    return statistics.median(latencies), latencies[int(len(latencies) * 0.99) - 1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=2.0, help="time per rate")
    parser.add_argument("--samples", type=int, default=1000, help="edges for the latency")
    args = parser.parse_args()
    if not sim.active():
        raise SystemExit("run on the simulated board: PINWORK_SIM=pi2b")

    pinwork_pin = PinworkFactory().pin(GPIO_OUT)
    pinwork_pin.function = "output"
    mock_pin = MockFactory().pin(GPIO_OUT)
    mock_pin.function = "output"
    pinwork.gpio_set_OUTPUT(GPIO_OUT)

    rows = [
        ("pin.state, pinwork factory", pin_setter(pinwork_pin)),
        ("pin.state, gpiozero MockFactory", pin_setter(mock_pin)),
        ("pinwork.gpio_write_pin", lambda level: pinwork.gpio_write_pin(GPIO_OUT, level)),
        ("math.fabs (bare C call)", math.fabs),
    ]
    for name, switch in rows:
        print("%-34s %12.0f switches/s" % (name, rate(switch, args.seconds)))
    median, p99 = edge_latency(args.samples)
    print("%-34s median %.1f us, p99 %.1f us" % ("edge -> when_changed", median / 1e3, p99 / 1e3))


if __name__ == "__main__":
    main()
