"""Saving into file objects and paths with format=, and showing a picture in its program's
window: the window is given what draws the very same picture, and show() returns when the
window is closed."""

import io
import os
import shutil
import subprocess
import threading

import numpy as np
import pytest

import wireplot

CRESTOMA = os.environ.get("WIREPLOT_CRESTOMA", "crestoma")

# The window is the Qt program beside the command; a build of the core alone has none.
needs_window = pytest.mark.skipif(
    not os.path.exists(os.path.join(os.path.dirname(shutil.which(CRESTOMA) or CRESTOMA),
                                    "crestoma-window")),
    reason="the window program crestoma-window is not built (a build without Qt)")
ORBIVANT = os.environ.get("WIREPLOT_ORBIVANT", "orbivant")

X = np.linspace(0, 3, 4)
Y = np.linspace(1, 2, 3)
Z = X[None, :] * Y[:, None] - Y[:, None] ** 2
Z[1, 2] = np.nan


@pytest.mark.parametrize("kind", ["png", "svg", "pdf", "PDF"])
def test_save_into_a_file_object_writes_the_formats_bytes(kind):
    picture = wireplot.surface(Z, size=(120, 90))
    file = io.BytesIO()
    picture.save(file, format=kind)
    assert file.getvalue() == getattr(picture, kind.lower())()


def test_save_to_a_path_takes_format_where_the_name_has_no_ending(tmp_path):
    picture = wireplot.surface(Z, size=(120, 90))
    picture.save(tmp_path / "picture", format="svg")
    assert (tmp_path / "picture").read_bytes() == picture.svg()
    # The ending says the same: the format agrees with it.
    picture.save(tmp_path / "p.pdf", format="pdf")
    assert (tmp_path / "p.pdf").read_bytes() == picture.pdf()
    # An open file of the folder's, written through.
    with open(tmp_path / "open", "wb") as file:
        picture.save(file, format="png")
    assert (tmp_path / "open").read_bytes() == picture.png()


@pytest.mark.parametrize(
    "call, kind, message",
    [
        (lambda p, d: p.save(io.BytesIO(), format="jpg"), ValueError,
         "format must be 'png', 'svg' or 'pdf', not 'jpg'"),
        (lambda p, d: p.save(io.BytesIO(), format="png\n"), ValueError,
         "format must be 'png', 'svg' or 'pdf', not 'png\\n'"),
        (lambda p, d: p.save(d / "p", format=""), ValueError,
         "format must be 'png', 'svg' or 'pdf', not ''"),
        (lambda p, d: p.save(io.BytesIO()), ValueError,
         "format is needed to save to a file object: 'png', 'svg' or 'pdf'"),
        (lambda p, d: p.save(d / "p.svg", format="png"), ValueError, None),
        (lambda p, d: p.save(d / "p"), ValueError, None),
        (lambda p, d: p.save(io.BytesIO(), format=3), TypeError, "format must be str, not int"),
        (lambda p, d: p.save(object(), format="png"), TypeError, None),
        (lambda p, d: p.save(io.StringIO(), format="svg"), TypeError, None),
    ],
    ids=["unknown", "newline", "empty", "file object without format", "disagrees with ending",
         "no ending", "not text", "no write", "text file"],
)
def test_a_bad_format_or_file_is_refused_in_one_line_writing_nothing(tmp_path, call, kind, message):
    with pytest.raises(kind) as error:
        call(wireplot.surface(Z, size=(60, 40)), tmp_path)
    text = str(error.value)
    assert "\n" not in text
    if message is not None:
        assert text == message
    assert list(tmp_path.iterdir()) == []


# Pictures whose window's command line is checked: drawn by the program's --export, it is the
# picture, byte for byte.
PICTURES = {
    "array with a gap, falling x": lambda: wireplot.surface(
        Z, x=(3, -1), y=Y, title="T", light=False, contours=3, view=(20, 30), size=(160, 120)),
    "three columns": lambda: wireplot.surface(
        np.arange(12.0).reshape(4, 3) ** 1.5, x=(0, 1), y=(0, 2), size=(160, 120)),
    "masked, bytes title": lambda: wireplot.surface(
        np.ma.MaskedArray(Z, mask=Z > 2), title=b"caf\xe9", colour="none", size=(160, 120)),
    "formula": lambda: wireplot.formula(
        "sin(x) * cos(y)", range=((1, -1), (0, 2)), grid=(30, 20), fill=False, axes=False,
        layout="four", size=(160, 120)),
    "light on": lambda: wireplot.formula("x*y", light=True, size=(160, 120)),
    "spheres": lambda: wireplot.spheres((160, 120)),
}


@pytest.mark.parametrize("make", PICTURES.values(), ids=PICTURES.keys())
def test_the_windows_command_line_draws_the_same_picture(tmp_path, make):
    picture = make()
    program, arguments = picture._window(str(tmp_path))
    path = tmp_path / "window.png"
    command = CRESTOMA if program == "crestoma" else ORBIVANT
    subprocess.run([command, *arguments, "--export", str(path), "--size", "160x120"],
                   check=True)
    assert path.read_bytes() == picture.png()


def test_show_without_a_display_says_so(monkeypatch):
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        monkeypatch.delenv(name, raising=False)
    with pytest.raises(RuntimeError, match=r"^show\(\) needs a display") as error:
        wireplot.surface(Z).show()
    assert "\n" not in str(error.value)


def test_show_without_the_program_says_which(monkeypatch, tmp_path):
    monkeypatch.setenv("QT_QPA_PLATFORM", "offscreen")
    monkeypatch.setenv("WIREPLOT_CRESTOMA", str(tmp_path / "crestoma"))
    with pytest.raises(RuntimeError, match=r"^show\(\) needs the program crestoma") as error:
        wireplot.surface(Z).show()
    assert "\n" not in str(error.value)


@needs_window
def test_a_window_that_fails_is_an_error_with_its_words(monkeypatch):
    # A display named that cannot be opened: the program's own line comes back.
    monkeypatch.delenv("QT_QPA_PLATFORM", raising=False)
    monkeypatch.delenv("WAYLAND_DISPLAY", raising=False)
    monkeypatch.setenv("DISPLAY", ":99999")
    with pytest.raises(RuntimeError, match=r"^crestoma ended with exit code 1: .*cannot open"):
        wireplot.formula("x*y").show()


@pytest.fixture
def virtual_display(tmp_path):
    """A display of its own (Xvfb) for the window, its number as DISPLAY takes it."""
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            pytest.skip(f"{tool} is missing: tools/install-deps installs it")
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        assert number, "Xvfb did not start"
        yield ":" + number
    finally:
        server.terminate()
        server.wait(timeout=10)


@needs_window
def test_show_opens_the_window_and_returns_when_it_is_closed(monkeypatch, virtual_display):
    monkeypatch.setenv("DISPLAY", virtual_display)
    monkeypatch.setenv("QT_QPA_PLATFORM", "xcb")
    wireplot.formula("sin(x) * y", title="shown here", size=(200, 150))
    outcome = []

    def show():
        try:
            wireplot.show()
            outcome.append("returned")
        except Exception as error:  # reported by the test's thread
            outcome.append(error)

    thread = threading.Thread(target=show)
    thread.start()
    found = subprocess.run(
        ["timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", "shown here"],
        capture_output=True, text=True)
    assert found.returncode == 0, f"the window did not show: {outcome}"
    window = found.stdout.split()[0]
    # Still open: show() waits for it.
    thread.join(timeout=1)
    assert thread.is_alive() and outcome == []
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "ctrl+q"], check=True,
                   timeout=30)
    thread.join(timeout=60)
    assert not thread.is_alive(), "show() did not return once the window was closed"
    assert outcome == ["returned"]
