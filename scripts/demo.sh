#!/usr/bin/env bash
# The main job: the host program drives the module on the sample files in examples/:
# a payment order out to export files, an ABO statement (plain and zipped) in to XML.
set -uo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
host="$build/host/vurhost"
module="$build/drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.vur"
out="$build/demo"
rm -rf "$out"
mkdir -p "$out/export" "$out/import" "$out/import-zip"
failed=0

step() {
  echo
  echo "== $1"
  shift
  "$@"
  local rc=$?
  [ $rc -eq 0 ] || { echo "-- failed (exit code $rc)"; failed=1; }
}

step "Driver identity" "$host" --module "$module" info

step "Payment order (local and foreign rows) to export files in $out/export" \
  "$host" --module "$module" --set ExportPath="$out/export" --set CustomerNumber=12 --set ExportFileExt=DEX \
  --save-props "$out/after-payment.props" send-payment "$root/examples/payment-order.xml"
ls -l "$out/export"

cp "$root/examples/statement.abo" "$out/import/"
step "ABO statement to XML: $out/statement.xml" \
  "$host" --module "$module" --set ImportPath="$out/import" --set-bool TrimZeros=true \
  --extra ImportFile="$out/import/statement.abo" receive-statement -o "$out/statement.xml"

cp "$root/examples/statement.zip" "$out/import-zip/"
step "Zipped ABO statement to XML: $out/statement-zipped.xml" \
  "$host" --module "$module" --set-bool NxVURStatementZipped=true --set-bool RecogniseOwnBankAccount=true \
  --extra ImportFile="$out/import-zip/statement.zip" receive-statement -o "$out/statement-zipped.xml"

echo
echo "Outputs are in $out:"
find "$out" -type f | sort | sed 's/^/  /'
exit $failed
