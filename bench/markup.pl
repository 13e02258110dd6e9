#!/usr/bin/perl
# The variant pages of one page, done the way Perl does it best: fold a copy
# of the page to lower case with tr, find the rows with one case-sensitive
# alternation of the lower-cased sources in table order (leftmost, then the
# first alternative: the engine's rule; Perl compiles it to a trie) and
# print the text between matches and each variant's replacement straight to
# the three files.
#
#   markup.pl TABLE PAGE OUT_T OUT_K OUT_M
#
# TABLE, all fields hex: line 1 the code page's lower-case byte for each of
# the 256 bytes, line 2 the KOI8-R byte for each, then one row per line:
# source (lower case), translation, KOI8-R and Macintosh replacement,
# separated by single spaces. Prints the CPU seconds spent from reading the
# page to closing the outputs (the table and the pattern are prepared first).
use strict;
use warnings;
use Time::HiRes qw(clock_gettime CLOCK_PROCESS_CPUTIME_ID);

my ($table, $page, @outs) = @ARGV;
die "usage: markup.pl TABLE PAGE OUT_T OUT_K OUT_M\n" unless @outs == 3;

open my $tf, '<:raw', $table or die "$table: $!\n";
chomp(my $lower_hex = <$tf>);
chomp(my $koi_hex = <$tf>);
my @rows;
while (my $line = <$tf>) {
  chomp $line;
  push @rows, [map { pack 'H*', $_ } split / /, $line, -1];
}
close $tf;

sub tr_sub {
  my ($hex) = @_;
  my @to = unpack '(A2)*', $hex;
  my ($from, $into) = ('', '');
  for my $c (0 .. 255) {
    next if hex($to[$c]) == $c;
    $from .= sprintf '\\x%02X', $c;
    $into .= sprintf '\\x%02X', hex $to[$c];
  }
  return eval "sub { \$_[0] =~ tr/$from/$into/ }" || die $@;
}
my $fold = tr_sub($lower_hex);
my $to_koi = tr_sub($koi_hex);

# The first row of each source wins; sources longer than the window never match.
my (%trn, %koi, %mac, @alternatives);
for my $row (@rows) {
  my $src = $row->[0];
  next if $src eq '' || length($src) > 255 || exists $trn{$src};
  ($trn{$src}, $koi{$src}, $mac{$src}) = @$row[1 .. 3];
  push @alternatives, quotemeta $src;
}
my $pattern = join '|', @alternatives;
$pattern = qr/($pattern)/;

my $t0 = clock_gettime(CLOCK_PROCESS_CPUTIME_ID);
open my $in, '<:raw', $page or die "$page: $!\n";
my $text = do { local $/; <$in> };
close $in;
my $low = $text;
$fold->($low);
my $koi_text = $text;
$to_koi->($koi_text);

# pos() and $1 cost Perl less per match than @- and @+; printing each piece
# straight to its file is cheaper than gathering the variants first.
my @fh;
for my $v (0 .. 2) {
  open $fh[$v], '>:raw', $outs[$v] or die "$outs[$v]: $!\n";
}
my ($out_t, $out_k, $out_m) = @fh;
my $pos = 0;
while ($low =~ /$pattern/g) {
  my $src = $1;
  my $end = pos $low;
  my $start = $end - length $src;
  my $plain = substr $text, $pos, $start - $pos;
  print $out_t $plain, $trn{$src};
  print $out_k substr($koi_text, $pos, $start - $pos), $koi{$src};
  print $out_m $plain, $mac{$src};
  $pos = $end;
}
print $out_t substr $text, $pos;
print $out_k substr $koi_text, $pos;
print $out_m substr $text, $pos;
for my $v (0 .. 2) {
  close $fh[$v] or die "$outs[$v]: $!\n";
}
printf "%.6f\n", clock_gettime(CLOCK_PROCESS_CPUTIME_ID) - $t0;
