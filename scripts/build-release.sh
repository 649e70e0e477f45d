#!/usr/bin/env bash
# The release build. The XML engine is compiled with a profile of its own use: a build
# of it instrumented for the profile (build/pgo-train) runs nxxmltrain over documents of
# its own making and the sample payment order, and the release build reads the profile
# it left in build/pgo-profile. NX_PGO=0 builds the release without a profile; so does a
# compiler other than GCC 12 or later (CMake says so).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

if [ "${NX_PGO:-1}" = 0 ]; then
  cmake --preset release -DNX_PGO=
  cmake --build --preset release -j "$JOBS"
  exit 0
fi

profile="$PWD/build/pgo-profile"
cmake --preset pgo-train -DNX_PGO_DIR="$profile"
cmake --build --preset pgo-train -j "$JOBS" --target nxxmltrain
rm -rf "$profile"
build/pgo-train/tools/nxxmltrain examples/payment-order.xml
cmake --preset release -DNX_PGO=USE -DNX_PGO_DIR="$profile"
cmake --build --preset release -j "$JOBS"
