#!/usr/bin/perl
# A fake interactive I/O helper for tests: started as
#     iowell <descriptor of its end of the socket pair> <mode>
# it reads the client's process id, answers with its port (FAKE_IOWELL_PORT,
# else 4321, in network byte order), then answers every control record the
# way a helper does.  Each record is logged as one line to FAKE_IOWELL_LOG:
#     start <mode>            after the handshake
#     task <id> <address>     the task record of a started task
#     op <code> <words...>    any other record
# The done record (6) is answered and ends the helper, as does end of file.
use strict;
use warnings;

my ($fd, $mode) = @ARGV;
open(my $s, "+<&=", $fd) or exit 2;
binmode($s);
my $logfile = $ENV{FAKE_IOWELL_LOG};
my $log;
if (defined $logfile) {
    open($log, ">>", $logfile) or exit 3;
    select((select($log), $| = 1)[0]);
}
sub logl { print $log "@_\n" if $log; }

sub readn {
    my ($n) = @_;
    my $buf = '';
    while (length($buf) < $n) {
        my $r = sysread($s, $buf, $n - length($buf), length($buf));
        exit 0 if !defined $r || $r == 0;
    }
    return $buf;
}
sub words { my ($n) = @_; return unpack("l$n", readn(4 * $n)); }
sub reply { syswrite($s, pack("l*", @_)); }

my ($pid) = words(1);
syswrite($s, pack("n", $ENV{FAKE_IOWELL_PORT} // 4321));
logl("start $mode");

my @stdin = ();
while (1) {
    my ($op, $second) = words(2);
    if ($op == 0) {
        my ($id, $addr) = words(2);
        logl("task $id $addr");
    } elsif ($op == 4) {
        my ($on, $count) = words(2);
        @stdin = $count > 0 ? words($count) : ();
        logl("op 4 $on $count @stdin");
        reply(5, 0);
    } elsif ($op == 8) {
        my ($on, $n) = words(2);
        my $text = $n > 0 ? readn($n) : '';
        $text =~ s/\0$//;
        logl("op 8 $on $text");
        reply(8, 0);
    } elsif ($op == 5) {
        my ($on) = words(1);
        logl("op 5 $on");
        reply(5, 4 * scalar(@stdin), @stdin);
    } elsif ($op == 2 || $op == 3) {
        logl("op $op");
        reply(3, 0);
    } elsif ($op == 6) {
        logl("op 6");
        reply(6, 0);
        exit 0;
    } elsif ($op == 7) {
        logl("op 7");
        reply(6, 0);
    } elsif ($op == 9) {
        logl("op 9 $second");
        reply(10, 0);
    } else {
        logl("op $op $second");
        reply(-1, 0);
    }
}
