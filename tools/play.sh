#!/usr/bin/env bash
# Installs what is missing, builds blaze and starts it in a window. Extra arguments go to blaze.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target blaze
exec ./build/blaze "$@"
