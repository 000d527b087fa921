#!/usr/bin/env bash
# Writes testing/test-costs.txt again from the run times that ctest measured
# in this tree's builds (build/<preset>/Testing/Temporary/CTestCostData.txt):
# run scripts/test.sh first, then this, and commit the table.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
table=$root/testing/test-costs.txt
{
  echo "# Approximate seconds that each test runs, per build: ctest starts the"
  echo "# slowest first (cmake/LumaroTestCosts.cmake). Written by scripts/test-costs.sh."
  echo "# <preset> <test> <seconds>"
  for preset in native bench win64; do
    data=$root/build/$preset/Testing/Temporary/CTestCostData.txt
    [ -f "$data" ] || { echo "test-costs: no measurements in build/$preset" >&2; exit 1; }
    # Lines "<test> <runs> <average seconds>" up to the "---" that starts the
    # list of failed tests.
    awk -v p="$preset" '$0 == "---" { exit } NF == 3 { printf "%s %s %.1f\n", p, $1, $3 }' "$data" |
      sort -k3,3nr -k2,2
  done
} > "$table.new"
mv "$table.new" "$table"
echo "test-costs: wrote $table"
