#!/usr/bin/env python3
"""Whole processes at scale: crestoma drawing a large grid against gnuplot's splot of the same.

For each grid (1000 x 1000 and 4000 x 4000), source (a formula, or a file of its heights) and
format (PNG, SVG) at 2000 x 2000, crestoma and gnuplot run alternately, paired, and the median
of the time ratios gnuplot / crestoma is printed with each side's median wall time, peak memory
and crestoma's peak memory against the size of the height grid (8 bytes a point). gnuplot draws
the formula with `set isosamples N,N; set samples N,N` and the file with `splot 'file' matrix
with lines`, over the same range, one view (crestoma draws four).

    bench/surface_scale.py [--runs N] [--build DIR] [--sides 1000,4000]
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


def gnuplot_script(kind, side, source, data, output, script):
    terminal = "png" if kind == "png" else "svg"
    with open(script, "w") as out:
        out.write(f"set terminal {terminal} size 2000,2000\nset output '{output}'\n"
                  "unset key\nset xrange [-2:2]; set yrange [-2:2]\n")
        if source == "formula":
            out.write(f"set isosamples {side},{side}\nset samples {side},{side}\n"
                      f"splot {GNUPLOT_FORMULA} with lines\n")
        else:
            # Columns and rows of the matrix onto -2..2, as crestoma's range puts them.
            step = 4.0 / (side - 1)
            out.write(f"splot '{data}' matrix using ($1*{step}-2):($2*{step}-2):3 with lines\n")


def compare(crestoma, kind, side, source, runs, work, data):
    ours = [crestoma, "--export", os.path.join(work, f"ours.{kind}"), "--size", "2000x2000"]
    if source == "formula":
        ours += ["--function", FORMULA, "--grid", str(side)]
    else:
        ours += ["--data", data]
    script = os.path.join(work, "gp.gp")
    gnuplot_script(kind, side, source, data, os.path.join(work, f"gp.{kind}"), script)
    theirs = ["gnuplot", script]
    ratio, ours_s, theirs_s, our_rss, their_rss = paired(ours, theirs, runs)
    grid_kb = side * side * 8 / 1024
    print(f"{side:5}^2 {source:8} {kind:4} {ratio:7.2f}x   "
          f"ours {ours_s:7.2f} s {our_rss / 1024:7.1f} MB "
          f"({our_rss / grid_kb:4.2f} x grid)   gnuplot {theirs_s:7.2f} s "
          f"{their_rss / 1024:7.1f} MB", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default="build")
    parser.add_argument("--sides", default="1000,4000")
    parser.add_argument("--kinds", default="png,svg")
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
                    compare(crestoma, kind, side, source, args.runs, work, data)


if __name__ == "__main__":
    main()
