import gc
import threading

import pytest

import pinwork
from conftest import wait_until

GPIO = 22


def pulse(board, record, count=1):
    """Rising edges, each awaited by the service thread: like the kernel's edge file, it
    reports one wake-up for edges that come while it is busy."""
    for _ in range(count):
        woken = record.int_cnt_raw
        board.set_input(GPIO, True)
        assert wait_until(lambda: record.int_cnt_raw > woken)
        board.set_input(GPIO, False)


@pytest.fixture
def record(board):
    isr = pinwork.isr_t()
    yield isr
    pinwork.gpio_int_release(isr)


def test_routine_gets_the_gpio_on_each_rising_edge_and_its_result_lands_in_rslt(board, record):
    seen = []

    def routine(gpio):
        seen.append((gpio, threading.current_thread() is threading.main_thread()))
        return 41 + len(seen)

    board.set_input(GPIO, False)
    assert pinwork.gpio_set_int(record, GPIO, routine, True) == 0
    pinwork.gpio_int_enable(record)
    pulse(board, record, count=3)
    assert wait_until(lambda: len(seen) == 3)
    assert seen == [(GPIO, False)] * 3  # called on the library's service thread
    assert wait_until(lambda: record.rslt == 44)
    assert record.int_cnt == 3


def test_routine_that_raises_is_logged_with_its_traceback_and_the_thread_goes_on(
    board, record, capfd
):
    calls = []

    def routine(gpio):
        calls.append(gpio)
        if len(calls) == 1:
            raise RuntimeError("routine failed on purpose")
        return 5

    assert pinwork.gpio_set_int(record, GPIO, routine, True) == 0
    pinwork.gpio_int_enable(record)
    pulse(board, record, count=2)
    assert wait_until(lambda: len(calls) == 2)
    assert wait_until(lambda: record.rslt == 5)
    err = capfd.readouterr().err
    assert "ERR interrupt routine of GPIO22 raised:" in err
    assert "ERR Traceback (most recent call last):" in err
    assert "in routine" in err and "RuntimeError: routine failed on purpose" in err


def test_routine_returning_no_integer_is_logged(board, record, capfd):
    assert pinwork.gpio_set_int(record, GPIO, lambda gpio: "text", True) == 0
    pinwork.gpio_int_enable(record)
    pulse(board, record)
    assert wait_until(lambda: "returned a value that is no integer" in capfd.readouterr().err)


def test_disabled_record_only_counts(board, record):
    seen = []
    assert pinwork.gpio_set_int(record, GPIO, seen.append, True) == 0
    pulse(board, record, count=2)
    assert wait_until(lambda: record.int_cnt_raw >= 2)
    assert seen == []


def test_routine_may_release_its_own_record(board):
    isr = pinwork.isr_t()
    done = threading.Event()

    def routine(gpio):
        pinwork.gpio_int_release(isr)
        done.set()
        return 0

    assert pinwork.gpio_set_int(isr, GPIO, routine, True) == 0
    pinwork.gpio_int_enable(isr)
    pulse(board, isr)
    assert done.wait(2)
    assert wait_until(lambda: not pinwork.gpio_int_active(isr))
    del isr
    gc.collect()


def test_record_dropped_by_python_keeps_serving_until_released(board):
    seen = []
    isr = pinwork.isr_t()
    assert pinwork.gpio_set_int(isr, GPIO, seen.append, True) == 0
    pinwork.gpio_int_enable(isr)
    del isr
    gc.collect()
    board.set_input(GPIO, True)
    assert wait_until(lambda: seen == [GPIO])
    pinwork._shutdown()
    pinwork._shutdown()


def test_second_install_on_a_served_pin_fails_and_the_first_keeps_serving(board, record):
    first = []
    assert pinwork.gpio_set_int(record, GPIO, first.append, True) == 0
    pinwork.gpio_int_enable(record)
    assert pinwork.gpio_set_int(pinwork.isr_t(), GPIO, lambda g: 0, True) == -1
    assert pinwork.gpio_set_int(record, GPIO, lambda g: 0, True) == -1
    pulse(board, record)
    assert wait_until(lambda: first == [GPIO])
