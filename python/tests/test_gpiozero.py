import time

import pytest
from gpiozero import LED, PWMLED, Button, Device, RotaryEncoder, Servo

import pinwork
from conftest import run_python, wait_until
from pinwork.gpiozero import PinworkFactory


# The Pi 2's BCM2836 drives the header itself; a Pi 5's pins are behind its RP1 I/O chip,
# which raises edges only through the kernel's character device.
ON_EACH_BOARD = pytest.mark.parametrize("board", ["pi2b", "pi5"], indirect=True)


@pytest.fixture
def factory(board):
    Device.pin_factory = PinworkFactory()
    yield Device.pin_factory
    Device.pin_factory.close()
    Device.pin_factory = None


# gpiozero's own table may predate the Pi 5 family: the factory names those boards.
@pytest.mark.parametrize(
    "board_name, revision, model, soc",
    [
        ("pi2b", "a01041", "2B", "BCM2836"),
        ("pi5", "d04170", "5B", "BCM2712"),
        ("pi5-early", "c04170", "5B", "BCM2712"),
        ("cm5", "d04180", "CM5", "BCM2712"),
        ("pi500", "d04190", "500", "BCM2712"),
    ],
)
def test_factory_is_found_by_name_and_names_the_board(board_name, revision, model, soc):
    result = run_python(
        "from gpiozero import Device, LED\n"
        "import pinwork.sim as sim\n"
        "led = LED(17); led.on()\n"
        "info = Device.pin_factory.pi_info\n"
        "print(type(Device.pin_factory).__name__, sim.pin_level(17), info.revision, info.model,"
        " info.soc, info.headers['J8'].rows * 2, Device.pin_factory.pin('BOARD11').number)\n",
        GPIOZERO_PIN_FACTORY="pinwork",
        PINWORK_SIM=board_name,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["PinworkFactory", "True", revision, model, soc, "40", "17"]


@pytest.mark.parametrize(
    "board, expected",
    [("pi2b", ("2B", "BCM2836", 1024)), ("pi5", ("5B", "BCM2712", 8192))],
    indirect=["board"],
)
def test_board_info_comes_from_the_library_revision(factory, expected):
    info = factory.pi_info
    assert (info.model, info.soc, info.memory) == expected
    assert factory.pin("BOARD11").number == 17
    assert not info.pulled_up("GPIO17") and info.pulled_up("GPIO2")


# A kernel that shows Revision 0000 (an emulated Pi 2) leaves the model and processor
# from the device tree: the factory composes the board's revision code from them.
@pytest.mark.parametrize(
    "model, soc, memory_mb, expected",
    [
        ("Raspberry Pi 2 Model B", "BCM2836", 0, ("2B", "BCM2836", 1024)),
        ("Raspberry Pi 3 Model B Plus Rev 1.3", "BCM2837", 1024, ("3B+", "BCM2837", 1024)),
        ("Raspberry Pi 4 Model B Rev 1.4", "BCM2711", 4096, ("4B", "BCM2711", 4096)),
        ("Raspberry Pi Zero W Rev 1.1", "BCM2835", 0, ("Zero W", "BCM2835", 512)),
        ("Raspberry Pi 5 Model B Rev 1.0", "BCM2712", 0, ("5B", "BCM2712", 2048)),
        ("Raspberry Pi Compute Module 5 Rev 1.0", "BCM2712", 4096, ("CM5", "BCM2712", 4096)),
        ("Raspberry Pi 500 Rev 1.0", "BCM2712", 16384, ("500", "BCM2712", 16384)),
    ],
)
def test_board_without_a_revision_code_is_named_by_its_model(monkeypatch, model, soc,
                                                             memory_mb, expected):
    import pinwork.gpiozero as factory_module
    monkeypatch.setattr(factory_module._pw, "rpi_rev", lambda: "rev?;0MB;;0000;40")
    monkeypatch.setattr(factory_module._pw, "rpi_model", lambda: model)
    monkeypatch.setattr(factory_module._pw, "rpi_soc", lambda: soc)
    monkeypatch.setattr(factory_module._pw, "rpi_memory_mb", lambda: memory_mb)
    info = factory_module._board_info(factory_module._board_revision())
    assert (info.model, info.soc, info.memory) == expected


def test_board_nothing_names_is_refused(monkeypatch):
    import pinwork.gpiozero as factory_module
    from gpiozero.exc import PinUnknownPi

    monkeypatch.setattr(factory_module._pw, "rpi_rev", lambda: "")
    monkeypatch.setattr(factory_module._pw, "rpi_model", lambda: "")
    with pytest.raises(PinUnknownPi):
        factory_module._board_revision()


@ON_EACH_BOARD
def test_led_drives_the_pin(factory, board):
    led = LED(17)
    assert board.pin_function(17) == 1
    led.on()
    assert board.pin_level(17) is True and led.is_lit
    led.off()
    assert board.pin_level(17) is False
    led.close()
    assert board.pin_function(17) == 0
    assert [e.level for e in board.edges(17)] == [True, False]


@ON_EACH_BOARD
def test_state_of_an_input_pin_cannot_be_set(factory, board):
    from gpiozero.exc import PinSetInput

    pin = factory.pin(17)
    pin.function = "input"
    with pytest.raises(PinSetInput):
        pin.state = 1
    assert board.edges(17) == []
    pin.function = "output"
    pin.state = 1
    assert board.pin_level(17) is True


@ON_EACH_BOARD
def test_button_follows_a_wired_driver_and_fires_events(factory, board):
    # GPIO 21, an output of the program itself, is wired to the button's pin 22.
    driver = LED(21, initial_value=True)
    assert board.connect(21, 22)
    pressed, released = [], []
    button = Button(22, pull_up=True)
    assert board.pin_pull(22) == 2 and not button.is_pressed
    button.when_pressed = lambda: pressed.append(board.pin_level(22))
    button.when_released = lambda: released.append(board.pin_level(22))
    for n in range(1, 4):
        # Each edge is awaited: a handler reads the level when it runs, not at the edge.
        driver.off()
        assert wait_until(lambda: len(pressed) == n) and button.is_pressed
        driver.on()
        assert wait_until(lambda: len(released) == n) and not button.is_pressed
    assert pressed == [False] * 3 and released == [True] * 3
    assert board.wire_conflicts() == []
    board.disconnect(21, 22)


@ON_EACH_BOARD
def test_two_outputs_on_one_wire_are_reported_as_a_fight(factory, board):
    first, second = LED(20), LED(21)
    assert board.connect(20, 21)
    first.on()
    assert board.wire_conflicts() == [20, 21] and board.pin_level(20) is False
    first.off()
    assert board.wire_conflicts() == []
    board.disconnect(20, 21)


@pytest.mark.parametrize("sysfs_base", [0, 512])
def test_both_edges_reach_when_changed_whatever_the_sysfs_numbering(
    factory, board, sysfs_base, monkeypatch
):
    board.set_sysfs_gpio_base(sysfs_base)
    # The set-up asks the tree for its chip: a copy of every write so far, which a soak
    # makes long, would slow each set-up down.
    monkeypatch.setattr(board, "sysfs_gpio_writes", None)
    changes = []

    def changed(ticks, state):
        changes.append(state)

    pin = factory.pin(25)
    pin.function = "input"
    pin.when_changed = changed
    for level in (True, False, True, False):
        board.set_input(25, level)
        assert wait_until(lambda: len(changes) and changes[-1] is level)
    assert changes == [True, False, True, False]
    pin.when_changed = None


@ON_EACH_BOARD
def test_bounce_time_is_the_kernels_debounce(factory, board):
    # Through the character device the kernel debounces: pulses shorter than the bounce
    # time give nothing, a level that holds for it gives one change, stamped when it held.
    changes = []
    pin = factory.pin(24)
    pin.function = "input"
    pin.bounce = 0.05

    def changed(ticks, state):
        changes.append(state)

    pin.when_changed = changed  # the pin keeps only a weak reference
    assert pin._isr.int_path == "chardev"
    for level in (True, False, True, False):
        board.set_input(24, level)
        pinwork.wait_milliseconds(3)
    pinwork.wait_milliseconds(150)
    assert changes == []
    board.set_input(24, True)
    assert wait_until(lambda: changes == [True])
    pinwork.wait_milliseconds(100)
    assert changes == [True]
    pin.when_changed = None


def test_bounce_time_drops_edges_that_come_too_soon_through_sysfs(factory, board):
    # Without the character device the factory filters: the first edge is reported at
    # once, the ones within the bounce time after it are dropped.
    board.set_missing("/dev/gpiochip0", True)
    changes = []
    pin = factory.pin(24)
    pin.function = "input"
    pin.bounce = 0.5

    def changed(ticks, state):
        changes.append(state)

    pin.when_changed = changed
    assert pin._isr.int_path == "sysfs"
    for level in (True, False, True, False):
        board.set_input(24, level)
        pinwork.wait_milliseconds(3)
    pinwork.wait_milliseconds(50)
    assert changes == [True]
    pin.when_changed = None


@ON_EACH_BOARD
def test_pwmled_duty_shows_in_the_pin_levels(factory, board):
    led = PWMLED(23, frequency=200)
    led.value = 0.25
    assert wait_until(lambda: len(board.edges(23)) >= 41)
    edges = board.edges(23)
    rises = [i for i in range(len(edges) - 2) if edges[i].level and not edges[i + 1].level]
    # The median period's share of high time: one late thread wake-up does not move it.
    shares = sorted(
        (edges[i + 1].time_ns - edges[i].time_ns) / (edges[i + 2].time_ns - edges[i].time_ns)
        for i in rises
    )
    assert 0.15 < shares[len(shares) // 2] < 0.35
    assert led.value == pytest.approx(0.25, abs=0.001)
    led.close()
    assert board.pin_level(23) is False


# As gpiozero's own test on a wired pair of real pins: the input is read right after each
# change. A constant level needs no timing and must show exactly; the shares of the duty
# cycles between keep their order, whatever a loaded machine's late wake-ups do to their
# size.
@ON_EACH_BOARD
def test_pwm_duty_changes_show_at_once_on_a_wired_input(factory, board):
    assert board.connect(23, 24)
    output, wired = factory.pin(23), factory.pin(24)
    wired.function = "input"
    output.function = "output"
    output.frequency = 100
    shares = []
    for duty in (0, 0.1, 0.5, 1.0):
        output.state = duty
        highs = reads = 0
        start = time.monotonic()
        while reads < 20000 or time.monotonic() - start < 0.2:
            highs += wired.state
            reads += 1
        shares.append(highs / reads)
    output.frequency = None
    board.disconnect(23, 24)
    assert shares[0] == 0 and shares[3] == 1
    assert 0 < shares[1] < shares[2] < 1


@pytest.mark.parametrize("gpio", [23, 18])
@pytest.mark.parametrize("frequency", [float("nan"), float("inf"), -100, 0, 2e6, 1e-9])
def test_frequencies_the_pin_cannot_give_are_refused(factory, board, gpio, frequency):
    from gpiozero.exc import PinPWMFixedValue

    pin = factory.pin(gpio)
    pin.function = "output"
    with pytest.raises(PinPWMFixedValue, match=r"for pin GPIO%d: it takes [0-9.e+-]+ to [0-9.]+ Hz" % gpio):
        pin.frequency = frequency
    assert pin.frequency is None
    assert board.edges(gpio) == []


@pytest.mark.parametrize("duty", [float("nan"), float("inf"), -0.5, 1.5])
@ON_EACH_BOARD
def test_duty_values_outside_0_to_1_are_refused(factory, duty):
    from gpiozero.exc import PinInvalidState

    pin = factory.pin(23)
    pin.function = "output"
    pin.frequency = 100
    with pytest.raises(PinInvalidState):
        pin.state = duty
    assert pin.state == 0
    pin.frequency = None


def test_pwmled_on_gpio18_runs_the_hardware_channel_at_its_frequency(factory, board):
    led = PWMLED(18, frequency=1000)
    led.value = 0.5
    assert board.pin_function(18) == 2  # ALT5: PWM0
    divisor = pinwork.clk_reg_read(41) >> 12 & 0xFFF
    pwm_range, data = pinwork.pwm_reg_read(4), pinwork.pwm_reg_read(5)
    assert pinwork.clk_reg_read(40) & 0x10, "the PWM clock runs"
    assert 19.2e6 / divisor / pwm_range == pytest.approx(1000, rel=1e-3)
    assert data / pwm_range == pytest.approx(0.5, abs=1 / pwm_range)
    led.close()
    assert board.pin_function(18) == 0


def test_hardware_frequency_the_shared_clock_cannot_give_is_refused(factory, board):
    from gpiozero.exc import PinPWMFixedValue

    first = PWMLED(19, frequency=1000)
    with pytest.raises(PinPWMFixedValue, match="the PWM clock gives 300000 Hz at the nearest"):
        PWMLED(18, frequency=250000)
    first.close()


@ON_EACH_BOARD
def test_rotary_encoder_counts_steps_both_ways(factory, board):
    board.set_input(5, True)
    board.set_input(6, True)
    encoder = RotaryEncoder(5, 6, max_steps=0)
    pins = {5: factory.pin(5), 6: factory.pin(6)}

    # One detent clockwise: A falls before B, both rise again. Each change is awaited by
    # its pin's service thread, which reports edges that come while it is busy as one.
    def turn(sequence):
        for levels in sequence:
            for gpio, level in zip((5, 6), levels):
                if board.pin_level(gpio) is level:
                    continue
                woken = pins[gpio]._isr.int_cnt_raw
                board.set_input(gpio, level)
                assert wait_until(lambda: pins[gpio]._isr.int_cnt_raw > woken)
                pinwork.wait_milliseconds(2)

    clockwise = [(False, True), (False, False), (True, False), (True, True)]
    turn(clockwise * 3)
    assert wait_until(lambda: encoder.steps == 3)
    turn(list(reversed(clockwise))[1:] + [(True, True)])
    assert wait_until(lambda: encoder.steps == 2)
    encoder.close()


@ON_EACH_BOARD
def test_unknown_edges_are_refused(factory):
    from gpiozero.exc import PinInvalidEdges

    pin = factory.pin(22)
    with pytest.raises(PinInvalidEdges, match="'up' for pin GPIO22: both, rising"):
        pin.edges = "up"
    assert pin.edges == "both"


@ON_EACH_BOARD
def test_pull_on_a_pin_with_a_fixed_pull_up_is_refused(factory):
    from gpiozero.exc import PinFixedPull

    pin = factory.pin(2)
    pin.function = "input"
    with pytest.raises(PinFixedPull):
        pin.pull = "down"


@ON_EACH_BOARD
def test_close_twice_and_use_after_close_are_clean(factory, board):
    from gpiozero.exc import DeviceClosed

    button = Button(22)
    button.when_pressed = lambda: None
    led = PWMLED(23)
    led.value = 0.5
    factory.close()
    factory.close()
    # The button's interrupt is released: the pin takes a new one.
    isr = pinwork.isr_t()
    assert pinwork.gpio_set_int(isr, 22, None, True) == 0
    pinwork.gpio_int_release(isr)
    assert board.pin_function(23) == 0 and board.pin_level(23) is False
    led.close()
    led.close()
    with pytest.raises(DeviceClosed):
        led.value = 1


def test_an_idle_button_prints_nothing():
    # The service thread's own lines ("## 17", "poll() timeout." each second) go to the
    # log at debug level, below the default threshold.
    result = run_python(
        """
import time
from gpiozero import Button
button = Button(17)
button.when_pressed = lambda: None
time.sleep(2.5)
button.close()
print("done")
""",
        GPIOZERO_PIN_FACTORY="pinwork",
        PINWORK_SIM="pi2b",
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == "done\n"


@pytest.fixture
def pwm0_factory(board):
    """A Pi 5 whose device tree enables PWM0, so the kernel's driver runs its clock."""
    assert board.restart("pi5", rp1_pwm0_enabled=True)
    Device.pin_factory = PinworkFactory()
    yield Device.pin_factory
    Device.pin_factory.close()
    Device.pin_factory = None


@pytest.mark.parametrize("board", ["pi5"], indirect=True)
@pytest.mark.parametrize("gpio, channel, function", [(12, 0, 4), (13, 1, 4), (18, 2, 7), (19, 3, 7)])
def test_pwmled_on_a_pi5_channel_runs_pwm0_at_its_frequency(pwm0_factory, board, gpio, channel,
                                                            function):
    led = PWMLED(gpio, frequency=1000)
    led.value = 0.5
    assert board.pin_function(gpio) == function  # a0 or a3
    ctrl = 5 + 4 * channel  # the channel's CTRL, RANGE, PHASE and DUTY words
    pwm_range, duty = pinwork.pwm_reg_read(ctrl + 1), pinwork.pwm_reg_read(ctrl + 3)
    assert pinwork.pwm_reg_read(0) & 1 << channel, "the channel is enabled"
    assert 50e6 / pwm_range == pytest.approx(1000, rel=1e-3)
    assert duty / pwm_range == pytest.approx(0.5, abs=1 / pwm_range)
    led.close()
    assert board.pin_function(gpio) == 0


@pytest.mark.parametrize("board", ["pi5"], indirect=True)
@pytest.mark.parametrize("frequency, accepted", [(2e6, True), (25e6, True), (30e6, False),
                                                 (1e-3, False)])
def test_pi5_channel_frequencies_are_those_of_its_50_mhz_clock(pwm0_factory, frequency, accepted):
    from gpiozero.exc import PinPWMFixedValue

    pin = pwm0_factory.pin(18)
    pin.function = "output"
    if accepted:
        pin.frequency = frequency
        assert pin.frequency == frequency
        pin.frequency = None
    else:
        with pytest.raises(PinPWMFixedValue, match=r"for pin GPIO18: it takes [0-9.e-]+ to 2.5e\+07 Hz"):
            pin.frequency = frequency


@pytest.mark.parametrize("board", ["pi5"], indirect=True)
def test_pi5_hardware_pwm_without_the_kernels_driver_is_refused(factory, board, capfd):
    from gpiozero.exc import PinPWMFixedValue

    with pytest.raises(PinPWMFixedValue, match="^pinwork could not start PWM on GPIO18$"):
        PWMLED(18, frequency=1000)
    assert "dtoverlay=pwm-2chan" in capfd.readouterr().err
    assert board.pin_function(18) == 0


@ON_EACH_BOARD
def test_servo_pulse_follows_its_value(factory, board):
    # 50 Hz software PWM: a 1 ms pulse is 50 of the 1000 steps, a 2 ms pulse 100.
    servo = Servo(23)
    pin = factory.pin(23)
    assert pin.frequency == 50
    for value, steps in ((-1, 50), (0, 75), (1, 100)):
        servo.value = value
        assert pin._pwm.PWM.value == steps
    assert wait_until(lambda: len(board.edges(23)) >= 4)
    servo.close()
    assert board.pin_function(23) == 0 and board.pin_level(23) is False


@pytest.mark.parametrize("board", ["pi5"], indirect=True)
def test_pi5_functions_without_a_gpfsel_code_are_named(factory):
    pin = factory.pin(17)
    assert pin.function == "none"  # the I/O chip's reset state
    pinwork.gpio_set_ALT(17, int(pinwork.FSEL_RP1_A7))
    assert pin.function == "alt7"
    pin.function = "output"
    assert pin.function == "output"
