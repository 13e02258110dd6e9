#!/usr/bin/env bash
# A whole lingsite-batch run on one thread (--jobs 1) against the same run
# with --jobs N (default: one per processor), side by side: each round runs
# both one after the other, from an empty destination, and the medians of
# wall-clock and CPU (user + system) seconds over the rounds are compared.
# The site is make_site's generated one (pages of 5 KB to 5 MB); with N
# threads, stage 1 copies its files and stage 2 writes its pages on them.
#
#   bench/jobs_vs_one.sh [BUILD_DIR [PAGES [ROUNDS [N]]]]   (default: build 2000 5 nproc)
#
# Environment: WORK_DIR (/dev/shm) where the site and the output go; about 6
# times the site's size must be free there.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pages=${2:-2000}
rounds=${3:-5}
jobs=${4:-$(nproc)}
work=$(mktemp -d "${WORK_DIR:-/dev/shm}/lingsite-jobs-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/make_site" "$work/site" "$pages" > /dev/null
: > "$work/empty.seq"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# "wall cpu" seconds of one run with $1 workers.
timed() {
  rm -rf "$work/out"
  local out
  out=$( { TIMEFORMAT='%R %U %S'; time "$build/lingsite-batch" --ini "$work/none.ini" \
    --source "$work/site" --dest "$work/out" --start "$work/site/start.htm" \
    --seq "$work/empty.seq" --variants tkm --ext htm,html --quiet --jobs "$1" > /dev/null; } 2>&1 | tail -1)
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' <<< "$out"
}

# The same bytes either way, checked once.
timed 1 > /dev/null; mv "$work/out" "$work/one"
timed "$jobs" > /dev/null
diff -r "$work/one" "$work/out" > /dev/null || { echo "--jobs $jobs wrote other bytes" >&2; exit 1; }
rm -rf "$work/one"

w1=() c1=() wn=() cn=()
for _ in $(seq "$rounds"); do
  read -r w c < <(timed 1); w1+=("$w"); c1+=("$c")
  read -r w c < <(timed "$jobs"); wn+=("$w"); cn+=("$c")
done
rm -rf "$work/out"
m() { printf '%s\n' "$@" | median; }
W1=$(m "${w1[@]}") C1=$(m "${c1[@]}") WN=$(m "${wn[@]}") CN=$(m "${cn[@]}")
echo "load: $(uptime)"
echo "$pages generated pages, $(du -sh "$work/site" | cut -f1); medians of $rounds rounds, seconds"
printf '%-12s %9s %9s\n' "" wall cpu
printf '%-12s %9.3f %9.3f\n' "--jobs 1" "$W1" "$C1"
printf '%-12s %9.3f %9.3f\n' "--jobs $jobs" "$WN" "$CN"
printf '%-12s %8.2fx %8.2fx\n' "ratio" "$(echo "$WN / $W1" | bc -l)" "$(echo "$CN / $C1" | bc -l)"
