#pragma once

// A stand-in for exiftool that records each command's arguments (NUL-
// separated, one file per command) and how it came (as a process of its own,
// or to the kept process through "-stay_open True -@ -"), and answers with the
// canned stdout, stderr and status found beside it; a process of its own
// takes them as its argument vector or from an argument file on stdin ("-@
// -", its lines read as exiftool reads them). A write
// ("-overwrite_original" first) answers with "writeout" when given, or with
// one file updated when "updates" exists. "hang" makes a command never end,
// "crash" makes it print the file's text to stderr and die by SIGKILL. The
// kept process answers like exiftool (-echo3 text, "{readyN}", -echo4 text
// with "${status}") and notes in "stopped" how it was asked to quit.
inline constexpr const char *fakeExifToolScript = R"PL(#!/usr/bin/perl
use strict;
use warnings;
use File::Basename;
my $dir = dirname($0);
sub slurp { open(my $h, '<:raw', $_[0]) or return undef; local $/; my $c = <$h>; close $h; return $c; }
sub spit { open(my $h, '>:raw', $_[0]) or die; print $h $_[1]; close $h; }
sub command {
    my ($how, @args) = @_;
    my $n = (slurp("$dir/count") // 0) + 1;
    spit("$dir/count", "$n\n");
    spit("$dir/argv-$n", join('', map { "$_\0" } @args));
    spit("$dir/how-$n", $how);
    sleep 600 if -e "$dir/hang";
    if (-e "$dir/crash") { print STDERR slurp("$dir/crash"); kill 'KILL', $$; }
    if (@args && $args[0] eq '-overwrite_original' && (-e "$dir/writeout" || -e "$dir/updates")) {
        print(-e "$dir/writeout" ? slurp("$dir/writeout") : "    1 image files updated\n");
    } elsif (-e "$dir/stdout") {
        print slurp("$dir/stdout");
    }
    print STDERR slurp("$dir/stderr") if -e "$dir/stderr";
    my $status = slurp("$dir/status");
    return defined $status ? $status + 0 : 0;
}
binmode STDIN; binmode STDOUT; binmode STDERR;
$| = 1;
if (join(' ', @ARGV) eq '-stay_open True -@ -') {
    my @args;
    while (defined(my $line = <STDIN>)) {
        chomp $line;
        if ($line =~ /^-execute(\d*)$/) {
            my ($id, $echo3, $echo4, @own) = ($1);
            while (@args) {
                my $arg = shift @args;
                if ($arg eq '-echo3') { $echo3 = shift @args; }
                elsif ($arg eq '-echo4') { $echo4 = shift @args; }
                else { push @own, $arg; }
            }
            my $status = command('kept', @own);
            print "$echo3\n" if defined $echo3;
            print "{ready$id}\n";
            if (defined $echo4) { $echo4 =~ s/\$\{status\}/$status/g; print STDERR "$echo4\n"; }
        } elsif ($line eq '-stay_open') {
            my $flag = <STDIN>;
            spit("$dir/stopped", $flag // '');
            exit 0;
        } else {
            push @args, $line;
        }
    }
    exit 0;
}
if (join(' ', @ARGV) eq '-@ -') {
    # An argument file on stdin, each line read as exiftool reads it.
    my @args;
    while (defined(my $arg = <STDIN>)) {
        if ($arg =~ /^#/) {
            next unless $arg =~ s/^#\[CSTR\]//;
            $arg =~ s/[\x0d\x0a]+$//s;
            $arg =~ s{\\(.)|(["\$\@]|\\$)}{'\\'.($2 || $1)}sge;
            my %esc = (a => "\a", b => "\b", f => "\f", n => "\n", r => "\r", t => "\t", '"' => '"', '\\' => '\\');
            $arg =~ s/\\(.)/$esc{$1}||'\\'.$1/egs;
        } else {
            $arg =~ s/^\s+//;
            $arg =~ s/[\x0d\x0a]+$//s;
            $arg =~ s/^(-[-:\w]+#?)\s*([-+<]?=) ?/$1$2/;
            next if $arg eq '';
        }
        push @args, $arg;
    }
    exit command('own', @args);
}
exit command('own', @ARGV);
)PL";
