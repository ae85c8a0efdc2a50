#!/usr/bin/python3
"""Draws docs/elevation.png: a real elevation model as a user would draw it with the module.

The data is the Jacksboro fault elevation model (Tennessee, USA: 344 x 403 heights in metres on
a grid of 3 arc seconds) that Debian's python3-matplotlib ships as sample data in
/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz. Its rows run from north to
south, so its y coordinates fall: they are passed as they are.

    PYTHONPATH=build/python /usr/bin/python3 docs/elevation.py
"""

import pathlib
import sys

import numpy as np

import wireplot

SAMPLE = pathlib.Path("/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz")


def main() -> int:
    if not SAMPLE.exists():
        print(f"{SAMPLE} is missing: apt-get install python3-matplotlib", file=sys.stderr)
        return 1
    with np.load(SAMPLE) as data:
        heights = data["elevation"]
        x = (float(data["xmin"]), float(data["xmax"]))
        y = (float(data["ymin"]), float(data["ymax"]))  # north first: falling
    picture = wireplot.surface(
        heights,
        x,
        y,
        colour="height",
        title="Jacksboro fault, Tennessee: elevation model",
        xlabel="longitude (\u00b0)",
        ylabel="latitude (\u00b0)",
        zlabel="elevation (m)",
        size=(900, 700),
    )
    picture.save(pathlib.Path(__file__).with_name("elevation.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
