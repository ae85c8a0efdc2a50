"""The module as a Python user meets it: pictures equal to the programs' own, errors as Python
exceptions with the programs' words, arrays read where they lie, the GIL free while drawing."""

import base64
import os
import re
import subprocess
import threading
import tracemalloc

import numpy as np
import pytest

import wireplot

CRESTOMA = os.environ.get("WIREPLOT_CRESTOMA", "crestoma")
ORBIVANT = os.environ.get("WIREPLOT_ORBIVANT", "orbivant")


def export(program, tmp_path, name, *arguments):
    """The picture the command line draws, as bytes."""
    path = tmp_path / name
    subprocess.run([program, *arguments, "--export", str(path)], check=True)
    return path.read_bytes()


def write_matrix(path, z):
    path.write_text("\n".join(" ".join(repr(float(v)) for v in row) for row in z) + "\n")


# x y - y^2 over x = 0..3 (4 columns) and y = 1..2 (3 rows), with one gap.
X = np.linspace(0, 3, 4)
Y = np.linspace(1, 2, 3)
Z = X[None, :] * Y[:, None] - Y[:, None] ** 2
Z[1, 2] = np.nan


@pytest.mark.parametrize(
    "x, y",
    [(X, Y), ((0, 3), (1, 2)), (list(X), np.array([1.0, 2.0]))],
    ids=["coordinates", "ranges", "list and array"],
)
def test_an_array_draws_what_the_command_line_draws(tmp_path, x, y):
    data = tmp_path / "z.txt"
    write_matrix(data, Z)
    # The command line names a file's surface after the file.
    picture = wireplot.surface(Z, x, y, title="z.txt", size=(320, 240))
    assert picture.size == (320, 240)
    arguments = ["--data", str(data), "--range", "0:3,1:2", "--size", "320x240"]
    assert picture.svg() == export(CRESTOMA, tmp_path, "z.svg", *arguments)
    assert picture.png() == export(CRESTOMA, tmp_path, "z.png", *arguments)
    assert picture._repr_png_() == picture.png()
    svg = picture.svg().decode()
    assert svg.startswith("<?xml")
    assert picture._repr_svg_() == svg[svg.index("?>") + 2 :].lstrip("\n")
    pdf = picture.pdf()
    assert pdf.startswith(b"%PDF-") and pdf.count(b"/Type /Page\n") + pdf.count(b"/Type /Page ") >= 1


def test_an_array_without_coordinates_lies_over_its_indices_as_the_command_lines_matrix(tmp_path):
    data = tmp_path / "z.txt"
    write_matrix(data, Z)
    picture = wireplot.surface(Z, title="z.txt", size=(320, 240))
    arguments = ["--data", str(data), "--size", "320x240"]
    assert picture.png() == export(CRESTOMA, tmp_path, "z.png", *arguments)
    svg = picture.svg()
    assert svg == export(CRESTOMA, tmp_path, "z.svg", *arguments)
    assert b">column<" in svg and b">row<" in svg
    # The same as indices given: columns 0..3, rows 0..2; only the axes' names differ.
    given = wireplot.surface(Z, (0, 3), (0, 2), title="z.txt", xlabel="column", ylabel="row")
    assert given.svg() == wireplot.surface(Z, title="z.txt").svg()
    # NumPy's own file of the same heights draws the same.
    np.save(tmp_path / "z.npy", Z)
    assert export(CRESTOMA, tmp_path, "n.png", "--data", str(tmp_path / "z.npy"), "--size",
                  "320x240", "--title", "z.txt") == picture.png()


def svg_lines(svg):
    """The lines of an SVG picture: each path holds relative steps, two numbers a line."""
    steps = re.findall(rb'<path d="M-?\d+ -?\d+l([^"]*)"', svg)
    return sum(len(re.findall(rb"-?\d+", s)) // 2 for s in steps)


def test_heights_of_any_layout_and_kind_draw_alike():
    svg = wireplot.surface(Z).svg()
    assert svg_lines(svg) > 20
    for z in (np.asfortranarray(Z), Z.astype(np.float32).astype(np.float64), Z.tolist()):
        assert wireplot.surface(z).svg() == svg
    whole = np.arange(12).reshape(3, 4)
    for kind in (np.int64, np.int32, np.float32, np.uint8):
        assert wireplot.surface(whole.astype(kind)).svg() == wireplot.surface(whole * 1.0).svg()
    # Every other row of a larger array, read through its strides.
    assert wireplot.surface(np.repeat(Z, 2, axis=0)[::2]).svg() == svg


def test_a_gap_leaves_out_its_lines():
    full = Z.copy()
    full[1, 2] = 0
    assert svg_lines(wireplot.surface(Z).svg()) < svg_lines(wireplot.surface(full).svg())


def test_formula_and_spheres_draw_what_the_programs_draw(tmp_path):
    picture = wireplot.formula("x*y - y^2", range=((0, 3), (1, 2)), grid=(4, 3), size=(300, 200))
    assert picture.svg() == export(
        CRESTOMA, tmp_path, "f.svg",
        "--function", "x*y - y^2", "--range", "0:3,1:2", "--grid", "4x3", "--size", "300x200")
    assert wireplot.formula("sin(x)").svg() == export(
        CRESTOMA, tmp_path, "s.svg", "--function", "sin(x)", "--size", "800x800")
    assert wireplot.spheres().svg() == export(ORBIVANT, tmp_path, "o.svg")
    assert wireplot.spheres(size=(200, 100)).png() == export(
        ORBIVANT, tmp_path, "o.png", "--size", "200x100")


@pytest.mark.parametrize(
    "options, arguments",
    [
        ({}, []),
        (dict(hidden=False, axes=False, title=""), ["--no-hidden", "--no-axes", "--title", ""]),
        (dict(colour="height", title="Wave"), ["--colour", "height", "--title", "Wave"]),
        (dict(view=(30, 40)), ["--view", "30,40"]),
        (dict(view="30,40,9", hidden=False), ["--view", "30,40,9", "--no-hidden"]),
        (dict(fill=False, colour="none"), ["--no-fill", "--colour", "none"]),
        (dict(light=(60, 20), lines="all", contours=7),
         ["--light", "60,20", "--lines", "all", "--contours", "7"]),
        (dict(light="10,80"), ["--light", "10,80"]),
        (dict(light=False, lines="none"), ["--no-light", "--lines", "none"]),
    ],
    ids=["defaults", "plain", "colour and title", "view", "view as text", "mesh",
         "light, lines and contours", "light as text", "no light"],
)
def test_the_style_options_mean_what_the_command_lines_mean(tmp_path, options, arguments):
    picture = wireplot.formula("sin(3*x)*cos(2*y)", grid=20, size=(400, 300), **options)
    assert picture.svg() == export(
        CRESTOMA, tmp_path, "o.svg", "--function", "sin(3*x)*cos(2*y)", "--grid", "20",
        "--size", "400x300", *arguments)


@pytest.mark.parametrize(
    "antialias, arguments",
    [(None, []), (True, ["--antialias"]), (False, ["--no-antialias"])],
    ids=["default", "smoothed", "pixel for pixel"],
)
def test_antialias_means_what_the_command_line_means(tmp_path, antialias, arguments):
    picture = wireplot.formula("x*y", grid=12, size=(200, 150), antialias=antialias)
    assert picture.png() == export(
        CRESTOMA, tmp_path, "a.png", "--function", "x*y", "--grid", "12", "--size", "200x150",
        *arguments)


@pytest.mark.parametrize(
    "options, words",
    [
        (dict(colour="rainbow"), "rainbow"),
        (dict(view=(0, 100)), "elevation"),
        (dict(view=(0, 10, 0)), "distance"),
        (dict(view="north"), "north"),
        (dict(view=(1,)), 'view "1" is not AZ,EL'),
        (dict(title="t" * 1001), "title"),
        (dict(light=(0, 95)), "light elevation"),
        (dict(light="up"), "AZ,EL"),
        (dict(light=(1, 2, 3)), 'light "1,2,3" is not AZ,EL'),
        (dict(lines="some"), "some"),
        (dict(contours=0), "contours 0"),
        (dict(fill=True, hidden=False), "fill needs hidden lines"),
    ],
    ids=["colour", "elevation", "distance", "view text", "view size", "long title", "light",
         "light text", "light size", "lines", "contours", "fill without hidden lines"],
)
def test_a_bad_style_option_is_a_value_error(options, words):
    with pytest.raises(ValueError, match=words):
        wireplot.surface(Z, **options)


@pytest.mark.parametrize("kind", ["png", "svg", "pdf", "PNG"])
def test_save_writes_the_kind_its_name_says(tmp_path, kind):
    picture = wireplot.surface(Z, size=(100, 80))
    path = tmp_path / ("picture." + kind)
    picture.save(path)
    assert path.read_bytes() == getattr(picture, kind.lower())()
    picture.save(str(path))
    assert path.read_bytes() == getattr(picture, kind.lower())()


def test_bad_input_is_a_value_error_with_the_command_lines_words(tmp_path):
    cases = [
        (lambda: wireplot.surface(np.zeros(5)), "z must be a 2D array of heights, rows along y; it has 1 dimensions"),
        (lambda: wireplot.surface(np.zeros((1, 5))), "grid 5x1 is out of bounds: each side needs 2 to 4000 points"),
        (lambda: wireplot.surface(np.zeros((3, 4001))), "grid 4001x3 is out of bounds: each side needs 2 to 4000 points"),
        (lambda: wireplot.surface([["a", "b"], ["c", "d"]]), None),
        (lambda: wireplot.surface(Z, x=(3, 3)), "x runs from 3 to 3; its ends must differ"),
        (lambda: wireplot.surface(Z, x=[0, 1, 3, 4]), "x is not evenly spaced: 1 is off the grid from 0 in steps of 1.3333333333333333"),
        (lambda: wireplot.surface(Z, y=[1, 2, 3, 4]), "y has 4 values for 3 points: give 3 coordinates or (first, last)"),
        (lambda: wireplot.surface(Z, x=(0, np.inf)), "x runs from 0 to inf; it must be finite"),
        (lambda: wireplot.surface(Z, x=(0, 1e-320)), "x runs from 0 to 1e-320, too close together to compute with"),
        (lambda: wireplot.surface(Z, x=(1e15, 1e15 + 1)), "x runs from 1e+15 to 1000000000000001, too close together to compute with"),
        (lambda: wireplot.surface(np.array([[0, 5e-324], [5e-324, 0]])), "the heights run from 0 to 5e-324, too close together to compute with"),
        (lambda: wireplot.surface(Z, size=(0, 10)), "picture size 0x10 is out of bounds: each side needs 1 to 32767 pixels"),
        (lambda: wireplot.formula("x^"), "formula does not parse at character 3: it ends too early"),
        (lambda: wireplot.formula("x + z"), 'formula: unknown variable "z" at character 5 (the variables are x and y)'),
        (lambda: wireplot.formula("x", grid=1), "grid 1x1 is out of bounds: each side needs 2 to 4000 points"),
        (lambda: wireplot.formula("x", range=((1, 1), (0, 1))), "range is out of bounds: it needs finite X0 < X1 and Y0 < Y1"),
        (lambda: wireplot.spheres().save(tmp_path / "p.bmp"), None),
    ]
    for call, message in cases:
        with pytest.raises(ValueError) as error:
            call()
        if message is not None:
            assert str(error.value) == message
    assert list(tmp_path.iterdir()) == []


def test_a_file_that_cannot_be_written_is_an_os_error(tmp_path):
    with pytest.raises(OSError) as error:
        wireplot.spheres().save(tmp_path / "no" / "such" / "p.png")
    assert str(error.value).startswith("cannot ")
    assert "\n" not in str(error.value)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("order", ["C", "F"])
@pytest.mark.parametrize("kind", [np.float64, np.float32, np.int64])
def test_a_large_array_is_read_where_it_lies(order, kind):
    z = np.asarray(np.random.default_rng(1).random((1000, 1000)) * 100, dtype=kind, order=order)
    # NumPy reports its allocations; the core's one copy of the heights is not one of them.
    tracemalloc.start()
    try:
        picture = wireplot.surface(z, size=(64, 64))
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < 1 << 20
    assert picture.png().startswith(b"\x89PNG")


def test_drawing_lets_other_python_threads_run():
    picture = wireplot.formula("sin(x * y)", grid=1500, size=(400, 400))
    entering = threading.Event()
    result = []

    def draw():
        entering.set()
        result.append(picture.png())

    worker = threading.Thread(target=draw)
    worker.start()
    entering.wait()
    turns = 0
    while worker.is_alive():
        turns += 1
        worker.join(0.001)
    assert result and result[0].startswith(b"\x89PNG")
    # Had the drawing held the interpreter, this thread would have waited it out in one turn.
    assert turns > 10


def test_the_package_carries_its_types():
    folder = os.path.dirname(wireplot.__file__)
    assert os.path.isfile(os.path.join(folder, "py.typed"))
    assert os.path.isfile(os.path.join(folder, "_wireplot.pyi"))
    assert repr(wireplot.spheres()) == "<wireplot.Picture 360x360>"


def test_data_as_people_hold_it_masked_falling_and_named():
    z = np.array([[0.0, 1.0, 2.0, 3.0], [1.0, 2.0, 4.0, 2.0], [0.5, 1.5, 2.5, 3.5]])
    # A masked array: its masked points are gaps, exactly as NaN there.
    mask = np.zeros_like(z, dtype=bool)
    mask[1, 2] = True
    with_nan = z.copy()
    with_nan[1, 2] = np.nan
    assert wireplot.surface(np.ma.MaskedArray(z, mask=mask)).svg() == wireplot.surface(with_nan).svg()
    # Coordinates masked nowhere are the coordinates.
    x = np.ma.MaskedArray([10.0, 11.0, 12.0, 13.0], mask=False)
    assert wireplot.surface(z, x).svg() == wireplot.surface(z, x.data).svg()
    # Falling coordinates are read as given: the picture of the array flipped.
    x, y = np.array([10.0, 11.0, 12.0, 13.0]), np.array([5.0, 6.0, 7.0])
    rising = wireplot.surface(z, x, y).svg()
    assert wireplot.surface(z[::-1], x, y[::-1]).svg() == rising
    assert wireplot.surface(z[:, ::-1], x[::-1], y).svg() == rising
    assert wireplot.surface(z[::-1, ::-1], (13, 10), (7, 5)).svg() == rising
    # A formula is the same surface over a falling range.
    assert wireplot.formula("x*y", range=((2, -2), (-1, 1))).svg() == wireplot.formula(
        "x*y", range=((-2, 2), (-1, 1))).svg()
    # Axis names and the layout.
    named = wireplot.surface(z, xlabel="east (m)", ylabel="north (m)", zlabel="height & depth").svg().decode()
    for name in (">east (m)<", ">north (m)<", ">height &amp; depth<"):
        assert name in named
    four = wireplot.formula("x*y", layout="four", fill=False, colour="none").svg().decode()
    assert len(set(re.findall(r'stroke="(#[0-9a-f]{6})"', four))) > len(
        set(re.findall(r'stroke="(#[0-9a-f]{6})"', wireplot.formula("x*y", fill=False, colour="none").svg().decode())))
    with pytest.raises(ValueError, match='layout "three" is not known'):
        wireplot.formula("x", layout="three")
    with pytest.raises(ValueError, match="zlabel holds a NUL"):
        wireplot.formula("x", zlabel="a\0b")


def test_a_notebook_is_offered_an_svg_without_declaration_and_never_over_a_megabyte():
    small = wireplot.surface(Z)._repr_svg_()
    assert small.startswith("<svg ") and "<?xml" not in small
    # Every wire of a fine grid is more than a notebook should keep: the PNG alone is offered.
    z = np.sin(np.linspace(0, 30, 1000))[None, :] * np.cos(np.linspace(0, 20, 1000))[:, None]
    every_wire = wireplot.surface(z, hidden=False, size=(1000, 1000))
    assert len(every_wire.svg()) > 1_000_000
    assert every_wire._repr_svg_() is None
    assert every_wire._repr_png_().startswith(b"\x89PNG")
    seen = wireplot.surface(z, size=(1000, 1000))._repr_svg_()
    assert seen is None or len(seen.encode()) <= 1_000_000


def test_a_notebook_of_three_fine_pictures_converts_to_html_and_stays_small(tmp_path):
    nbformat = pytest.importorskip("nbformat")
    if subprocess.run(["which", "jupyter-nbconvert"], capture_output=True).returncode != 0:
        pytest.skip("jupyter-nbconvert is not installed")
    cells = []
    for k in range(3):
        x = np.linspace(-2, 2, 1000)
        z = np.sin((3 + k) * x)[None, :] * np.cos(2 * x)[:, None]
        picture = wireplot.surface(z, x, x, size=(1000, 1000))
        # What a notebook stores of a value's representations.
        data = {"image/png": base64.b64encode(picture._repr_png_()).decode()}
        svg = picture._repr_svg_()
        if svg is not None:
            data["image/svg+xml"] = svg
        output = nbformat.v4.new_output("display_data", data=data)
        cells.append(nbformat.v4.new_code_cell(f"picture {k}", outputs=[output]))
    notebook = tmp_path / "pictures.ipynb"
    nbformat.write(nbformat.v4.new_notebook(cells=cells), str(notebook))
    assert notebook.stat().st_size < 2_000_000
    subprocess.run(["jupyter-nbconvert", "--to", "html", str(notebook)], check=True,
                   capture_output=True)
    html = tmp_path / "pictures.html"
    assert html.stat().st_size < 2_000_000
    assert html.read_text().count("<img") + html.read_text().count("<svg") >= 3
