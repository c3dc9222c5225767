#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for a while:
#   scripts/fuzz.sh <target> <seconds>      (targets: the names under fuzz/corpus/)
# Configures build-fuzz/ with clang and OV_FUZZ=ON once. The inputs libFuzzer
# finds go to build-fuzz/work/<target>/, never into the committed corpus. A
# crash, leak, timeout or memory blow-up is minimised and copied into
# fuzz/corpus/<target>/, where every later build replays it, and the script
# then fails, naming the file.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ne 2 || ! "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 <target> <seconds>" >&2
    exit 2
fi
target=$1
seconds=$2
corpus=fuzz/corpus/$target
if [[ ! -d "$corpus" ]]; then
    echo "no such fuzz target: $target (the targets: $(ls fuzz/corpus | tr '\n' ' '))" >&2
    exit 2
fi

OV_FUZZ=ON ./scripts/deps.sh
source scripts/ccache-env.sh
if [[ ! -f build-fuzz/build.ninja ]]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOV_FUZZ=ON \
        "${ov_launcher[@]}"
fi
cmake --build build-fuzz -j "${OV_FUZZ_JOBS:-3}" --target "fuzz_$target"

binary=build-fuzz/fuzz/fuzz_$target
work=build-fuzz/work/$target
artifacts=build-fuzz/artifacts/$target
mkdir -p "$work" "$artifacts"
rm -f "$artifacts"/*
export FONTCONFIG_FILE=$PWD/build-fuzz/bin/fonts.conf
export OV_CONFIG_HOME=$PWD/build-fuzz/fuzz-config
# One input may take a few seconds at most, and a picture or an import line
# may not make the process swell past 2 GB.
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048)
status=0
"$binary" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "$corpus" || status=$?

# A slow unit is an input that took long once, which on a busy machine may be
# the machine: it is set aside in build-fuzz/slow/ and named, not counted as a
# finding. An input over the timeout above is one.
for slow in "$artifacts"/slow-unit-*; do
    [[ -e "$slow" ]] || continue
    mkdir -p "build-fuzz/slow/$target"
    mv "$slow" "build-fuzz/slow/$target/"
    echo "slow input set aside: build-fuzz/slow/$target/$(basename "$slow")" >&2
done
found=("$artifacts"/*)
if [[ ! -e "${found[0]}" ]]; then
    [[ $status -eq 0 ]] || echo "the fuzzer stopped with status $status without leaving an input" >&2
    exit "$status"
fi
for artifact in "${found[@]}"; do
    kind=$(basename "$artifact" | cut -d- -f1)
    smallest=$artifacts/minimised-$(basename "$artifact")
    # Minimising re-runs the input; keep the original when it cannot shrink it.
    if ! "$binary" "${limits[@]}" -minimize_crash=1 -max_total_time=60 \
        -exact_artifact_path="$smallest" "$artifact" >/dev/null 2>&1 || [[ ! -s "$smallest" ]]; then
        cp "$artifact" "$smallest"
    fi
    kept=$corpus/$kind-$(sha1sum "$smallest" | cut -c1-16)
    cp "$smallest" "$kept"
    echo "found: $kept ($kind); mend the reader, then keep the file in the corpus" >&2
done
exit 1
