#!/usr/bin/env bash
# Builds BarTally and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# The windowed program comes later; until then this starts the command-line program.
if [ $# -eq 0 ]; then
    echo "BarTally's window is not built yet; starting bartally-cli instead."
    exec build/bin/bartally-cli --help
fi
exec build/bin/bartally-cli "$@"
