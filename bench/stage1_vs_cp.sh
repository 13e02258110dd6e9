#!/usr/bin/env bash
# Stage 1 (the copy of the tree, no pacing) against cp -r of the same tree:
# 10,000 files in 200 folders. Prints the best of three times of each and
# their ratio. Needs only bash and perl (Essential on Debian).
#   bench/stage1_vs_cp.sh [path/to/lingsite-batch]
set -euo pipefail
batch=${1:-"$(dirname "$0")/../build/lingsite-batch"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

perl -e '
  srand(1);
  my $root = shift;
  mkdir $root or die;
  for my $d (0 .. 199) {
    my $folder = sprintf("%s/Dir%03d", $root, $d);
    mkdir $folder or die;
    for my $f (0 .. 49) {
      my $ext = $f % 5 ? "dat" : "htm";
      open(my $out, ">:raw", sprintf("%s/File%02d.%s", $folder, $f, $ext)) or die;
      print $out join("", map { chr(int(rand(256))) } 1 .. 200 + int(rand(15800)));
    }
  }
  open(my $s, ">", "$root/start.htm") or die;
  print $s "<html></html>";
' "$work/site"
: > "$work/seq.seq"

best_ns() {  # best of three wall-clock runs, in nanoseconds
  local best=0 start t
  for _ in 1 2 3; do
    rm -rf "$work/out"
    sync
    start=$(date +%s%N)
    "$@" >/dev/null
    t=$(( $(date +%s%N) - start ))
    if [ "$best" -eq 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

ours=$(best_ns "$batch" --ini "$work/none.ini" --source "$work/site" --dest "$work/out" \
  --start "$work/site/start.htm" --seq "$work/seq.seq" --variants none --quiet)
theirs=$(best_ns cp -r "$work/site" "$work/out")
perl -e 'printf("stage 1, 10000 files in 200 folders: lingsite-batch %.3f s, cp -r %.3f s, ratio %.2f\n",
                $ARGV[0] / 1e9, $ARGV[1] / 1e9, $ARGV[0] / $ARGV[1])' "$ours" "$theirs"
