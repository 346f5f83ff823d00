#!/usr/bin/env python3
"""Compares two result files (last-scan.json, or a one-click plan's JSON) with the run's
own ids, times and duration left out; exits 1, naming the first difference, when they
differ. Item ids are derived from paths, so they stay in.

usage: same_result.py A.json B.json
"""
import json
import sys

RUN_KEYS = {"scanId", "scannedAt", "durationMs"}


def strip(value, top=False):
    if isinstance(value, dict):
        return {k: strip(v) for k, v in value.items()
                if k not in RUN_KEYS and not (top and k == "id")}
    if isinstance(value, list):
        return [strip(v) for v in value]
    return value


def first_difference(a, b, where="$"):
    if type(a) is not type(b):
        return where
    if isinstance(a, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                return f"{where}.{k}"
            d = first_difference(a[k], b[k], f"{where}.{k}")
            if d:
                return d
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return f"{where} (length {len(a)} vs {len(b)})"
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, f"{where}[{i}]")
            if d:
                return d
        return None
    return None if a == b else f"{where}: {a!r} vs {b!r}"


def main():
    with open(sys.argv[1]) as f:
        a = strip(json.load(f), True)
    with open(sys.argv[2]) as f:
        b = strip(json.load(f), True)
    d = first_difference(a, b)
    if d:
        print(f"results differ at {d}")
        sys.exit(1)
    print("identical (ids, times and duration aside)")


if __name__ == "__main__":
    main()
