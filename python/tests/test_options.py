"""The style options as one table: every option of the command line is a keyword by the same
name, means what the option means, and a slip of the fingers is named for what was meant."""

import os
import re
import subprocess

import pytest

import wireplot

CRESTOMA = os.environ.get("WIREPLOT_CRESTOMA", "crestoma")


def help_options():
    """The style options --help lists after the surface's own, without their --no- twins."""
    text = subprocess.run([CRESTOMA, "--help"], capture_output=True, text=True, check=True).stdout
    names = re.findall(r"^  --([a-z-]+)", text, re.M)
    style = names[names.index("data") + 1:]
    return [name for name in style if not name.startswith("no-")]


def test_every_style_option_of_help_is_a_keyword_by_the_same_name():
    options = help_options()
    assert len(options) >= 13
    assert list(wireplot.options()) == [name.replace("-", "_") for name in options]
    stubs = open(os.path.join(os.path.dirname(wireplot.__file__), "_wireplot.pyi")).read()
    for function in ("surface", "formula"):
        signature = stubs[stubs.index(f"def {function}("):]
        signature = signature[:signature.index(") -> Picture")]
        for name in options:
            assert f"\n    {name.replace('-', '_')}: Optional[" in signature, (function, name)
    for name in options:
        # None is the option's default; any other name is refused.
        assert wireplot.formula("x*y", grid=5, size=(60, 60), **{name.replace("-", "_"): None}).png()


@pytest.mark.parametrize(
    "keywords, arguments",
    [
        (dict(view=(40, 20)), ["--view", "40,20"]),
        (dict(view="40,20,9"), ["--view", "40,20,9"]),
        (dict(light=False), ["--no-light"]),
        (dict(light=(10, 60)), ["--light", "10,60"]),
        (dict(contours=5), ["--contours", "5"]),
        (dict(lines="all", hidden=True), ["--lines", "all", "--hidden"]),
        (dict(colour="none", layout="four"), ["--colour", "none", "--layout", "four"]),
        (dict(color="none"), ["--colour", "none"]),
        (dict(fill=False, axes=False), ["--no-fill", "--no-axes"]),
        (dict(cmap="magma"), ["--colour-map", "magma"]),
        (dict(colour_map="blue-white-red", colour_centre=0.25, colour_label="depth (m)"),
         ["--colour-map", "blue-white-red", "--colour-centre", "0.25", "--colour-label",
          "depth (m)"]),
        (dict(colour_limits=(-0.5, 1)), ["--colour-limits", "-0.5:1"]),
        (dict(contours=(0.5, -1, 0)), ["--contours", "0.5,-1,0"]),
        (dict(contours=[0.5]), ["--contours", "0.5,"]),
        (dict(aspect=(1, 1, 1)), ["--aspect", "1:1:1"]),
        (dict(aspect="data", zscale=3), ["--aspect", "data", "--zscale", "3"]),
        (dict(background="none"), ["--background", "none"]),
        (dict(facecolor="#336699"), ["--background", "#336699"]),
        (dict(dpi=300), ["--dpi", "300"]),
        (dict(font_size=10, line_width=1), ["--font-size", "10", "--line-width", "1"]),
    ],
    ids=["view", "view text", "no light", "light", "contours", "lines", "colour and layout",
         "color", "switches off", "cmap", "centred map", "colour limits", "contour values",
         "one contour value", "aspect", "true relief x 3", "no background", "facecolor", "dpi",
         "font size and line width"],
)
def test_a_keyword_draws_what_its_option_draws(tmp_path, keywords, arguments):
    picture = wireplot.formula("sin(x)*y", grid=15, size=(200, 160), **keywords)
    path = tmp_path / "p.png"
    subprocess.run([CRESTOMA, "--function", "sin(x)*y", "--grid", "15", "--size", "200x160",
                    *arguments, "--export", str(path)], check=True)
    assert picture.png() == path.read_bytes()


@pytest.mark.parametrize(
    "keywords, message",
    [
        (dict(colur="none"), "surface() got an unexpected keyword argument 'colur': did you mean colour?"),
        (dict(vew=(1, 2)), "surface() got an unexpected keyword argument 'vew': did you mean view?"),
        (dict(antialiasing=True), "surface() got an unexpected keyword argument 'antialiasing': did you mean antialias?"),
        (dict(zzz=1), "surface() got an unexpected keyword argument 'zzz'"),
        (dict(colour="none", color="none"), "surface() got colour and color: they are one option"),
    ],
)
def test_an_unknown_keyword_is_one_line_naming_the_nearest(keywords, message):
    with pytest.raises(TypeError) as error:
        wireplot.surface([[0, 1], [1, 0]], **keywords)
    assert str(error.value) == message


def test_an_unknown_option_on_the_command_line_names_the_nearest():
    run = subprocess.run([CRESTOMA, "--contuors", "4"], capture_output=True, text=True)
    assert run.returncode == 2
    assert run.stderr == "crestoma: Unknown option 'contuors'. Did you mean --contours?\n"


@pytest.mark.parametrize(
    "keywords, message",
    [
        (dict(aspect=(1, 0, 1)), 'aspect "1:0:1" has a part that is not above 0'),
        (dict(aspect="cube"), 'aspect "cube" is not X:Y:Z in numbers above 0, "data" or "auto"'),
        (dict(zscale=0), 'zscale "0" is not above 0'),
        (dict(zscale=float("inf")), 'zscale "inf" is not a finite number'),
        (dict(background="#12345"),
         'background "#12345" is not known: the choices are "white", "none" and #rrggbb'),
    ],
    ids=["aspect zero", "aspect word", "zscale zero", "zscale infinite", "background"],
)
def test_bad_proportions_and_grounds_are_refused_in_one_line(keywords, message):
    with pytest.raises(ValueError) as error:
        wireplot.surface([[0, 1], [1, 0]], **keywords)
    assert str(error.value) == message


def test_vmin_and_vmax_are_the_colour_limits_and_an_end_left_out_is_the_datas():
    import numpy as np
    z = np.add.outer(np.linspace(-1, 2, 9), np.linspace(0, 1, 7))
    both = wireplot.surface(z, vmin=-0.5, vmax=1.5, size=(200, 160)).png()
    assert both == wireplot.surface(z, colour_limits=(-0.5, 1.5), size=(200, 160)).png()
    assert both != wireplot.surface(z, size=(200, 160)).png()
    low = wireplot.surface(z, vmin=-0.5, size=(200, 160)).png()
    assert low == wireplot.surface(z, colour_limits="-0.5:", size=(200, 160)).png()
    assert low == wireplot.surface(z, colour_limits=(-0.5, float(z.max())), size=(200, 160)).png()
    high = wireplot.surface(z, vmax=1.5, size=(200, 160)).png()
    assert high == wireplot.surface(z, colour_limits=(float(z.min()), 1.5), size=(200, 160)).png()
    with pytest.raises(TypeError, match="they are one option"):
        wireplot.surface(z, vmin=0, colour_limits=(0, 1))
    with pytest.raises(TypeError, match="^vmax must be a number"):
        wireplot.surface(z, vmax="high")
    with pytest.raises(ValueError, match="LO below HI"):
        wireplot.surface(z, vmin=2, vmax=1)


def test_figsize_in_inches_at_dpi_is_the_command_lines_size_in_inches(tmp_path):
    picture = wireplot.formula("sin(x)*y", grid=15, figsize=(1.5, 1.2), dpi=200)
    assert picture.size == (300, 240)
    path = tmp_path / "p.png"
    subprocess.run([CRESTOMA, "--function", "sin(x)*y", "--grid", "15", "--size", "1.5inx1.2in",
                    "--dpi", "200", "--export", str(path)], check=True)
    assert picture.png() == path.read_bytes()
    with pytest.raises(TypeError, match="they are one option"):
        wireplot.formula("x", size=(10, 10), figsize=(1, 1))
    with pytest.raises(ValueError, match="dpi"):
        wireplot.formula("x", dpi=5000)
    with pytest.raises(TypeError, match="^figsize must be"):
        wireplot.formula("x", figsize=3)
