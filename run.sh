#!/usr/bin/env bash
# Builds BarTally and starts it. Arguments go to the program, so a document named relative to
# the current folder opens.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target BarTally
exec "$here/build/bin/BarTally" "$@"
