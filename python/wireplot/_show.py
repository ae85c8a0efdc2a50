"""Picture.show(): the picture in the program's own window, CRESTOMA's for a surface and
ORBIVANT's for the spheres, run as a separate process, so that the module needs no Qt."""

from __future__ import annotations

import os
import shutil
import subprocess
import tempfile
from pathlib import Path
from typing import Optional


def _program(name: str) -> Optional[str]:
    # The one installed with this module first: the same prefix's bin/ (or, for a build's
    # tree, the test's choice), then the PATH.
    chosen = os.environ.get(f"WIREPLOT_{name.upper()}")
    if chosen:
        return chosen if os.access(chosen, os.X_OK) else None
    for folder in list(Path(__file__).resolve().parents)[:6]:
        candidate = folder / "bin" / name
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    return shutil.which(name)


def _has_display() -> bool:
    # As the programs judge it.
    return any(os.environ.get(v) for v in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"))


def show(picture) -> None:
    """Opens picture in its program's window and returns when the window is closed."""
    if not _has_display():
        raise RuntimeError(
            "show() needs a display and there is none (DISPLAY and WAYLAND_DISPLAY are unset): "
            "save() the picture instead"
        )
    with tempfile.TemporaryDirectory(prefix="wireplot-show-") as folder:
        name, arguments = picture._window(folder)
        program = _program(name)
        if program is None:
            raise RuntimeError(
                f"show() needs the program {name}, found neither beside the module nor on "
                f"the PATH: install the wireplot package that has it"
            )
        done = subprocess.run([program, *arguments], stdin=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    if done.returncode != 0:
        said = [line for line in done.stderr.decode(errors="replace").splitlines() if line]
        raise RuntimeError(
            f"{name} ended with exit code {done.returncode}"
            + (f": {said[-1]}" if said else "")
        )
