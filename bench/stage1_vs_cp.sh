#!/usr/bin/env bash
# Stage 1 (the copy of the tree, no pacing) against cp -r of the same tree:
# 10,000 files in 200 folders. Every round runs each program once, in turn,
# so that the machine's other load falls on all of them alike; prints the
# median and the best of each and their ratios. With a second lingsite-batch
# (another revision, see bench/build_revision.sh) it runs that one side by
# side too and prints the ratio between the two. Needs only bash and perl
# (Essential on Debian).
#   bench/stage1_vs_cp.sh [path/to/lingsite-batch [baseline-lingsite-batch [ROUNDS]]]
set -euo pipefail
batch=${1:-"$(dirname "$0")/../build/lingsite-batch"}
baseline=${2:-}
rounds=${3:-5}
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

# One wall-clock run from an empty destination, in nanoseconds.
once_ns() {
  rm -rf "$work/out"
  sync
  local start
  start=$(date +%s%N)
  "$@" >/dev/null
  echo $(( $(date +%s%N) - start ))
}

run_batch() {
  "$1" --ini "$work/none.ini" --source "$work/site" --dest "$work/out" \
    --start "$work/site/start.htm" --seq "$work/seq.seq" --variants none --quiet
}

names=(lingsite-batch)
[ -n "$baseline" ] && names+=(baseline)
names+=("cp -r")
declare -A times
for _ in $(seq "$rounds"); do
  times[lingsite-batch]+="$(once_ns run_batch "$batch") "
  [ -n "$baseline" ] && times[baseline]+="$(once_ns run_batch "$baseline") "
  times["cp -r"]+="$(once_ns cp -r "$work/site" "$work/out") "
done

perl -e '
  my ($rounds, @pairs) = @ARGV;
  my (%median, %best, @order);
  while (my ($name, $list) = splice(@pairs, 0, 2)) {
    my @t = sort { $a <=> $b } split " ", $list;
    push @order, $name;
    $best{$name} = $t[0] / 1e9;
    $median{$name} = (@t % 2 ? $t[$#t / 2] : ($t[@t / 2 - 1] + $t[@t / 2]) / 2) / 1e9;
  }
  printf("stage 1, 10000 files in 200 folders, %d rounds; seconds, median (best):\n", $rounds);
  printf("  %-15s %.3f (%.3f)\n", $_, $median{$_}, $best{$_}) for @order;
  printf("ratio lingsite-batch / cp -r: %.2f (best %.2f)\n",
         $median{"lingsite-batch"} / $median{"cp -r"}, $best{"lingsite-batch"} / $best{"cp -r"});
  if (exists $median{baseline}) {
    printf("ratio baseline / cp -r: %.2f (best %.2f)\n",
           $median{baseline} / $median{"cp -r"}, $best{baseline} / $best{"cp -r"});
    printf("ratio lingsite-batch / baseline: %.3f (best %.3f)\n",
           $median{"lingsite-batch"} / $median{baseline}, $best{"lingsite-batch"} / $best{baseline});
  }
' "$rounds" lingsite-batch "${times[lingsite-batch]}" \
  ${baseline:+baseline "${times[baseline]}"} "cp -r" "${times["cp -r"]}"
