# The harness of the script checks (shares-check, kernel-shares-check, msi-check, deb-check,
# wine-programs-check, sign-check), sourced by each: a check is a list of named cases; each case
# runs in a subshell of its own with its output kept, a failing one is reported with the end of
# that output and the cases after it still run, and a summary line closes the check.
#
#   checks_begin SUITE             once, before the first case
#   check NAME FUNCTION [ARGS...]  runs FUNCTION ARGS as the case NAME
#   check_needs NAME OTHER...      before check NAME: the case is skipped, with the reason,
#                                  unless each OTHER case passed (a case that builds on
#                                  another's result)
#   checks_end                     the summary line "SUITE: N passed, N failed[, N skipped]",
#                                  the failed cases by name; returns 1 if any failed
#
# Inside a case, fail MESSAGE ends that case alone, and so does any command that fails (the
# case runs under set -e). A case's output is in $checks_logs/NAME.log; CHECKS_VERBOSE=1 shows
# it as it runs.
#
# CHECKS_ONLY=PATTERN runs the cases whose names match the shell pattern (for example
# CHECKS_ONLY='upgrade*' scripts/msi-check ...), the others reported as skipped; a case that
# needs a skipped one runs all the same, on what the folder holds.
# shellcheck shell=bash

checks_begin() {
  checks_suite="$1"
  checks_passed=0
  checks_failed=0
  checks_skipped=0
  checks_failed_names=()
  declare -gA checks_outcome=()
  checks_logs="$(mktemp -d "${TMPDIR:-/tmp}/$checks_suite-logs.XXXXXX")"
  checks_needed=()
}

# The case's own end with its reason; the harness prints it with the case's name.
fail() {
  echo "$checks_suite: $*" >&2
  exit 1
}

check_needs() {
  shift
  checks_needed=("$@")
}

check() {
  local name="$1"
  shift
  local log="$checks_logs/${name//\//_}.log" started=$SECONDS status=0 other
  local needed=("${checks_needed[@]}")
  checks_needed=()
  # shellcheck disable=SC2053
  if [ -n "${CHECKS_ONLY:-}" ] && [[ "$name" != $CHECKS_ONLY ]]; then
    checks_outcome[$name]=skipped
    checks_skipped=$((checks_skipped + 1))
    return 0
  fi
  if [ -z "${CHECKS_ONLY:-}" ]; then
    for other in "${needed[@]}"; do
      if [ "${checks_outcome[$other]:-}" != passed ]; then
        echo "$checks_suite: skipped $name: it builds on $other, which did not pass"
        checks_outcome[$name]=skipped
        checks_skipped=$((checks_skipped + 1))
        return 0
      fi
    done
  fi
  echo "$checks_suite: --- $name"
  # The case runs as a job of its own: in a list (`( … ) || status=$?`) bash would ignore set -e
  # inside it, and a failing step would not end the case.
  (set -euo pipefail; "$@") >"$log" 2>&1 &
  local job=$!
  if [ "${CHECKS_VERBOSE:-0}" = 1 ]; then tail -n +1 -f --pid="$job" "$log" & fi
  wait "$job" || status=$?
  if [ "${CHECKS_VERBOSE:-0}" = 1 ]; then wait; fi
  if [ "$status" -eq 0 ]; then
    checks_outcome[$name]=passed
    checks_passed=$((checks_passed + 1))
    echo "$checks_suite: ok $name ($((SECONDS - started)) s)"
  else
    checks_outcome[$name]=failed
    checks_failed=$((checks_failed + 1))
    checks_failed_names+=("$name")
    echo "$checks_suite: FAILED $name (status $status, $((SECONDS - started)) s); the end of its output:"
    tail -n 40 "$log" | sed 's/^/    /'
  fi
  return 0
}

checks_end() {
  local summary="$checks_passed passed, $checks_failed failed"
  [ "$checks_skipped" -eq 0 ] || summary+=", $checks_skipped skipped"
  echo "$checks_suite: $summary"
  if [ "$checks_failed" -gt 0 ]; then
    printf '%s: failed: %s\n' "$checks_suite" "${checks_failed_names[*]}"
    echo "$checks_suite: each case's whole output is in $checks_logs"
    return 1
  fi
  rm -rf "$checks_logs"
}
