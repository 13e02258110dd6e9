#!/usr/bin/env bash
# A whole lingsite-batch run (stages 1 and 2, all three variants, no pacing)
# on a generated site against `cp -r` of the same tree, and the same run
# with web names (its link pass) against it, best of a few runs
# each: wall-clock and CPU (user + system) seconds, and wall-clock seconds
# until the data is on disk (`sync` included). Prints the ratios. Needs about
# 6 times the site's size free under $TMPDIR (a tmpfs such as /dev/shm
# leaves the disk out).
#
#   bench/site_vs_cp.sh [BUILD_DIR [PAGES [RUNS]]]     (default: build 2000 3)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pages=${2:-2000}
runs=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/lingsite-site-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/make_site" "$work/site" "$pages"
: > "$work/empty.seq"  # stage 3 then has nothing to run
cat "$work"/site/*/* > /dev/null  # both start from a warm page cache

min() { if [ -z "$1" ] || (( $(echo "$2 < $1" | bc -l) )); then echo "$2"; else echo "$1"; fi; }

# Runs "$@" $runs times, each from an empty destination and with nothing
# left to write back; prints the best wall-clock, CPU and to-disk seconds.
best_of() {
  local real= cpu= disk= out r u s
  for _ in $(seq "$runs"); do
    rm -rf "$work/out"
    sync
    out=$( { TIMEFORMAT='%R %U %S'; time "$@" > /dev/null; } 2>&1 | tail -1)
    read -r r u s <<< "$out"
    real=$(min "$real" "$r")
    cpu=$(min "$cpu" "$(echo "$u + $s" | bc -l)")
    rm -rf "$work/out"
    sync
    out=$( { TIMEFORMAT='%R'; time { "$@" > /dev/null; sync; }; } 2>&1 | tail -1)
    disk=$(min "$disk" "$out")
  done
  echo "$real $cpu $disk"
}

read -r cp_real cp_cpu cp_disk <<< "$(best_of cp -r "$work/site" "$work/out")"
run_args=(--ini "$work/none.ini" --source "$work/site" --dest "$work/out"
  --start "$work/site/start.htm" --seq "$work/empty.seq" --variants tkm --ext htm,html --quiet)
read -r ls_real ls_cpu ls_disk <<< "$(best_of "$build/lingsite-batch" "${run_args[@]}")"
read -r wn_real wn_cpu wn_disk <<< "$(best_of "$build/lingsite-batch" "${run_args[@]}" --web-names)"

ratio() { echo "$1 / $2" | bc -l; }
printf '%-28s %10s %10s %12s\n' "" "wall s" "CPU s" "to disk s"
printf '%-28s %10.2f %10.2f %12.2f\n' "cp -r" "$cp_real" "$cp_cpu" "$cp_disk"
printf '%-28s %10.2f %10.2f %12.2f\n' "lingsite-batch (stages 1-2)" "$ls_real" "$ls_cpu" "$ls_disk"
printf '%-28s %10.2f %10.2f %12.2f\n' "  with --web-names" "$wn_real" "$wn_cpu" "$wn_disk"
printf 'lingsite-batch / cp -r: %.2f (wall), %.2f (CPU), %.2f (to disk)\n' \
  "$(ratio "$ls_real" "$cp_real")" "$(ratio "$ls_cpu" "$cp_cpu")" "$(ratio "$ls_disk" "$cp_disk")"
printf 'web names (link pass) / without: %.2f (wall), %.2f (CPU), %.2f (to disk)\n' \
  "$(ratio "$wn_real" "$ls_real")" "$(ratio "$wn_cpu" "$ls_cpu")" "$(ratio "$wn_disk" "$ls_disk")"
