#!/usr/bin/env bash
# Runs PCRE2's own test data through the framework's regular expressions and prints what
# agrees, what differs and what was skipped: the Perl-compatible tests (1, and 4 in UTF mode),
# the library's own (2, and 5 in UTF mode) and those of its 16-bit build (11 and 12, with the
# output the 16-bit library gives).
# The data come from the Debian source package of the PCRE2 the machine has, fetched into
# the build tree at run time (a private deb-src list beside the machine's own; the machine's
# apt configuration is not changed). Nothing fetched is kept in the repository.
#   scripts/regex-conformance.sh     (builds the runner in the release tree; apt needs root)
# Exit code: 0 when every compared case agrees, 1 when any differs, 2 when it cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
work="$build/regex-conformance"
mkdir -p "$work/lists/partial" "$work/sources.list.d" "$work/archives/partial"

# The machine's Debian sources, as source lines.
: >"$work/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$work/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types: *deb$/Types: deb-src/' "$f" >"$work/sources.list.d/$(basename "$f")"
done
apt_opts=(-o Dir::Etc::sourcelist="$PWD/$work/sources.list" -o Dir::Etc::sourceparts="$PWD/$work/sources.list.d"
  -o Dir::State::Lists="$PWD/$work/lists" -o Dir::Cache::archives="$PWD/$work/archives"
  -o APT::Sandbox::User=root)

version=$(dpkg-query -W -f '${source:Version}' libpcre2-16-0 2>/dev/null || true)
data="$work/testdata"
pairs=(testinput1 testoutput1 testinput2 testoutput2 testinput4 testoutput4 testinput5 testoutput5
  testinput11 testoutput11-16 testinput12 testoutput12-16)
if [ ! -f "$data/testoutput12-16" ]; then
  apt-get "${apt_opts[@]}" -qq update
  # Only the upstream tarball is needed; a missing Debian diff of a security update is no loss.
  ( cd "$work" && { apt-get "${apt_opts[@]}" -qq source --download-only "pcre2=$version" ||
      apt-get "${apt_opts[@]}" -qq source --download-only pcre2 || true; } ) 2>/dev/null
  tarball=$(ls "$work"/pcre2_*.orig.tar.* 2>/dev/null | head -n 1)
  if [ -z "$tarball" ]; then
    echo "PCRE2's source package could not be fetched" >&2
    exit 2
  fi
  mkdir -p "$data"
  tar -xf "$tarball" -C "$data" --strip-components=2 --wildcards "${pairs[@]/#/*/testdata/}"
fi

cmake --preset release >/dev/null
cmake --build --preset release --target nxregexconform -j "${JOBS:-2}" >/dev/null
echo "PCRE2 ${version:-(version unknown)}, test data of $(basename "$(ls "$work"/pcre2_*.orig.tar.* | head -n 1)")"
"$build/tools/nxregexconform" "${pairs[@]/#/$data/}"
