#!/usr/bin/env python3
"""Switches per second from Python, and the edge -> when_changed latency.

    PINWORK_SIM=pi2b PYTHONPATH=build/python python3 bench/python_switch.py [--seconds S]

Rates: `pin.state = 1/0` through the pinwork pin factory and through gpiozero's
MockFactory, `pinwork.gpio_write_pin`, and a bare call of a C function with the same two
arguments (math.copysign) as the floor of any call from Python. Latency: from the simulated
board's recorded edge to the start of the when_changed handler (both on CLOCK_MONOTONIC).
"""
import argparse
import math
import statistics
import threading
import time
import timeit

from gpiozero.pins.mock import MockFactory

import pinwork
import pinwork.sim as sim
from pinwork.gpiozero import PinworkFactory

GPIO_OUT, GPIO_IN = 17, 22


def rates(rows, seconds, round_seconds=0.05):
    """Switches per second of each row's statement (which switches twice): the rows take
    turns in short rounds for about seconds each, and each gets its median round, so a
    change of load on the machine falls on all of them."""
    timers = []
    for name, statement, namespace in rows:
        timer = timeit.Timer(statement, globals=namespace)
        number, took = timer.autorange()
        timers.append((name, timer, max(1, int(number * round_seconds / took))))
    samples = {name: [] for name, _, _ in timers}
    for _ in range(max(5, int(seconds / round_seconds))):
        for name, timer, number in timers:
            samples[name].append(2 * number / timer.timeit(number))
    return [(name, statistics.median(values)) for name, values in samples.items()]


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
    parser.add_argument("--seconds", type=float, default=2.0, help="time per row")
    parser.add_argument("--samples", type=int, default=1000, help="edges for the latency")
    args = parser.parse_args()
    if not sim.active():
        raise SystemExit("run on the simulated board: PINWORK_SIM=pi2b")

    pinwork_pin = PinworkFactory().pin(GPIO_OUT)
    pinwork_pin.function = "output"
    mock_pin = MockFactory().pin(GPIO_OUT)
    mock_pin.function = "output"
    pinwork.gpio_set_OUTPUT(GPIO_OUT)

    # Every row is timed as the same loop of plain statements, so no row pays for a
    # Python frame the others do not.
    rows = [
        ("pin.state, pinwork factory", "pin.state = 1; pin.state = 0", {"pin": pinwork_pin}),
        ("pin.state, gpiozero MockFactory", "pin.state = 1; pin.state = 0", {"pin": mock_pin}),
        (
            "pinwork.gpio_write_pin",
            "write(%d, 1); write(%d, 0)" % (GPIO_OUT, GPIO_OUT),
            {"write": pinwork.gpio_write_pin},
        ),
        (
            "math.copysign (bare C call)",
            "call(%d, 1); call(%d, 0)" % (GPIO_OUT, GPIO_OUT),
            {"call": math.copysign},
        ),
    ]
    for name, per_second in rates(rows, args.seconds):
        print("%-34s %12.0f switches/s" % (name, per_second))
    median, p99 = edge_latency(args.samples)
    print("%-34s median %.1f us, p99 %.1f us" % ("edge -> when_changed", median / 1e3, p99 / 1e3))


if __name__ == "__main__":
    main()
