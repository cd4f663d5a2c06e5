#!/usr/bin/env python3
"""The logistic map x -> r x (1 - x), iterated for many growth rates r, in
plain Python and with NumPy: the same sums two ways, to compare their cost
in the profiler.

Run with: python3 ./python-profiling.py [rates] [steps]
"""

import sys
import time

import numpy as np


def rates_between(low, high, count):
    """Growth rates evenly spaced from low to high."""
    step = (high - low) / (count - 1)
    return [low + i * step for i in range(count)]


def settle(x, r, steps):
    """Runs the map for a while so that x forgets where it started."""
    for _ in range(steps):
        x = r * x * (1.0 - x)
    return x


def logistic_map_numpy(rates, steps):
    """Every rate at once: one array operation a step."""
    r = np.asarray(rates)
    x = settle(np.full(r.shape, 0.5), r, 100)
    total = np.zeros(r.shape)
    for _ in range(steps):
        x = r * x * (1.0 - x)
        total += x
    return total / steps


def report(name, seconds, means):
    """The time taken and a few of the means, for a quick check."""
    shown = ", ".join(f"{m:.4f}" for m in means[:: max(1, len(means) // 4)])
    print(f"{name:>8}: {seconds:6.2f} s   means {shown}")


def logistic_map_python(rates, steps):
    """Every rate in turn, one multiplication at a time: each step goes
    through the interpreter, which is where this version spends its time.
    The loop below is the hot spot; logistic_map_numpy does the same sums
    in a fraction of the time."""
    means = []
    for r in rates:
        x = settle(0.5, r, 100)
        total = 0.0
        for _ in range(steps):
            x = r * x * (1.0 - x)
            total += x
        means.append(total / steps)
    return means


def timed(function, rates, steps):
    start = time.perf_counter()
    means = function(rates, steps)
    return time.perf_counter() - start, list(means)


def run(count, steps):
    rates = rates_between(2.8, 4.0, count)
    seconds, means = timed(logistic_map_python, rates, steps)
    report("python", seconds, means)
    seconds, same = timed(logistic_map_numpy, rates, steps)
    report("numpy", seconds, same)
    # The two ways do the very same sums, so their means agree.
    worst = max(abs(a - b) for a, b in zip(means, same))
    if worst > 1e-9:
        print(f"python and numpy differ: by up to {worst:.3g}", file=sys.stderr)
        return 1
    print("python and numpy agree")
    return 0


if __name__ == "__main__":
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    sys.exit(run(count, steps))
