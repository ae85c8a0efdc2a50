"""Wire-frame pictures of surfaces and spheres, drawn by the wireplot library.

>>> import numpy as np, wireplot
>>> x = np.linspace(-3, 3, 61)
>>> z = np.sin(x)[None, :] * np.cos(x)[:, None]
>>> wireplot.surface(z, x, x).save("wave.png")
"""

from ._wireplot import Picture, formula, options, spheres, surface

__all__ = ["Picture", "formula", "options", "spheres", "surface"]
