"""Pictures of surfaces z = f(x, y) from NumPy arrays and formulas, drawn by the wireplot library:
filled, coloured by height and lit, with axes, a colour bar and contour lines, as PNG, SVG or PDF.

>>> import numpy as np, wireplot
>>> x = np.linspace(-3, 3, 61)
>>> z = np.sin(x)[None, :] * np.cos(x)[:, None]
>>> wireplot.surface(z, x, x).save("wave.png")
"""

import functools
from typing import Callable, Optional, TypeVar, cast

from . import _wireplot
from ._wireplot import Picture, __version__, options

__all__ = ["Picture", "formula", "options", "show", "spheres", "surface"]

_last: Optional[Picture] = None
_Make = TypeVar("_Make", bound=Callable[..., Picture])


def _remembered(make: _Make) -> _Make:
    # The last picture made, for show().
    @functools.wraps(make)
    def made(*args, **kwargs):
        global _last
        picture = make(*args, **kwargs)
        _last = picture
        return picture

    return cast(_Make, made)


surface = _remembered(_wireplot.surface)
formula = _remembered(_wireplot.formula)
spheres = _remembered(_wireplot.spheres)


def show() -> None:
    """Opens the last picture made in its window, as Picture.show() does, and returns when the
    window is closed."""
    if _last is None:
        raise RuntimeError("show() has no picture to show: make one first")
    _last.show()
