"""Pictures of surfaces z = f(x, y) from NumPy arrays and formulas, drawn by the wireplot library:
filled, coloured by height and lit, with axes, a colour bar and contour lines, as PNG, SVG or PDF.

>>> import numpy as np, wireplot
>>> x = np.linspace(-3, 3, 61)
>>> z = np.sin(x)[None, :] * np.cos(x)[:, None]
>>> wireplot.surface(z, x, x).save("wave.png")
"""

from ._wireplot import Picture, formula, options, spheres, surface

__all__ = ["Picture", "formula", "options", "spheres", "surface"]
