#!/usr/bin/env python3
"""Hidden-line pictures as files: how long each output takes to write and to render, and how
large it is, against gnuplot's hidden3d and matplotlib's surface with white faces.

For each grid (100, 300, 1000 by default) the default picture of z = sin(3x) cos(2y) on
-2..2 x -2..2, 1000 x 1000 pixels, is written as PNG, SVG and PDF, and as the printed page
(--print-to). SVG is rendered with rsvg-convert, PDF with pdftoppm (96 dpi for a picture,
150 dpi for the page). Each step runs once, under a time limit; what exceeds it prints as
"> N s". One row a tool, output and grid:

    tool  output  grid  write-s  render-s  MB

Ours is the default picture, filled and lit with lines over it ("ours"), and the mesh of
lines alone (--no-fill, "ours-mesh").

    bench/hidden_outputs.py [--build DIR] [--grids 100,300,1000] [--limit SECONDS]
                            [--tools ours,gnuplot,matplotlib]

matplotlib is run by /usr/bin/python3 (Debian's python3-matplotlib).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

FORMULA = "sin(3*x)*cos(2*y)"

GNUPLOT = """set terminal {terminal} size {size}
set output '{output}'
set hidden3d
set isosamples {grid},{grid}
set samples {grid},{grid}
set xrange [-2:2]; set yrange [-2:2]
set view 60,30
unset key
set title 'z = sin(3*x)*cos(2*y)'
splot sin(3*x)*cos(2*y) with lines lc rgb 'red'
"""

MATPLOTLIB = """
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
grid, output = int(sys.argv[1]), sys.argv[2]
x = np.linspace(-2, 2, grid)
X, Y = np.meshgrid(x, x)
Z = np.sin(3 * X) * np.cos(2 * Y)
figure = plt.figure(figsize=(10, 10), dpi=100)
axes = figure.add_subplot(projection="3d")
# White faces with red edges, each face painted over those behind it: the hidden-line look.
axes.plot_surface(X, Y, Z, rstride=1, cstride=1, color="white", edgecolor="red",
                  linewidth=0.3, shade=False)
axes.set_title("z = sin(3*x)*cos(2*y)")
figure.savefig(output)
"""


def timed(command, limit):
    """Wall seconds of one process, or None past limit."""
    start = time.perf_counter()
    try:
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=limit)
    except subprocess.TimeoutExpired:
        return None
    except subprocess.CalledProcessError:
        return float("nan")
    return time.perf_counter() - start


def render(path, kind, work, limit, dpi=96):
    if kind == "svg":
        return timed(["rsvg-convert", "-o", os.path.join(work, "render.png"), path], limit)
    if kind == "pdf":
        return timed(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", path,
                      os.path.join(work, "render")], limit)
    return 0.0


def row(tool, kind, grid, write, rendered, path, limit):
    def seconds(value):
        return f"> {limit:.0f}" if value is None else f"{value:.2f}"
    if write is None:
        print(f"{tool:10} {kind:6} {grid:5} {seconds(write):>9} {'-':>9} {'-':>9}", flush=True)
        return
    size = os.path.getsize(path) / 1e6 if os.path.exists(path) else float("nan")
    print(f"{tool:10} {kind:6} {grid:5} {seconds(write):>9} {seconds(rendered):>9} {size:9.2f}",
          flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--grids", default="100,300,1000")
    parser.add_argument("--limit", type=float, default=300)
    parser.add_argument("--tools", default="ours,gnuplot,matplotlib")
    arguments = parser.parse_args()
    tools = arguments.tools.split(",")
    crestoma = os.path.join(arguments.build, "crestoma", "crestoma")
    limit = arguments.limit
    print(f"{'tool':10} {'output':6} {'grid':>5} {'write-s':>9} {'render-s':>9} {'MB':>9}")
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "matplotlib_surface.py")
        with open(script, "w") as out:
            out.write(MATPLOTLIB)
        for grid in (int(g) for g in arguments.grids.split(",")):
            for name, style in (("ours", []), ("ours-mesh", ["--no-fill"])):
                if "ours" not in tools:
                    break
                for kind in ("png", "svg", "pdf"):
                    path = os.path.join(work, f"ours.{kind}")
                    write = timed([crestoma, "--function", FORMULA, "--grid", str(grid), "--size",
                                   "1000x1000", *style, "--export", path], limit)
                    row(name, kind, grid, write,
                        render(path, kind, work, limit) if write else 0.0, path, limit)
                path = os.path.join(work, "page.pdf")
                write = timed([crestoma, "--function", FORMULA, "--grid", str(grid), *style,
                               "--print-to", path], limit)
                row(name, "page", grid, write,
                    render(path, "pdf", work, limit, 150) if write else 0.0, path, limit)
            for kind, terminal, size in (("png", "pngcairo", "1000,1000"),
                                         ("svg", "svg", "1000,1000"),
                                         ("pdf", "pdfcairo", "10.42in,10.42in")):
                if "gnuplot" not in tools:
                    break
                path = os.path.join(work, f"gnuplot.{kind}")
                plot = os.path.join(work, "plot.gp")
                with open(plot, "w") as out:
                    out.write(GNUPLOT.format(terminal=terminal, size=size, output=path,
                                             grid=grid))
                write = timed(["gnuplot", plot], limit)
                row("gnuplot", kind, grid, write,
                    render(path, kind, work, limit) if write else 0.0, path, limit)
            for kind in ("png", "svg", "pdf"):
                if "matplotlib" not in tools:
                    break
                path = os.path.join(work, f"matplotlib.{kind}")
                write = timed(["/usr/bin/python3", script, str(grid), path], limit)
                row("matplotlib", kind, grid, write,
                    render(path, kind, work, limit) if write else 0.0, path, limit)


if __name__ == "__main__":
    sys.exit(main())
