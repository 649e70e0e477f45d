#!/usr/bin/env bash
# The main job: the host program drives the module on the sample files in examples/.
set -euo pipefail
build=${1:-build/release}
"$build/host/vurhost" --module "$build/drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.vur" info
