import pytest

import pinwork
import pinwork.sim as sim


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: pinwork.gpio_write_pin(54, True), "gpio_write_pin: invalid GPIO 54"),
        (lambda: pinwork.gpio_read_pin(-1), "gpio_read_pin: invalid GPIO -1"),
        (lambda: pinwork.gpio_get_FSEL(54), "gpio_get_FSEL: invalid GPIO 54"),
        (lambda: pinwork.gpio_set_OUTPUT(99), "gpio_set_OUTPUT: invalid GPIO 99"),
        (lambda: pinwork.gpio_set_PULLUP(60, True), "gpio_set_PULLUP: invalid GPIO 60"),
        (lambda: pinwork.gpio_reg_locate(0, 54), "gpio_reg_locate: invalid GPIO 54"),
        (lambda: pinwork.gpio_fsel_mask(60, 1), "gpio_fsel_mask: invalid GPIO 60"),
        (lambda: pinwork.gpio_set_ALT(17, 9), "gpio_set_ALT: invalid function-select code 9"),
        (lambda: pinwork.gpio_set_ALT(17, -1), "gpio_set_ALT: invalid function-select code -1"),
        (lambda: pinwork.gpio_set_ALT(54, 4), "gpio_set_ALT: invalid GPIO 54"),
        (lambda: pinwork.GPIO_Toggle_Test(200, 1), "GPIO_Toggle_Test: invalid GPIO 200"),
        (lambda: sim.set_input(54, True), "set_input: invalid GPIO 54"),
        (lambda: sim.connect(17, 60), "connect: invalid GPIO 60"),
        (lambda: pinwork.wait_nanoseconds(1_000_000_000), "not below one second"),
        (lambda: pinwork.spi_dev_settings(9), "no device 9"),
    ],
)
def test_out_of_range_values_raise_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call()


@pytest.mark.parametrize(
    "call",
    [
        lambda: pinwork.gpio_write_pin("17", True),
        lambda: pinwork.gpio_write_pin(2**40, True),
        lambda: pinwork.gpio_write_pin(17.0, True),
        lambda: pinwork.gpio_write_pin(17, "high"),
        lambda: pinwork.gpio_write_pin(17),
        lambda: pinwork.gpio_read_pin(None),
        lambda: pinwork.GPIO_Setup(None),
        lambda: pinwork.GPIO_Setup(5),
        lambda: pinwork.pwm_Setup(pinwork.isr_t()),
        lambda: pinwork.gpio_set_int(5, 22, None),
        lambda: pinwork.gpio_int_release("record"),
        lambda: pinwork.GPIO_SetStruct(pinwork.GPIO_struct_t(), 1, 0, 17, "x", 0),
        lambda: pinwork.gpio_set_int(pinwork.isr_t(), 22, "not callable"),
        lambda: pinwork.i2c_string_write(0x68, 5, "text, not bytes"),
        lambda: pinwork.PID_Calc(pinwork.GPIO_struct_t(), 1.0, 2.0),
    ],
)
def test_wrong_types_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


def test_oversized_byte_field_is_refused():
    data = pinwork.databuf_t()
    with pytest.raises(ValueError, match="at most 128 bytes"):
        data.buf = bytes(129)


def test_refused_calls_inside_the_library_stay_plain_results(board):
    # The library itself refuses these; they answer as documented, without a crash.
    assert pinwork.hdrpin_to_gpio(99) == -100
    d = pinwork.GPIO_struct_t()
    pinwork.GPIO_SetStruct(d, pinwork.OUTPUT, 0, 77, "bad", 0)
    assert d.initok is False and pinwork.GPIO_Setup(d) is False
    assert pinwork.pwm_Setup(pinwork.GPIO_struct_t()) is False
    assert pinwork.ENC_RotEncInitNoSwitch(7, d, d, False, 0, 10, 1) is False


def test_a_level_whose_truth_value_fails_raises_its_own_error(board):
    class Broken:
        def __bool__(self):
            raise RuntimeError("no truth value")

    pinwork.gpio_set_OUTPUT(17)
    pinwork.gpio_write_pin(17, True)
    with pytest.raises(RuntimeError, match="no truth value"):
        pinwork.gpio_write_pin(17, Broken())
    assert board.pin_level(17) is True


@pytest.mark.parametrize(
    "field", ["regset", "regclr", "regget", "mask_1Bit", "mask_3Bit", "idxofs_1Bit", "idxofs_3Bit"]
)
def test_register_indexes_and_masks_of_a_descriptor_are_read_only(field):
    # GPIO_Switch stores through them without a check: only GPIO_SetStruct derives them.
    d = pinwork.GPIO_struct_t()
    pinwork.GPIO_SetStruct(d, pinwork.OUTPUT, 0, 17, "pin", 0)
    derived = getattr(d, field)
    with pytest.raises(AttributeError):
        setattr(d, field, 1 << 30)
    assert getattr(d, field) == derived
