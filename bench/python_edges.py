#!/usr/bin/env python3
"""The Python module off the happy path, timed: how long an oversized array of each kind takes
to be refused (and the memory that costs), and how long Ctrl+C takes to end a long drawing.

    PYTHONPATH=build/python bench/python_edges.py [--runs N]
"""
import argparse
import os
import signal
import statistics
import tempfile
import threading
import time
import tracemalloc

import numpy as np

import wireplot


def refusal(kind, runs):
    """Median seconds and peak traced bytes to refuse a 20000 x 20000 array of kind."""
    # One value seen 400 million times: the array costs nothing before the call.
    z = np.broadcast_to(np.zeros(1, dtype=kind), (20000, 20000))
    times, peak = [], 0
    for _ in range(runs):
        tracemalloc.start()
        start = time.perf_counter()
        try:
            wireplot.surface(z)
        except ValueError:
            pass
        times.append(time.perf_counter() - start)
        peak = max(peak, tracemalloc.get_traced_memory()[1])
        tracemalloc.stop()
    return statistics.median(times), peak


def interrupt(after):
    """Seconds from SIGINT to KeyboardInterrupt in a grid-4000 drawing saved as PNG."""
    picture = wireplot.formula("sin(x * y)", grid=4000, size=(800, 800))
    sent = []

    def send():
        sent.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(after, send)
    with tempfile.TemporaryDirectory() as folder:
        timer.start()
        try:
            picture.save(os.path.join(folder, "p.png"))
            return None
        except KeyboardInterrupt:
            return time.perf_counter() - sent[0]
        finally:
            timer.cancel()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    runs = parser.parse_args().runs
    print("refusal of a 20000 x 20000 array (median of %d runs)" % runs)
    for kind in (bool, np.uint8, np.float64, complex, object, "datetime64[s]", "S8"):
        seconds, peak = refusal(kind, runs)
        print("  %-14s %9.1f us  peak %7d bytes" % (np.dtype(kind), seconds * 1e6, peak))
    print("Ctrl+C one second into a grid-4000 PNG")
    for _ in range(runs):
        latency = interrupt(1.0)
        print("  " + ("drawing ended first" if latency is None else "%.3f s" % latency))


if __name__ == "__main__":
    main()
