import pydoc

import pytest

import pinwork
import pinwork.sim as sim


def test_enums_are_exported_with_the_library_ordinals():
    assert pinwork.OUTPUT is pinwork.t_port_dir.OUTPUT
    assert [int(m) for m in (pinwork.INPUT, pinwork.OUTPUT, pinwork.ALT5, pinwork.ALT0)] == [0, 1, 2, 4]
    assert int(pinwork.ReversePOLARITY) == 5 and int(pinwork.Log_ERROR) == 5
    assert int(pinwork.Intertechno) == 3


def test_pin_calls_reach_the_simulated_board(board):
    pinwork.gpio_set_OUTPUT(17)
    assert board.pin_function(17) == 1 and pinwork.gpio_get_FSEL(17) == 1
    for level in (True, False, True):
        pinwork.gpio_write_pin(17, level)
        assert board.pin_level(17) is level and pinwork.gpio_read_pin(17) is level
    assert [e.level for e in board.edges(17)] == [True, False, True]
    for level, expected in ((0, False), (1, True), (None, False), (2.5, True)):
        pinwork.gpio_write_pin(17, level)
        assert board.pin_level(17) is expected
    pinwork.gpio_set_INPUT(4)
    pinwork.gpio_set_PULLDOWN(4, True)
    assert board.pin_pull(4) == 1 and pinwork.gpio_read_pin(4) is False
    board.set_input(4, True)
    assert pinwork.gpio_read_pin(4) is True


def test_help_names_the_parameters():
    text = pydoc.render_doc(pinwork.gpio_write_pin, renderer=pydoc.plaintext)
    assert "gpio_write_pin(gpio: int, level: bool) -> None" in text and "GPSET or GPCLR" in text


def test_descriptor_is_a_record_with_writable_fields(board):
    d = pinwork.GPIO_struct_t()
    flags = 1 << int(pinwork.ReversePOLARITY)
    pinwork.GPIO_SetStruct(d, pinwork.OUTPUT, 3, 27, "lamp", flags)
    assert (d.gpio, d.nr, d.description, d.initok) == (27, 3, "lamp", True)
    assert pinwork.GPIO_Setup(d)
    pinwork.GPIO_Switch(d, True)
    assert d.State is True and board.pin_level(27) is False  # reverse polarity
    d.description = "renamed"
    assert d.description == "renamed"


def test_out_arguments_come_back_as_tuples():
    assert pinwork.gpio_reg_locate(0, 17) == (1, 7 << 21)
    assert pinwork.gpio_reg_locate(1, 33) == (1, 1 << 1)
    assert pinwork.Str2UNum("0x1F") == (True, 31)
    assert pinwork.Str2UNum("%101") == (True, 5)
    assert pinwork.Str2Num("-12") == (True, -12)
    assert pinwork.Str2UNum("12z")[0] is False
    assert pinwork.deadline_reached(pinwork.deadline_set(0)) is True
    assert pinwork.deadline_reached(pinwork.deadline_set(60000)) is False


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: pinwork.Select_Item("a,'b,c',d", ",", "'", 2), "b,c"),
        (lambda: pinwork.Num2Hex(0xBEEF, 6), "00BEEF"),
        (lambda: pinwork.Bytes2Hex(b"\x01\xfe"), "01FE"),
        (lambda: pinwork.FixWidth("abc", 5, True), "  abc"),
        (lambda: pinwork.StrPrintable("a\x01"), "a^A"),
        (lambda: pinwork.LOG_LevelTag(pinwork.Log_ERROR), "ERR"),
        (lambda: pinwork.pwm_CalcDutyCycle(20000, 500, 1001), 10000),
        (lambda: pinwork.hdrpin_to_gpio(11), 17),
        (lambda: pinwork.gpio_alt_name(14, 0, "?"), "TxD0"),
    ],
)
def test_plain_calls(call, expected):
    assert call() == expected


def test_board_identity_of_the_simulated_pi2():
    assert pinwork.rpi_hw() == "BCM2709"
    assert pinwork.rpi_hdrpins() == 40
    assert "a01041" in pinwork.rpi_rev()
    assert pinwork.board_supported()


def test_pid_record_and_calculation():
    pid = pinwork.PID_Struct_t()
    pinwork.PID_Init(pid, 2.0, 0.0, 0.0, -10.0, 10.0)
    assert (pid.Kp, pid.min_out, pid.max_out) == (2.0, -10.0, 10.0)
    assert pinwork.PID_Calc(pid, 3.0, 1.0) == pytest.approx(4.0)
    assert pinwork.PID_Calc(pid, 100.0, 0.0) == 10.0  # held at max_out


def test_i2c_reaches_the_simulated_clock_chip(board):
    board.i2c_set_registers(1, 0x68, 5, b"\x12\x34")
    assert pinwork.i2c_string_read(0x68, 5, 2) == b"\x12\x34"
    assert pinwork.i2c_string_write(0x68, 7, b"\xaa") == 0
    assert board.i2c_registers(1, 0x68, 7, 1) == b"\xaa"
    data = pinwork.databuf_t()
    data.buf = b"\x01\x02"
    assert data.buf[:3] == b"\x01\x02\x00" and len(data.buf) == 128


def test_spi_loopback_transfer(board):
    pinwork.spi_bus_init_all()
    assert pinwork.spi_transfer(1, b"\x10\x20\x30") >= 0
    assert pinwork.spi_buf_bytes(1, 3) == b"\x10\x20\x30"
    settings = pinwork.spi_dev_settings(1)
    settings.spi_speed = 500000
    assert pinwork.spi_dev_settings(1).spi_speed == 500000


def test_piface_outputs(board):
    board.piface_attach()
    pinwork.pfio_init(0)
    pinwork.pfio_OUTPUT(0, 3, True)
    assert pinwork.pfio_get_OUTPUT(0, 3) and pinwork.pfio_read_output(0) == 0b100


def test_software_pwm_toggles_the_pin_and_stops_low(board):
    d = pinwork.GPIO_struct_t()
    pinwork.GPIO_SetStruct(d, pinwork.PWMSW, 0, 23, "pwm", 0)
    pinwork.pwm_SetStruct(d, 0, 500.0, 1001, 500)
    assert pinwork.GPIO_Setup(d)
    from conftest import wait_until

    assert wait_until(lambda: len(board.edges(23)) >= 10)
    pinwork.pwm_Stop(d)
    pinwork.pwm_Stop(d)  # a second stop is harmless
    assert board.pin_level(23) is False


def test_encoder_counts_turns(board):
    a, b = pinwork.GPIO_struct_t(), pinwork.GPIO_struct_t()
    sw = pinwork.GPIO_struct_t()
    pinwork.GPIO_SetStruct(a, pinwork.INPUT, 0, 5, "A", 0)
    pinwork.GPIO_SetStruct(b, pinwork.INPUT, 0, 6, "B", 0)
    pinwork.GPIO_SetStruct(sw, pinwork.INPUT, 0, -1, "none", 0)
    assert pinwork.ENC_RotEncInit(1, a, b, sw, False, 0, 1000, 1)
    start = pinwork.ENC_GetCounter(1)
    for state in (1, 2, 3, 0, 1, 2, 3, 0):
        board.set_input(5, state in (1, 2))
        board.set_input(6, state in (2, 3))
        pinwork.wait_milliseconds(5)
    assert pinwork.ENC_GetCounter(1) != start
    pinwork.ENC_Terminate(1)
