#!/usr/bin/env bash
# The script checks' harness (scripts/checks.sh): each case reported, a failure with its output
# and the rest still run, cases that build on a failed one skipped, one case run alone, and the
# summary and exit status.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
problems=0
expect() {  # expect DESCRIPTION PATTERN TEXT
  if ! grep -qE -- "$2" <<<"$3"; then
    echo "not as expected: $1 (no line matching '$2' in:)"
    sed 's/^/    /' <<<"$3"
    problems=$((problems + 1))
  fi
}
refuse() {  # refuse DESCRIPTION PATTERN TEXT
  if grep -qE -- "$2" <<<"$3"; then
    echo "not as expected: $1 (a line matches '$2')"
    problems=$((problems + 1))
  fi
}

# The sample check, a script of its own as every check is: its cases run from its top level.
sample="$(mktemp)"
trap 'rm -f "$sample"' EXIT
cat >"$sample" <<'SAMPLE'
set -euo pipefail
# shellcheck source=scripts/checks.sh
source "$1/scripts/checks.sh"
checks_begin sample
passes() { echo "all well"; }
fails_midway() {
  echo "first step done"
  false
  echo "never printed"
}
fails_with_reason() { fail "the file holds 'second', not 'third'"; }
builds_on() { echo "ran after its base"; }
check passes passes
check fails-midway fails_midway
check_needs after-failed fails-midway
check after-failed builds_on
check_needs after-passed passes
check after-passed builds_on
check fails-with-reason fails_with_reason
checks_end
SAMPLE
suite() { bash "$sample" "$root"; }

status=0
out="$(suite 2>&1)" || status=$?
expect "a failing check exits non-zero" "^status 1$" "status $status"
expect "a passing case is reported" "^sample: ok passes \([0-9]+ s\)$" "$out"
expect "a failing case is named with its status" "^sample: FAILED fails-midway \(status 1" "$out"
expect "its output is shown" "^    first step done$" "$out"
refuse "a case ends at its first failing command" "never printed" "$out"
expect "a case that builds on a failed one is skipped with the reason" \
  "^sample: skipped after-failed: it builds on fails-midway, which did not pass$" "$out"
expect "one that builds on a passed one runs" "^sample: ok after-passed" "$out"
expect "fail gives its reason" "^    sample: the file holds 'second', not 'third'$" "$out"
expect "the cases after a failure still run" "^sample: FAILED fails-with-reason" "$out"
expect "the summary line" "^sample: 2 passed, 2 failed, 1 skipped$" "$out"
expect "the failed cases by name" "^sample: failed: fails-midway fails-with-reason$" "$out"

status=0
out="$(CHECKS_ONLY='after-pass*' suite 2>&1)" || status=$?
expect "one case alone passes" "^status 0$" "status $status"
expect "only that case runs" "^sample: 1 passed, 0 failed, 4 skipped$" "$out"
refuse "the others do not run" "FAILED" "$out"

if [ "$problems" -gt 0 ]; then
  echo "checks_test: $problems problems"
  exit 1
fi
echo "checks_test: the harness reports as it should"
