#pragma once

#include "services/ExifToolService.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

// A stand-in for exiftool that records each command's arguments (NUL-
// separated, one file per command) and answers with the canned stdout, stderr
// and status found beside it, run as a process of its own or kept running
// ("-stay_open True -@ -", answering each command as exiftool does: -echo3
// text, "{readyN}", -echo4 text with "${status}").
class FakeExifTool
{
public:
    explicit FakeExifTool(const QString &folder) : m_dir(folder)
    {
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_program = TestFiles::createFile(m_dir + "/exiftool", R"PL(#!/usr/bin/perl
use strict;
use warnings;
use File::Basename;
my $dir = dirname($0);
sub slurp { open(my $h, '<:raw', $_[0]) or return undef; local $/; my $c = <$h>; close $h; return $c; }
sub spit { open(my $h, '>:raw', $_[0]) or die; print $h $_[1]; close $h; }
sub command {
    my $n = (slurp("$dir/count") // 0) + 1;
    spit("$dir/count", "$n\n");
    spit("$dir/argv-$n", join('', map { "$_\0" } @_));
    print slurp("$dir/stdout") if -e "$dir/stdout";
    print STDERR slurp("$dir/stderr") if -e "$dir/stderr";
    my $status = slurp("$dir/status");
    return defined $status ? $status + 0 : 0;
}
binmode STDIN; binmode STDOUT; binmode STDERR;
$| = 1;
exit command(@ARGV) unless join(' ', @ARGV) eq '-stay_open True -@ -';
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
        my $status = command(@own);
        print "$echo3\n" if defined $echo3;
        print "{ready$id}\n";
        if (defined $echo4) { $echo4 =~ s/\$\{status\}/$status/g; print STDERR "$echo4\n"; }
    } elsif ($line eq '-stay_open') {
        exit 0;
    } else {
        push @args, $line;
    }
}
)PL");
        QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner);
    }

    void answer(const QByteArray &stdoutText, int status = 0, const QByteArray &stderrText = {}) const
    {
        TestFiles::createFile(m_dir + "/stdout", stdoutText);
        TestFiles::createFile(m_dir + "/status", QByteArray::number(status));
        QFile::remove(m_dir + "/stderr");
        if (!stderrText.isEmpty())
            TestFiles::createFile(m_dir + "/stderr", stderrText);
    }
    int runs() const { return TestFiles::readAll(m_dir + "/count").trimmed().toInt(); }
    QStringList arguments(int run) const
    {
        QByteArray bytes = TestFiles::readAll(m_dir + QStringLiteral("/argv-%1").arg(run));
        QStringList result;
        for (const QByteArray &part : bytes.split('\0'))
            result.append(QString::fromUtf8(part));
        if (!result.isEmpty())
            result.removeLast();
        return result;
    }
    ExifToolSearch search() const { return ExifToolSearch{{m_program}, {}}; }

private:
    QString m_dir;
    QString m_program;
};
