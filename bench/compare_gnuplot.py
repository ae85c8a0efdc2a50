#!/usr/bin/env python3
"""Whole processes side by side: our headless export against gnuplot drawing the same lines.

For each picture, format and size, the lines of our SVG export are handed to gnuplot as a data
file (outside the timing), then both programs run alternately, paired, and the median of the
time ratios gnuplot / ours is printed with each side's median wall time and peak memory. For
every format, gnuplot runs each terminal that writes it and the fastest one counts.

    bench/compare_gnuplot.py [--runs N] [--build DIR] [--quick]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TERMINALS = {
    "png": ["png", "pngcairo"],
    "svg": ["svg"],
    "pdf": ["pdfcairo"],
}

QUIET = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
         (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]

GROUP = re.compile(rb'<g stroke="#([0-9a-f]{6})">')
PATH = re.compile(rb'<path d="M(-?\d+) (-?\d+)l([^"]*)"/>')
NUMBER = re.compile(rb'-?\d+')


def run(command):
    """Wall seconds of one process."""
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, os.environ, file_actions=QUIET)
    _, status, _ = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(command)}")
    return elapsed


def peak_memory(command):
    """Peak resident kilobytes of one process, measured apart from the timing: a child of
    this interpreter would inherit its peak at exec, one of /usr/bin/time does not."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def paired(mine, theirs, runs):
    """Median ratio theirs / mine, each side's median seconds and each side's peak kilobytes,
    over runs pairs that alternate who goes first, so neither always meets a warmer machine."""
    run(mine), run(theirs)  # warm the caches
    ratios, my_times, their_times = [], [], []
    for i in range(runs):
        first, second = (mine, theirs) if i % 2 == 0 else (theirs, mine)
        times = {id(first): run(first), id(second): run(second)}
        ratios.append(times[id(theirs)] / times[id(mine)])
        my_times.append(times[id(mine)])
        their_times.append(times[id(theirs)])
    return (statistics.median(ratios), statistics.median(my_times),
            statistics.median(their_times), peak_memory(mine), peak_memory(theirs))


def gnuplot_data(svg_path, data_path):
    """Polylines of the SVG's paths: each path, in its group's colour, one polyline."""
    with open(svg_path, "rb") as svg, open(data_path, "w") as out:
        text = svg.read()
        groups = [(m.start(), int(m.group(1), 16)) for m in GROUP.finditer(text)]
        g = 0
        for m in PATH.finditer(text):
            while g + 1 < len(groups) and groups[g + 1][0] < m.start():
                g += 1
            colour = groups[g][1]
            x, y = int(m.group(1)), int(m.group(2))
            out.write(f"\n{x} {y} {colour}\n")
            steps = [int(v) for v in NUMBER.findall(m.group(3))]
            for dx, dy in zip(steps[0::2], steps[1::2]):
                x, y = x + dx, y + dy
                out.write(f"{x} {y} {colour}\n")


def gnuplot_script(terminal, width, height, data_path, output_path, script_path):
    size = f"{width},{height}"
    if terminal == "pdfcairo":
        size = f"{width / 96}in,{height / 96}in"
    with open(script_path, "w") as out:
        out.write(
            f"set terminal {terminal} size {size}\n"
            f"set output '{output_path}'\n"
            "unset border; unset tics; unset key\n"
            "set lmargin at screen 0; set rmargin at screen 1\n"
            "set tmargin at screen 1; set bmargin at screen 0\n"
            f"set xrange [0:{width}]; set yrange [{height}:0]\n"
            f"plot '{data_path}' using 1:2:3 with lines lc rgb variable\n"
        )


def compare(name, program, kind, width, height, runs, work):
    ours = os.path.join(work, f"ours.{kind}")
    mine = [program, "--export", ours, "--size", f"{width}x{height}"]
    svg = os.path.join(work, "lines.svg")
    subprocess.run([program, "--export", svg, "--size", f"{width}x{height}"], check=True)
    data = os.path.join(work, "lines.dat")
    gnuplot_data(svg, data)
    best = None
    for terminal in TERMINALS[kind]:
        script = os.path.join(work, f"{terminal}.gp")
        gnuplot_script(terminal, width, height, data, os.path.join(work, f"gp.{kind}"), script)
        theirs = ["gnuplot", script]
        ratio, ours_s, theirs_s, our_rss, their_rss = paired(mine, theirs, runs)
        result = (ratio, terminal, ours_s, theirs_s, our_rss, their_rss)
        # The fastest terminal for the format is the one with the smallest ratio.
        if best is None or result[0] < best[0]:
            best = result
    ratio, terminal, ours_s, theirs_s, ours_kb, theirs_kb = best
    print(f"{name:9} {kind:4} {width:5}x{height:<5} {ratio:6.2f}x   ours {ours_s * 1000:8.1f} ms "
          f"{ours_kb / 1024:7.1f} MB   gnuplot {terminal:8} {theirs_s * 1000:8.1f} ms "
          f"{theirs_kb / 1024:7.1f} MB", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--build", default="build")
    parser.add_argument("--quick", action="store_true", help="default sizes only")
    args = parser.parse_args()
    if not shutil.which("gnuplot"):
        sys.exit("gnuplot is missing: apt-get install gnuplot-nox")
    programs = {
        "orbivant": (os.path.join(args.build, "orbivant", "orbivant"), 360, 360),
        "crestoma": (os.path.join(args.build, "crestoma", "crestoma"), 400, 400),
    }
    print("picture   kind  size        gnuplot/ours  (medians of paired runs; peak memory)")
    with tempfile.TemporaryDirectory() as work:
        for name, (program, width, height) in programs.items():
            for kind in ("png", "svg", "pdf"):
                compare(name, os.path.abspath(program), kind, width, height, args.runs, work)
        if not args.quick:
            for side in (2000, 4000, 8000):
                for name, (program, _, _) in programs.items():
                    compare(name, os.path.abspath(program), "png", side, side, args.runs, work)


if __name__ == "__main__":
    main()
