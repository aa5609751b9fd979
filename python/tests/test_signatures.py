import ast
import contextlib
import io
import os
import re
import sys
from pathlib import Path

import pytest

import pinwork
import pinwork.sim as sim

SOURCE_PACKAGE = Path(__file__).resolve().parent.parent / "pinwork"
sys.path.insert(0, str(SOURCE_PACKAGE.parent / "tools"))
import stubgen  # noqa: E402


def public_callables():
    """(shown name, object) of every public function and class of the module and of sim."""
    for prefix, module in (("", pinwork._pinwork), ("sim.", sim)):
        for name in dir(module):
            value = getattr(module, name)
            if not name.startswith("_") and callable(value):
                yield prefix + name, value


def test_no_parameter_is_named_by_position():
    unnamed = []
    for name, value in public_callables():
        members = [value]
        if isinstance(value, type):
            members = [m for m in vars(value).values() if callable(m) and not isinstance(m, type)]
        for member in members:
            if re.search(r"\barg\d+\b", getattr(member, "__doc__", None) or ""):
                unnamed.append(name)
    assert unnamed == []


def test_keyword_calls(board):
    pinwork.gpio_set_PULLUP(gpio=17, enable=True)
    assert sim.pin_pull(gpio=17) == 2
    pinwork.gpio_set_OUTPUT(gpio=4)
    pinwork.gpio_write_pin(level=True, gpio=4)
    assert pinwork.gpio_read_pin(gpio=4) and sim.pin_level(gpio=4)
    assert pinwork.gpio_get_FSEL(gpio=4) == 1
    assert pinwork.Num2Hex(value=255, digits=4) == "00FF"
    with pytest.raises(TypeError, match="unexpected keyword argument 'pin'"):
        pinwork.gpio_read_pin(pin=4)
    with pytest.raises(TypeError, match="multiple values for argument 'gpio'"):
        pinwork.gpio_write_pin(4, gpio=4)
    with pytest.raises(TypeError, match="missing required argument 'level'"):
        pinwork.gpio_write_pin(gpio=4)


PRINTOUTS = [
    ("show_reg_ruler", (), "Adr(1F-0): FEDC BA98 7654 3210 FEDC BA98 7654 3210 "),
    ("GPIO_show_regs", (), "GPIOBase : 0003F200  PageSize: 4096 GPIO-Map-ptr:"),
    ("pwm_show_regs", (), "PWMBase  : 0003F20C  PageSize: 4096 PWM-Map-ptr:"),
    ("clk_show_regs", (), "CLKBase  : 0003F101  PageSize: 4096 CLK-Map-ptr:"),
    ("hdrpin_show", (), "PIN Header (BCM2709 rev3;1GB;PI2B;a01041;40):"),
    ("rpi_show_info", (), "rpi Snr  : 00000000c3b2a1f0"),
    ("rpi_show_all", (), "rpi Snr  : 00000000c3b2a1f0"),
    ("GPIO_ShowStruct", (pinwork.GPIO_struct_t(),), "GPIO_ShowStruct:  Port_Dir:INPUT"),
    ("ShowStringList", (["first", "second"],), "first"),
    ("i2c_show_answer", (b"\x01\xff",), "01FF"),
    ("pfio_show_regs", (0,), "IOCON  0x"),
    ("RFM22B_ShowChipType", (), "Chip-Type: "),
    ("ptmx_show_received", ("hello",), "Received: hello"),
]


@pytest.mark.parametrize("name,args,first_line", PRINTOUTS, ids=[p[0] for p in PRINTOUTS])
def test_printouts_reach_sys_stdout(board, capsys, name, args, first_line):
    getattr(pinwork, name)(*args)
    assert capsys.readouterr().out.splitlines()[0].startswith(first_line)


def test_printout_seen_by_redirect_and_stdout_restored(board, capfd):
    redirected = io.StringIO()
    with contextlib.redirect_stdout(redirected):
        pinwork.ShowStringList(["one", "two"])
    assert redirected.getvalue() == "one\ntwo\n"
    pinwork.ShowStringList(["three"])
    os.write(1, b"after\n")
    assert capfd.readouterr().out == "three\nafter\n"


def test_stubs_match_the_module():
    generated = stubgen.stubs(pinwork)
    beside_module = Path(pinwork.__file__).parent
    for name, text in generated.items():
        assert (SOURCE_PACKAGE / name).read_text() == text, f"{name}: run the python_stubs target"
        assert (beside_module / name).read_text() == text
    assert (beside_module / "py.typed").exists()
    defined = set()
    for name, text in generated.items():
        prefix = "sim." if name == "sim.pyi" else ""
        for node in ast.parse(text).body:
            if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
                defined.add(prefix + node.name)
    assert {name for name, _ in public_callables()} <= defined


def test_help_groups_every_callable_once():
    body = pinwork.__doc__.split("The names by area:", 1)[1]
    listed = body.split()
    titles = {word for title in pinwork._areas.AREAS for word in title.split()}
    counts = {name: listed.count(name) for name, _ in public_callables()}
    assert {name: n for name, n in counts.items() if n != 1} == {}
    assert [word for word in listed if word not in counts and word not in titles] == []
