# Runs the independent steps of a script side by side. Sourced by ./test:
#
#   step NAME [--after OTHER]... COMMAND [ARGS...]
#       starts COMMAND (a program or a shell function) in the background, under
#       `set -e -o pipefail`, its output in $STEPLOGS/NAME.log; with --after,
#       once step OTHER has passed (and not at all if OTHER failed)
#   steps_wait
#       waits for every step started, says how each went and how long it took,
#       prints the whole log of each one that failed, and fails if any did
#
# A new step is one more `step` line.
STEPLOGS=${STEPLOGS:-build-logs}
STEP_NAMES=()
STEP_PIDS=()

step() {
  local name=$1 after=()
  shift
  while [ "${1:-}" = --after ]; do
    after+=("$2")
    shift 2
  done
  mkdir -p "$STEPLOGS"
  rm -f "$STEPLOGS/$name.rc" "$STEPLOGS/$name.time"
  (
    set +e
    for a in "${after[@]}"; do
      echo "waiting for step $a"
      while [ ! -f "$STEPLOGS/$a.rc" ]; do sleep 1; done
      [ "$(cat "$STEPLOGS/$a.rc")" = 0 ] || { echo "step $a failed: not run"; echo 1 >"$STEPLOGS/$name.rc"; exit 1; }
    done
    start=$SECONDS
    (set -eo pipefail; "$@")
    rc=$?
    echo "$((SECONDS - start))" >"$STEPLOGS/$name.time"
    echo $rc >"$STEPLOGS/$name.rc"
    exit $rc
  ) >"$STEPLOGS/$name.log" 2>&1 &
  STEP_PIDS+=($!)
  STEP_NAMES+=("$name")
  echo "step $name started${after:+ (after ${after[*]})} (log: $STEPLOGS/$name.log)"
}

steps_wait() {
  local i name failed=()
  for i in "${!STEP_PIDS[@]}"; do
    name=${STEP_NAMES[$i]}
    if wait "${STEP_PIDS[$i]}"; then
      echo "step $name passed in $(cat "$STEPLOGS/$name.time" 2>/dev/null || echo '?') s"
    else
      echo "step $name FAILED after $(cat "$STEPLOGS/$name.time" 2>/dev/null || echo 0) s"
      failed+=("$name")
    fi
  done
  STEP_NAMES=()
  STEP_PIDS=()
  for name in "${failed[@]}"; do
    echo "======== the log of step $name ($STEPLOGS/$name.log) ========"
    cat "$STEPLOGS/$name.log"
    echo "======== end of the log of step $name ========"
  done
  [ ${#failed[@]} -eq 0 ]
}
