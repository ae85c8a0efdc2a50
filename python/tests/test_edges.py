"""The module off the happy path: arrays of every kind, arguments of the wrong type, text that
would be cut or break a line, Ctrl+C in the middle of a long drawing, pictures of a pixel."""

import os
import signal
import threading
import tracemalloc

import numpy as np
import pytest

import wireplot

Z = np.arange(12.0).reshape(3, 4)


@pytest.mark.parametrize(
    "z, kind",
    [
        (np.zeros((3, 4), complex), "complex128"),
        (np.zeros((3, 4), "datetime64[s]"), "datetime64[s]"),
        (np.zeros((3, 4), "timedelta64[ms]"), "timedelta64[ms]"),
        (np.zeros((3, 4), object), "object"),
        (np.zeros((3, 4), "S2"), "|S2"),
        (np.array([["a", "b"], ["c", "d"]]), "<U1"),
        ([[1j, 2], [3, 4]], "complex128"),
    ],
    ids=["complex", "datetime", "timedelta", "object", "bytes", "str", "complex list"],
)
def test_an_array_of_no_real_numbers_is_refused_by_its_kind(z, kind):
    with pytest.raises(ValueError) as error:
        wireplot.surface(z)
    assert str(error.value) == "z must hold real numbers, not " + kind


def test_bools_are_heights_of_0_and_1_and_every_integer_kind_reads_alike():
    ones = np.eye(4, 5, dtype=bool)
    assert wireplot.surface(ones).svg() == wireplot.surface(ones.astype(float)).svg()
    whole = np.arange(12).reshape(3, 4)
    svg = wireplot.surface(whole * 1.0).svg()
    for kind in (np.int8, np.int16, np.uint16, np.uint32, np.uint64, np.float16, ">f8", "<i8"):
        assert wireplot.surface(whole.astype(kind)).svg() == svg, kind


@pytest.mark.parametrize("kind", [bool, complex, object, np.float64, "datetime64[s]", "S4"])
def test_an_oversized_array_is_refused_without_converting_it(kind):
    # 25 million values: converted whole to doubles they would take 200 MB.
    z = np.empty((5000, 5000), dtype=kind)
    tracemalloc.start()
    try:
        with pytest.raises(ValueError):
            wireplot.surface(z)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < 1 << 20


def test_coordinates_are_checked_before_they_are_converted():
    cases = [
        (dict(x=np.zeros(3, complex)), "x must hold real numbers, not complex128"),
        (dict(y=np.array(["0", "1"])), "y must hold real numbers, not <U1"),
        (dict(x=np.zeros(10**7, bool)), "x has 10000000 values for 4 points: give 4 coordinates or (first, last)"),
        (dict(x=(-1e308, 1e308)), "x runs from -1e+308 to 1e+308, too far apart to compute with"),
        (dict(x=(0, np.inf)), "x runs from 0 to inf; it must be finite"),
    ]
    tracemalloc.start()
    try:
        for options, message in cases:
            with pytest.raises(ValueError) as error:
                wireplot.surface(Z, **options)
            assert str(error.value) == message
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < 1 << 20
    assert wireplot.surface(Z, x=np.array([True, True]) * [0, 3]).size == (800, 800)


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda: wireplot.formula("x\0+y"), "expr"),
        (lambda: wireplot.formula(b"x\0+y"), "expr"),
        (lambda: wireplot.formula("x", title="a\0b"), "title"),
        (lambda: wireplot.surface(Z, title=b"\0"), "title"),
        (lambda: wireplot.formula("x", colour="height\0"), "colour"),
        (lambda: wireplot.spheres().save("p\0.png"), "path"),
    ],
    ids=["formula", "formula bytes", "title", "title bytes", "colour", "path"],
)
def test_a_nul_in_text_is_refused_naming_the_argument(tmp_path, monkeypatch, call, name):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value).startswith(name + " holds a NUL character")
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    "call, kind, message",
    [
        (lambda: wireplot.formula("x", colour=b"\xff\xfe"), ValueError,
         'colour "\\xff\\xfe" is not known: the colourings are "height" and "none"'),
        (lambda: wireplot.spheres().save(b"x\xff.bad"), ValueError,
         "cannot write 'x\\xff.bad': the name must end in .png, .svg or .pdf"),
        (lambda: wireplot.spheres().save(b"/nonexistent\xff/x.png"), OSError,
         "cannot write /nonexistent\\xff/x.png: No such file or directory"),
        (lambda: wireplot.spheres().save("/nonexistent\n\x1b[7m/x.png"), OSError,
         "cannot write /nonexistent\\x0a\\x1b[7m/x.png: No such file or directory"),
        (lambda: wireplot.spheres().save("/nonexistent/\udcff.png"), OSError,
         "cannot write /nonexistent/\\xff.png: No such file or directory"),
        (lambda: wireplot.formula("x", title="\ud800"), ValueError,
         "title holds a character that UTF-8 cannot carry"),
        (lambda: wireplot.formula("x +\n\x1b"), ValueError, None),
        (lambda: wireplot.formula("x", range=((-1e308, 1e308), (0, 1))), ValueError,
         "range: x runs from -1e+308 to 1e+308, too far apart to compute with"),
    ],
    ids=["colour", "bad ending", "no folder", "control characters", "surrogate escape",
         "surrogate", "formula", "range too wide"],
)
def test_every_error_has_a_message_of_one_line(call, kind, message):
    with pytest.raises(kind) as error:
        call()
    text = str(error.value)
    assert text and "\n" not in text and "\x1b" not in text
    if message is not None:
        assert text == message


@pytest.mark.parametrize(
    "call, kind, name",
    [
        (lambda: wireplot.formula("x", grid=2**40), ValueError, "grid 1099511627776x1099511627776"),
        (lambda: wireplot.formula("x", grid=(5, -2**70)), ValueError, "grid 5x-1180591620717411303424"),
        (lambda: wireplot.formula("x", grid=3.0), TypeError, "grid"),
        (lambda: wireplot.formula("x", grid=(1, 2, 3)), TypeError, "grid"),
        (lambda: wireplot.formula("x", grid="41"), TypeError, "grid"),
        (lambda: wireplot.formula("x", grid=True), TypeError, "grid"),
        (lambda: wireplot.formula("x", range=5), TypeError, "range"),
        (lambda: wireplot.formula("x", range=((0, "1"), (0, 1))), TypeError, "range"),
        (lambda: wireplot.formula("x", range=((0, 1, 2), (0, 1))), TypeError, "range"),
        (lambda: wireplot.formula(5), TypeError, "expr"),
        (lambda: wireplot.surface(Z, size=(2**40, 10)), ValueError, "picture size 1099511627776x10"),
        (lambda: wireplot.surface(Z, size=(10, 10, 10)), TypeError, "size"),
        (lambda: wireplot.surface(Z, size=(10.0, 10)), TypeError, "size"),
        (lambda: wireplot.spheres(size="360x360"), TypeError, "size"),
        (lambda: wireplot.surface(Z, view=5), TypeError, "view"),
        (lambda: wireplot.surface(Z, view=("30", "40")), TypeError, "view"),
        (lambda: wireplot.surface(Z, view=(30, True)), TypeError, "view"),
        (lambda: wireplot.surface(Z, light=(True, 1)), TypeError, "light"),
        (lambda: wireplot.surface(Z, light=(np.bool_(False), 45)), TypeError, "light"),
        (lambda: wireplot.formula("x", range=((False, 1), (0, 1))), TypeError, "range"),
        (lambda: wireplot.surface(Z, x=np.ma.MaskedArray([0.0, 1, 2], mask=[0, 1, 0])), ValueError,
         "x"),
        (lambda: wireplot.surface(Z, y=np.ma.MaskedArray([0.0, 2], mask=[1, 0])), ValueError,
         "y"),
        (lambda: wireplot.surface(Z, hidden="yes"), TypeError, "hidden"),
        (lambda: wireplot.surface(Z, axes=1), TypeError, "axes"),
        (lambda: wireplot.surface(Z, colour=1), TypeError, "colour"),
        (lambda: wireplot.surface(Z, title=["t"]), TypeError, "title"),
        (lambda: wireplot.spheres().save(3), TypeError, "path"),
    ],
)
def test_a_wrong_type_or_a_value_out_of_range_names_the_argument(call, kind, name):
    with pytest.raises(kind) as error:
        call()
    assert str(error.value).startswith(name + " ")


def test_numbers_of_any_kind_that_python_takes_as_such_are_taken():
    picture = wireplot.formula("x", range=((np.float32(0), 1), [0, np.int64(2)]),
                               grid=(np.int32(5), 6), size=[np.uint16(40), 30],
                               hidden=np.bool_(True), view=[30, np.float64(40)])
    assert picture.size == (40, 30)
    assert picture.png().startswith(b"\x89PNG")


def test_ctrl_c_ends_a_long_drawing_and_leaves_no_file(tmp_path):
    # Some seconds of drawing; the interrupt comes well before its end.
    picture = wireplot.formula("sin(x * y)", grid=4000, size=(800, 800))
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            picture.save(tmp_path / "p.png")
    finally:
        timer.cancel()
    # Had the drawing run to its end, the file would be there, the interrupt raised after it.
    assert list(tmp_path.iterdir()) == []
    # The picture draws again as if nothing had happened.
    assert wireplot.formula("sin(x * y)", grid=30, size=(60, 60)).png().startswith(b"\x89PNG")


@pytest.mark.parametrize("size", [(1, 1), (2, 2), (3, 3), (400, 2), (2, 400), (400, 1)])
def test_a_picture_of_a_few_pixels_writes_nothing_on_standard_output(capfd, size):
    for options in ({}, dict(colour="height"), dict(view=(30, 30)), dict(title="t")):
        picture = wireplot.formula("x*y", size=size, **options)
        assert picture.png().startswith(b"\x89PNG")
        picture.svg()
        picture.pdf()
    out, err = capfd.readouterr()
    assert out == "" and err == ""
