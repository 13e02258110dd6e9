#!/usr/bin/env bash
# A whole lingsite-batch run (stages 1 to 3, all three variants, an empty
# command sequence, no pacing) against the floor (bench/floor.cpp: every
# file copied with copy_file_range, every page read once and written three
# times) and against `cp -r`, side by side: each round runs the three one
# after the other, beginning with the next one each round, and the medians
# over the rounds are compared. For 1 KB
# and 640 KB pages, on tmpfs, and on disk both in the page cache and until
# the data is on disk (`sync` of that file system included).
#
#   bench/floor_vs_run.sh [BUILD_DIR [ROUNDS]]          (default: build 5)
#
# Environment: SMALL_PAGES (10000) and LARGE_PAGES (1000) pages of 1 KB and
# 640 KB; TMPFS_DIR (/dev/shm) and DISK_DIR (/var/tmp) where the sites and
# the outputs go (the large site needs about 3.5 GB in each); RUN_ARGS, more
# options for lingsite-batch (e.g. "--jobs 1"); PLACES ("tmpfs disk") and
# SIZES ("1024 655360") to measure only some of the rows; BASE_BUILD, the
# build directory of another lingsite-batch (e.g. main's) to time in the same
# rounds, on a row of its own.
#
# Before the rounds the floor checks that it writes what the run writes
# (floor --compare), the run is checked to finish with status 0, and
# BASE_BUILD's run to write the same tree.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
small=${SMALL_PAGES:-10000}
large=${LARGE_PAGES:-1000}
read -r -a run_args <<< "${RUN_ARGS:-}"
other=""
[ -n "${BASE_BUILD:-}" ] && other=$(cd "$BASE_BUILD" && pwd)

work=()
cleanup() { for w in "${work[@]}"; do rm -rf "$w"; done; }
trap cleanup EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds of wall-clock time that "$@" takes; with sync=1 until the data is
# on disk.
timed() {
  local start end
  sync -f "$dir"
  start=$(date +%s%N)
  "$@" > /dev/null
  [ "$sync" = 1 ] && sync -f "$dir"
  end=$(date +%s%N)
  echo "scale=6; ($end - $start) / 1000000000" | bc
}

floor_cmd() { "$build/floor" "$site" "$dir/out" --ext htm,html; }
run_cmd() { run_with "$build"; }
other_cmd() { run_with "$other"; }
run_with() {
  "$1/lingsite-batch" --ini "$dir/bench.ini" --source "$site" --dest "$dir/out" \
    --start "$site/start.htm" --seq "$dir/empty.seq" --variants tkm --ext htm,html --quiet \
    "${run_args[@]}"
}
cp_cmd() { cp -r "$site" "$dir/out"; }

# The site for one page size in one place, checked once.
make_site() {
  local pages=$1 size=$2
  site="$dir/site"
  rm -rf "$site" "$dir/out" "$dir/check"
  "$build/make_site" "$site" "$pages" 1 --size="$size" --ini="$dir/bench.ini" > /dev/null
  : > "$dir/empty.seq"
  run_cmd
  mv "$dir/out" "$dir/check"
  floor_cmd
  "$build/floor" --compare "$dir/out" "$dir/check" >&2
  rm -rf "$dir/out"
  if [ -n "$other" ]; then
    other_cmd
    diff -r "$dir/out" "$dir/check" > /dev/null || { echo "BASE_BUILD wrote other bytes" >&2; exit 1; }
    rm -rf "$dir/out"
  fi
  rm -rf "$dir/check"
}

# Prints one line of the table: the medians and their ratios; with
# BASE_BUILD a second line for that build, timed in the same rounds.
# Each round begins with the next of the commands, so that none is always
# the one that follows another's writing (the kernel may still be busy with
# it after the sync).
measure() {
  local label=$1 pages=$2 f=() r=() c=() b=() cmds=(floor run cp) round i cmd t
  [ -n "$other" ] && cmds=(floor run other cp)
  for round in $(seq 0 $((rounds - 1))); do
    for i in "${!cmds[@]}"; do
      cmd=${cmds[$(((round + i) % ${#cmds[@]}))]}
      rm -rf "$dir/out"
      t=$(timed "${cmd}_cmd")
      case $cmd in
        floor) f+=("$t") ;; run) r+=("$t") ;; other) b+=("$t") ;; cp) c+=("$t") ;;
      esac
    done
  done
  rm -rf "$dir/out"
  local fmed cmed
  fmed=$(printf '%s\n' "${f[@]}" | median)
  cmed=$(printf '%s\n' "${c[@]}" | median)
  row "$label" "$pages" "$fmed" "$(printf '%s\n' "${r[@]}" | median)" "$cmed"
  [ -z "$other" ] || row "  the same, BASE_BUILD" "$pages" "$fmed" \
    "$(printf '%s\n' "${b[@]}" | median)" "$cmed"
}

row() {
  local label=$1 pages=$2 fmed=$3 rmed=$4 cmed=$5
  printf '%-30s %9.3f %9.3f %9.3f %10.0f %10.0f %8.2fx %8.2fx\n' "$label" "$fmed" "$rmed" "$cmed" \
    "$(echo "$fmed * 1000000 / $pages" | bc -l)" "$(echo "$rmed * 1000000 / $pages" | bc -l)" \
    "$(echo "$rmed / $fmed" | bc -l)" "$(echo "$rmed / $cmed" | bc -l)"
}

echo "load: $(uptime)"
echo "lingsite-batch ${run_args[*]:-}; medians of $rounds rounds, wall-clock seconds"
printf '%-30s %9s %9s %9s %10s %10s %9s %9s\n' "" "floor" "run" "cp -r" "floor us/p" \
  "run us/p" "run/floor" "run/cp"
for place in ${PLACES:-tmpfs disk}; do
  if [ "$place" = tmpfs ]; then base=${TMPFS_DIR:-/dev/shm}; else base=${DISK_DIR:-/var/tmp}; fi
  dir=$(mktemp -d "$base/lingsite-floor-XXXXXX")
  work+=("$dir")
  for size in ${SIZES:-1024 655360}; do
    if [ "$size" = 1024 ]; then pages=$small; else pages=$large; fi
    make_site "$pages" "$size"
    kb=$((size / 1024))
    if [ "$place" = tmpfs ]; then
      sync=0 measure "$pages x $kb KB, tmpfs" "$pages"
    else
      sync=0 measure "$pages x $kb KB, disk, page cache" "$pages"
      sync=1 measure "$pages x $kb KB, disk, with sync" "$pages"
    fi
    rm -rf "$site"
  done
done
echo "load: $(uptime)"
