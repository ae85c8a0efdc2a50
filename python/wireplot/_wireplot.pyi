from os import PathLike
from typing import Literal, Optional, Tuple, Union

import numpy.typing as npt

_Size = Tuple[int, int]
_Axis = Union[npt.ArrayLike, Tuple[float, float], None]
_View = Union[Tuple[float, float], Tuple[float, float, float], str, None]

class Picture:
    """A picture, drawn afresh as PNG, SVG or PDF whenever asked for."""

    @property
    def size(self) -> _Size:
        """(width, height) in pixels."""
    def png(self) -> bytes:
        """The picture as a PNG file."""
    def svg(self) -> bytes:
        """The picture as an SVG file."""
    def pdf(self) -> bytes:
        """The picture as a one-page PDF file."""
    def save(self, path: Union[str, PathLike[str]]) -> None:
        """Writes the picture to path, a .png, .svg or .pdf file by its extension."""
    def _repr_png_(self) -> bytes: ...
    def _repr_svg_(self) -> str: ...

def surface(
    z: npt.ArrayLike,
    x: _Axis = None,
    y: _Axis = None,
    *,
    hidden: Optional[bool] = None,
    axes: Optional[bool] = None,
    colour: Optional[Literal["height", "none"]] = None,
    title: Optional[str] = None,
    view: _View = None,
    layout: Optional[Literal["one", "four"]] = None,
    xlabel: Optional[str] = None,
    ylabel: Optional[str] = None,
    zlabel: Optional[str] = None,
    size: _Size = (800, 800),
    fill: Optional[bool] = None,
    light: Union[None, bool, str, Tuple[float, float]] = None,
    lines: Optional[Literal["auto", "all", "none"]] = None,
    contours: Optional[int] = None,
    antialias: Optional[bool] = None,
) -> Picture:
    """The surface of heights z (2D, rows along y; NaN, or the masked points of a masked
    array, for gaps) over x and y (falling coordinates read as given) in one view."""

def formula(
    expr: str,
    range: Tuple[Tuple[float, float], Tuple[float, float]] = ((-2, 2), (-2, 2)),
    grid: Union[int, Tuple[int, int]] = 41,
    *,
    hidden: Optional[bool] = None,
    axes: Optional[bool] = None,
    colour: Optional[Literal["height", "none"]] = None,
    title: Optional[str] = None,
    view: _View = None,
    layout: Optional[Literal["one", "four"]] = None,
    xlabel: Optional[str] = None,
    ylabel: Optional[str] = None,
    zlabel: Optional[str] = None,
    size: _Size = (800, 800),
    fill: Optional[bool] = None,
    light: Union[None, bool, str, Tuple[float, float]] = None,
    lines: Optional[Literal["auto", "all", "none"]] = None,
    contours: Optional[int] = None,
    antialias: Optional[bool] = None,
) -> Picture:
    """The surface z = expr, a formula in x and y, in one view."""

def spheres(size: _Size = (360, 360)) -> Picture:
    """The nine views of the cube and the sphere."""
