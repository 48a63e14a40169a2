#!/usr/bin/env bash
# Measures the sharp 4:3 scaling beside its floors (not a test): one Google
# Benchmark run of scaling a whole frame, copying a finished frame and
# clearing the output with memset at each window size, seven repetitions of
# each in random order; per size the medians, scaling beside the copy.
# Usage: bench/measure_scaler.sh [BUILD]
set -eu
build=${1:-build}
"$build/bench/chirovista_bench" \
  --benchmark_filter='^BM_(SharpScale|CopyFinishedFrame|MemsetOutput)/' \
  --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, statistics, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") == "iteration":
        name, w, h = b["run_name"].split("/")
        assert b["time_unit"] == "ns"
        runs.setdefault((int(w), int(h)), {}).setdefault(name, []).append(
            b["real_time"])
print("| window | scaling | copy | memset | scaling ÷ copy | scaling per pixel |")
print("|---|---|---|---|---|---|")
for (w, h), r in sorted(runs.items()):
    ms = {k: statistics.median(v) / 1e6 for k, v in r.items()}
    s, c, m = ms["BM_SharpScale"], ms["BM_CopyFinishedFrame"], ms["BM_MemsetOutput"]
    print(f"| {w} × {h} | {s:.3f} ms | {c:.3f} ms | {m:.3f} ms | {s / c:.2f} "
          f"| {s * 1e6 / (w * h):.3f} ns |")
'
