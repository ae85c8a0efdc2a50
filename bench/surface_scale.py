#!/usr/bin/env python3
"""Whole processes at scale: crestoma drawing a large grid against gnuplot's splot of the same.

For each grid (1000 x 1000 and 4000 x 4000), source (a formula, or a file of its heights) and
format (PNG, SVG, PDF) at 2000 x 2000, crestoma and gnuplot run alternately, paired, and the
median of the time ratios gnuplot / crestoma is printed with each side's median wall time, peak
memory and crestoma's peak memory against the size of the height grid (8 bytes a point).

gnuplot draws the same lines: the whole N x N mesh, both families of lines (the formula with
`set isosamples N,N; set samples N,N`, the file with `splot 'file' matrix with lines`), over
the same range. Two comparisons:
- per picture: gnuplot draws the four views of crestoma's picture (a 2 x 2 multiplot, each
  from the view's azimuth and elevation) against crestoma's picture;
- per view: gnuplot draws one view on the whole page against a quarter of crestoma's picture
  time (crestoma's four views cost alike).

    bench/surface_scale.py [--runs N] [--build DIR] [--sides 1000,4000] [--kinds png,svg,pdf]
                           [--threads N] [--hidden]

crestoma draws the bare mesh (--no-hidden --no-axes, no title), as gnuplot's lines are; with
--hidden both hide what lies behind the surface (crestoma's default picture with its axes and
title, gnuplot's `set hidden3d`).
"""
import argparse
import os
import shutil
import sys
import tempfile

from compare_gnuplot import paired

FORMULA = "sin(3*x)*cos(2*y)"
GNUPLOT_FORMULA = "sin(3*x)*cos(2*y)"


def write_heights(path, side):
    """The formula's heights over -2..2, one row (one y) a line, as crestoma samples them."""
    import math
    step = 4.0 / (side - 1)
    with open(path, "w") as out:
        for j in range(side):
            y = j * step - 2.0
            cy = math.cos(2 * y)
            out.write(" ".join(f"{math.sin(3 * (i * step - 2.0)) * cy:.6g}" for i in range(side)))
            out.write("\n")


# crestoma's four views, in the order of its quarters, as gnuplot's rot_x, rot_z: elevation
# 30, 30, 0 and 90 degrees, azimuth 45.
VIEWS = [(60, 45), (60, 45), (90, 45), (0, 45)]


def gnuplot_script(kind, side, source, data, output, script, views, hidden):
    terminal = {"png": "png", "svg": "svg", "pdf": "pdfcairo"}[kind]
    size = "2000,2000" if kind != "pdf" else f"{2000 / 96}in,{2000 / 96}in"
    with open(script, "w") as out:
        out.write(f"set terminal {terminal} size {size}\nset output '{output}'\n"
                  "unset key\nset xrange [-2:2]; set yrange [-2:2]\n")
        if hidden:
            out.write("set hidden3d\n")
        if source == "formula":
            out.write(f"set isosamples {side},{side}\nset samples {side},{side}\n")
            plot = f"splot {GNUPLOT_FORMULA} with lines\n"
        else:
            # Columns and rows of the matrix onto -2..2, as crestoma's range puts them.
            step = 4.0 / (side - 1)
            plot = f"splot '{data}' matrix using ($1*{step}-2):($2*{step}-2):3 with lines\n"
        if views == 1:
            out.write(plot)
            return
        out.write("set multiplot layout 2,2\n")
        for rot_x, rot_z in VIEWS:
            out.write(f"set view {rot_x},{rot_z}\n{plot}")
        out.write("unset multiplot\n")


def compare(crestoma, kind, side, source, runs, work, data, threads, hidden):
    ours = [crestoma, "--export", os.path.join(work, f"ours.{kind}"), "--size", "2000x2000"]
    if not hidden:
        ours += ["--no-hidden", "--no-axes", "--title", ""]
    if threads:
        ours += ["--threads", str(threads)]
    if source == "formula":
        ours += ["--function", FORMULA, "--grid", str(side)]
    else:
        ours += ["--data", data]
    grid_kb = side * side * 8 / 1024
    for views, label in ((4, "picture"), (1, "view")):
        script = os.path.join(work, "gp.gp")
        gnuplot_script(kind, side, source, data, os.path.join(work, f"gp.{kind}"), script, views,
                       hidden)
        theirs = ["gnuplot", script]
        ratio, ours_s, theirs_s, our_rss, their_rss = paired(ours, theirs, runs)
        if views == 1:
            # A view of ours is a quarter of the picture.
            ratio, ours_s = ratio * 4, ours_s / 4
        print(f"{side:5}^2 {source:8} {kind:4} per {label:7} {ratio:7.2f}x   "
              f"ours {ours_s:7.2f} s {our_rss / 1024:7.1f} MB "
              f"({our_rss / grid_kb:4.2f} x grid)   gnuplot {theirs_s:7.2f} s "
              f"{their_rss / 1024:7.1f} MB", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default="build")
    parser.add_argument("--sides", default="1000,4000")
    parser.add_argument("--kinds", default="png,svg,pdf")
    parser.add_argument("--threads", type=int, default=0, help="crestoma's --threads")
    parser.add_argument("--hidden", action="store_true", help="hidden lines on both sides")
    args = parser.parse_args()
    if not shutil.which("gnuplot"):
        sys.exit("gnuplot is missing: apt-get install gnuplot-nox")
    crestoma = os.path.abspath(os.path.join(args.build, "crestoma", "crestoma"))
    print("grid     source   kind  gnuplot/ours  (medians of paired runs; peak memory)")
    with tempfile.TemporaryDirectory() as work:
        for side in (int(s) for s in args.sides.split(",")):
            data = os.path.join(work, f"heights{side}.txt")
            write_heights(data, side)
            for source in ("formula", "file"):
                for kind in args.kinds.split(","):
                    compare(crestoma, kind, side, source, args.runs, work, data, args.threads,
                            args.hidden)


if __name__ == "__main__":
    main()
