#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into OUT/<target>/ from
seeds.txt and the golden vectors, plus a few hand-made text seeds."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
vectors = os.path.join(here, "..", "tests", "vectors")
out = sys.argv[1]


def section(fname, name):
    data, inside, found = bytearray(), False, False
    with open(os.path.join(vectors, fname)) as f:
        for line in f:
            for tok in line.split("#", 1)[0].split():
                if tok.startswith("["):
                    inside = tok == "[" + name + "]"
                    found = found or inside
                elif inside:
                    data.append(int(tok, 16))
    if not found:
        sys.exit("no vector %s in %s" % (name, fname))
    return bytes(data)


def piece(default_file, spec):
    """One part of a seed: "name" (a section of the line's vector file),
    "file:name" (of another file); a leading "@" frames it as one element,
    behind a length word that counts itself."""
    framed = spec.startswith("@")
    fname, _, name = spec.lstrip("@").rpartition(":")
    data = section(fname or default_file, name)
    return (len(data) + 4).to_bytes(4, "big") + data if framed else data


def _i32(v):
    return v.to_bytes(4, "little", signed=True)


def _text(t):
    return _i32(len(t) + 1) + t + b"\0"


# A whole restart transfer: directory, status block, xsend output, the
# fourteen numbers, the texts, no transfer files, no extension pairs, no
# host list, the start record and an external message.
RESTART_SEED = (b"\0" * 4096 + _i32(0) * 4 + _i32(3) + b"out" + _i32(0) * 14 + _text(b"night") +
                _text(b"mem>1") + _text(b"/work") + _text(b"") * 7 + _text(b"/home/u") + _text(b"") +
                _text(b"job") + _text(b"./run") + _i32(0) + _text(b"") + _text(b"") + _text(b"") +
                _i32(0) + _text(b"") + _i32(0) + _i32(77) + _text(b"exec1") + _text(b"ext"))

def _lcedit(pick, fname, ops):
    """A seed of fuzz_lcedit: the file pick, a golden configuration file,
    NUL, then (operation, object, key, value) edits."""
    with open(os.path.join(vectors, "liveconf", fname), "rb") as f:
        body = bytes([pick]) + f.read() + b"\0"
    for op, obj, key, value in ops:
        body += bytes([op, obj, key, len(value)]) + value
    return body


TEXT_SEEDS = {
    "fuzz_restart": [b"\x01" + RESTART_SEED],
    "fuzz_evlines": [b"#1024\n\"JOB_ACCEPT\" \"10.108\" 1700000000 12 4294967307 \"east\" 3 1 \"west\" 99\n"
                     b"\"JOB_START\" \"10.108\" 1 1234 4 5000 4321 1.0 1 \"exec1\"\n"
                     b"\"JOB_EXT_MSG\" \"10.108\" 2 1234 0 1 1001 0 0 0 \"ext\" \"u\" 0 -1\n"
                     b"\"JOB_NEW\" \"2.2\" 5 1 2 0 3 5 0 0 0 0 0 \"bob\" -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"
                     b" \"\" 1.00 22 \"q\" \"\" \"h\" \"/c\" \"\" \"\" \"\" \"\" \"/h\" \"jf\" 1 \"a\""
                     b" \"\" \"\" \"j\" \"cmd\" 1 \"x\" \"y\" 3 \"m\" \"p\"\n"
                     b"\"JOB_RUN_RUSAGE\" \"10.108\" 3\n"],
    # first byte: 0 one HTTP reply, 1 stream blocks split at \x01, 2 queue value parsers
    "fuzz_psqstream": [b"\x00HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
                       b"\x00HTTP/1.1 404 Not Found\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n",
                       b"\x01scroll_id=X\nrecord_number=1\n\"JOB_ACCEPT\" \"10.108\" 1700000000 12 4294967307"
                       b" \"east\" 3 1 \"west\" 99\n\x01record_number=0\n",
                       b"\x02SUSPEND[kill -STOP] RESUME[CHKPNT]", b"\x02MAX_RESERVE_TIME[5] BACKFILL",
                       b"\x02share[x]ALLOC_REUSE_DURATION[5 10]", b"\x02EXCLUDE(1 2) 3) 255 0",
                       b"\x02800 MHz", b"\x0235791393", b"\x021:30"],
    "fuzz_evfiles": [b"#100\n\"JOB_ATTR_SET\" \"10.108\" 5 12 0 1001 0\n\"JOB_MOVE\" \"10.108\" 6 1 12 0\n",
                     b"#TAV_JOBID_INDEX_FILE 10.108 2 5\n#100 3 10 30\n30 20 10\n#200 1 12 12\n12\n",
                     b"#12\n       \n\"JOB_MODIFY2\" \"10.108\" 7 \"12[1]\" 1\n\"JOB_STATUS\" \"2.0\" 8 12 4\n"],
    "fuzz_evwrite": [b"\"JOB_CLEAN\" \"10.1\" 5 7 0 2 1 5 1 10 20 2\n"
                     b"\"JOB_EXCEPTION\" \"10.108\" 5 12 4 8 9 -3 2\n"
                     b"\"GRP_CTRL\" \"10.108\" 5 1001 2 3 \"/proj/\"\"a\"\"\" \"alice\"\n"
                     b"\"GRP_STATUS\" \"10.108\" 5 \"/g\" 1 0\n"
                     b"\"LOG_SWITCH\" \"10.108\" 5 4242 \n"
                     b"\"JOB_ATTR_SET\" \"10.108\" 5 5 1 1001 6881 \n"
                     b"\"MIG_TIMEOUT\" \"10.108\" 5 77 4\n"
                     b"\"SPOKE_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 5 9 0 2 31 -1\n"
                     b"\"JOB_STAT_ACK\" \"3.0\" 5 15 4\n"
                     b"\"JOB_ACCEPTACK\" \"10.108\" 5 15 0 1 \"east\" 15 \"west\" 99\n"
                     b"\"GRP_ADD\" \"7.01\" 5 1 2 0 \"/g\" \"d\" \"u\" \"\" \"\" 1 2 \"gold\"\n"
                     b"\"GRP_MOD\" \"10.1\" 5 1 2 4 \"/g\" \"\" \"u\" \"\" \"\" 0 0 \"\" 1 1 7 \"bob\"\n"
                     b"\"JOB_FANOUT_INFO\" \"10.108\" 5 1234 0 0 1 2 3 5 \"hostA\" 1 1 0 2 1 2 0 3 1 3 \"k v\" 1 \"2\" \n"
                     b"\"JOB_START\" \"10.108\" 5 1234 4 5000 4321 1.3 2 \"hA\" \"2*hB\" \"pre\" \"post\" 8 \"ug\" 3"
                     b" \"\" 600 16 \"\" \"c1\" 42 \"c2\" 43 1 \"net1\" 2"
                     b" \"{c;1;[16.70;hA(0;/0/0/0:c:o:0;)]}\" 7 11 2 \"hA\" \"hC\" 21 22 23 5 -1 0"
                     b" 2 \"s1\" \"\" 1 \"k1\" \"v1\" 1 \"g1\"\n"
                     b"\"JOB_START\" \"9.13\" 5 1 4 5 6 1.0 1 \"h\" \"\" \"\" 0 \"\" 0 \"\" 5 0 \"\" \"\" 0"
                     b" \"\" 0 0 \"\" -1 0\n"
                     b"\"JOB_FINISH\" \"10.108\" 5 77 1001 16 2 1700000000 0 0 1700000010 \"alice\" \"normal\""
                     b" \"mem>1\" \"\" \"\" \"hostA\" \"/w\" \"\" \"o\" \"\" \"j.sh\" 1 \"hA\" 1 \"2*hA\" 64 2.3"
                     b" \"job\" \"./run\" 1.5 0.25 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \"\" \"proj\" 3 4 \"/bin/sh\""
                     b" \"\" 0 2048 4096 \"\" \"\" \"r1\" \"\" 0 \"\" 1 \"\" -1 \"\" \"\" \"app1\" \"\" -1 \"/g\""
                     b" \"\" 0 \"\" 0 \"\" \"\" 1 1062 \"whole project\" 1 hA 100 200 3 4 1 \"k\" \"v\" 0 0 50"
                     b" \"\" \"\" 0 \"\" 0 0 \"\" 0 0 \"\" 9 \"\" 0 \"\" 1.5 0.50 1.00 2.00 3.25 1 \"hA\" 0 1 1 10 2"
                     b" 0 1 \"hA\" 1 \"gpu0\" \"util=5\" 1 \"st\" 1 \"instanceIds\" \"\"\"a\"\" \"\"a\"\"\"\n"
                     b"\"TASK_FINISH\" \"7.0\" 5 77 1001 16 2 1 0 0 1 \"alice\" \"\" \"\" \"\" \"\" \"hostA\" \"/w\""
                     b" \"\" \"o\" \"\" \"j\" 0 1 \"hA\" 64 2.3 \"job\" \"./run\" 1.5 0.25 0 0 0 0 0 0 0 0 0 0 0"
                     b" 0 0 0 0 0 0 \"\" \"p\" 3 4 \"/bin/sh\" \"\" 0 1 2 \"\" \"\" \"r\" \"\" 0 \"\" 1 \"\" -1 \"\" \"\""
                     b" \"app1\" 5 6 \"task1\" 0 2\n"
                     b"\"JOB_START_ACCEPT\" \"10.108\" 5 12 4001 4000 2 \"east\" 4294967297 \"we\"\"st\" 9 17\n"
                     b"\"SPOKE_JOB_START_ACCEPT\" \"10.1\" 5 12 4001 4000 2 -7\n"
                     b"\"JOB_EXECUTE\" \"10.108\" 5 12 1001 4000 \"/w\" \"/h\" \"u\" 4001 2 \"\" 600 \"m\" 3 90"
                     b" \"e\" 7 \"w\" 8 \"/o\" 5 2 \"ssd\" \"\"\n"
                     b"\"JOB_EXECUTE\" \"6.0\" 5 1 2 3 \"/c\" \"/h\" \"u\" 4 5 \"i\" 600\n"
                     b"\"JOB_ACCEPT\" \"10.108\" 5 12 8589934593 \"east\" 3 5 \"w\" -4000\n"
                     b"\"JOB_NEW\" \"10.108\" 1 77 1001 67108864 2 1700000000 0 0 0 0 0 \"alice\""
                     b" 3600 -1 2097152 -1 0 -1 64 -1 1024 600 -1 \"hs\"   1.50 18 \"normal\" \"r\""
                     b" \"hostA\" \"/w\" \"\" \"in\" \"out\" \"\" \"/home/a\" \"j.77\" 1 \"hostB\""
                     b" \"done(1)\" \"\" \"say \"\"hi\"\"\" \"ab\" 1 \"s\" \"e\" 3 \"a@b\" \"PPP\""
                     b" 4242 4 \"\" \"/bin/sh\" \"\" \"ug\" \"\" 3989508 0 4242 \"\" \"\" \"\" 50"
                     b" \"r1\" \"/g\" \"s1\" 8 \"x\" \"URG\" 30 -1 \"lp\" 0 \"app1\" \"post\" -1 \"1 2\" 0 -1"
                     b" \"\" \"d\" 2 1062 \"PPPPP\" 1086 \"1 2 3 4 5 6 7 8 9 10 11 12 \" 10489984 1 \"far\""
                     b" \"src\" 4294967297 \"\" 0 \"\" \"/w\" \"\" \"\" \"\" 0 0 0 \"\" \"\" 2 \"h1\" 4 \"h2\" 8"
                     b" 1 1 \"dh\" \"/f\" \"abc\" 5000000000 1700000000 \"dg\" 1 \"ex\"\n"
                     b"\"JOB_MODIFY\" \"8.3\" 5 1 2 0 1 5 0 0 0 0 0 \"bob\" -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"
                     b" \"\" 1.00 22 \"q\" \"\" \"h\" \"/c\" \"\" \"\" \"\" \"\" \"/h\" \"jf\" 0"
                     b" \"\" \"\" \"j\" \"cmd\" 0 \"m\" \"p\"\n"
                     b"\"JOB_SIGNAL\" \"10.108\" 5 12 1001 2 \"KILL\" 3 \"alice\" \"e\" 4294967297 \"w\" 9"
                     b" 1 1 10 2 4 1 \"k\" \"v\"\n"
                     b"\"JOB_SIGACT\" \"10.108\" 5 12 5 4001 4 8 1 2 \"KILL\" 3 1 1 \"c1\" \"x\" 1 8589934593 1 7 3\n"
                     b"\"MIG\" \"10.108\" 5 12 2 \"e\" \"w\" 1001 3 \"alice\" 6 1 \"e\" 0 \"w\" 0 \"rq\"\n"
                     b"\"JOB_SWITCH2\" \"10.108\" 5 1001 12 \"night\" \"alice\" 1 1 10 2 \"e\" 0 \"w\" 0 -1 0\n"
                     b"\"JOB_MOVE\" \"10.108\" 5 1001 12 1 2 3 \"alice\" 1 1 \"c1\" \"x\" 1 8 1 7 3"
                     b" 0 1 \"c1\" \"x\" 1 77 1 1 4 1 0 9\n"
                     b"\"JOB_EXT_MSG\" \"10.108\" 5 12 3 1 1001 50 7 2 \"d\" \"alice\" 5 7 2\n"
                     b"\"JOB_OCCUPY_REQ\" \"10.108\" 5 12 1001 2 east 8589934593 2 h1 h2 west 5 0 3 \"alice\"\n"
                     b"\"QUEUE_CTRL\" \"2.1\" 5 3 \"night\"\n"
                     b"\"HUB_DIE\" \"10.108\" 5 \"m1\" 2 1 \"bye\" 17\n"
                     b"\"CPUPROFILE_STATUS\" \"10.108\" 5 \"sp\" 8\n"
                     b"\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 5 1 1 \"L1\" \"h1\" 0 \"root\" \"m\"\n"
                     b"\"EVENT_ADRSV_FINISH\" \"9.12\" 5 5 2 1001 \"r1\" \"n\" \"w\" \"a\" 60 1 \"h1\" 4\n"
                     b"\"ATTR_INFO\" \"10.108\" 5 \"ssd\" 3600 2 \"a\" \"d\" 2 \"h1\" \"h2\" \"b\" \"\" 0\n"
                     b"\"JOB_RESIZE\" \"10.108\" 5 12 3 5 1001 \"alice\" 1 10 20 2 \"a\" \"2*b\" 1 \"c\""
                     b" \"{c;1;[16.70;hA(0;/0/0/0:c:o:0;)]}\" 2 \"a\" \"b\" 0 1 1 2 3\n"
                     b"\"JOB_RESIZE_NOTIFY_START\" \"10.108\" 5 12 3 7 2 \"a\" \"b\" 1 9 1 \"c\"\n"
                     b"\"JOB_PROVISION_START\" \"10.108\" 5 12 3 \"p\" 128 1 1234 4 5000 4321 1.0 1 \"h\""
                     b" \"\" \"\" 0 \"\" 0 \"\" 5 0 \"\" \"\" 0 \"\" 0 0 \"\" -1 0 0 0 0 0 0 0 0 0 0 0 \"h9\"\n"
                     b"\"JOB_PROV_HOST\" \"10.108\" 5 12 3 1 2 \"a\" \"b\" 5 6 0\n"
                     b"\"JOB_FORCE\" \"10.108\" 5 12 1001 3 4 2 \"a\" \"b\" \"alice\" \"f\" 1 1 \"c1\" \"x\" 1 5 0\n"
                     b"\"JOB_CHUNK\" \"10.108\" 5 2 12 8589934605 2 \"a\" \"b\" 9 2 \"c\" \"d\"\n"
                     b"\"JOB_DATA_STAGE\" \"10.108\" 5 12 3 5 0 3 0 0 0 1 1 \"h1\" \"/d/f\" \"abc\" 4096 17\n"
                     b"\"JOB_FORWARD\" \"9.1\" 5 12 2 \"east\" \"a\" \"b\" 3 1 \"west\" 7 8 \"\"\n"
                     b"h1 3*h1 2*h2 0*h x*y\n"
                     b"\"JOB_STATUS\" \"10.108\" 5 12 64 0 0 1.5000 1700000100 1 1.500000 0.250000 2048" +
                     b" 0" * 16 + b" 0 0 3 2 h1 100 200 3 4 2 k v \"k 2\" \"v\"\"2\" h2 1 2 3 4 0 300 150"
                     b" \"east\" 7 \"west\" 4294967297 64 5 9 1 1 10 1 2 \"h1\" 2 \"gpu0\" \"5\" \"b\" \"6\" \"h3\" 0\n"
                     b"\"JOB_STATUS\" \"8.0\" 5 12 4 0 0 0.5 0 0 7 2 1 1 h 10 20 3 4 0\n"
                     b"\"SPOKE_JOB_STATUS\" \"10.108\" 5 12 64 0 0 4001 9 60 1 2 3 4 0 15 0 1 h1 3 4 100 200"
                     b" 1 2 3 4 5 6 7 8\n"
                     b"\"SPOKE_JOB_STATUS\" \"10.1\" 5 12 4 0 0 1 2 3 4 5 6 7 8 15 0 3 11 12 13 14 15 21\n"
                     b"\"SPOKE_UNREPORTED_STATUS\" \"10.108\" 5 12 4001 4002 4000 32 0 0 1.5 0.25" + b" 0" * 17 +
                     b" 1001 0 \"/w\" \"/home/a\" \"alice\" 3 1 15 7 0 100 200 3 4 1 1"
                     b" 4002 4001 4000 12 4000 0 1 h1 3 4 100 200 1 \"k\" \"v\" 300 150 \"\"\n"
                     b"\"SPOKE_ASYNC_JOB_STATUS_REQ\" \"10.108\" 5 12 0 0 0 64 0 0" + b" 0" * 19 +
                     b" 0 0 \"\" \"\" \"alice\" 0 0 0 0 0 0 0 0 0 1 1 3 4 7 1 9 0 1 h 1 2 3 4 300 0 1 \"/o\" \"i\""
                     b" 2 1700000050 9 -1 7\n"
                     b"\"JOB_MODIFY2\" \"10.108\" 5 \"12[3]\" 34209793 32768 2 1001 \"alice\" 1700000000 18 2 0 0"
                     b" 0 0 \"j\"\"1\" 3600 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"done(1)\" \"/home/a\" 1 \"in\"\"x\""
                     b" \"out\" 3 \"jf\" \"h1\" \"/w\" \"ppp\" 0 4 \"\" 0 \"r1\" 0 0 8 \"\" \"d\" 2 1062 \"pppp\""
                     b" 1086 \"3600 4294967296 -1 -1 -1 -1 -1 -1 -1 -1 -1 8 \" \"\" 0 \"\" 0 10489984 0 1 \"c1\" 2 1"
                     b" \"c1\" \"ctl\" 1 77 1 78 5 \"\" \"\" \"\" 1 2 3 \"tcp\" \"/hf\" 1 \"a\" 4"
                     b" 1 1 \"h\" \"/d\" \"x\" 4294967296 1700000000 \"dg\" 1 \"c2\" \"id\" 1 5 1 1 3 1 0 1 \"g1\"\n"
                     b"\"JOB_MODIFY2\" \"6.0\" 5 \"12\" 0 2883584 0 1001 \"alice\" 1700000000 18 1 0 0 0 0"
                     b" 3600 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \"/home/a\" \"f\" \"h\" \"/w\" 0 1 \"\" 0 \"/g\" \"gold\" \"lic\"\n"],
    "fuzz_conflines": [b"\x00# comment\nKEY=value\nA = \"quoted value\" \\\n  continued\n",
                       b"\x01Begin Queue\nQUEUE_NAME = normal\nEnd Queue\n"],
    "fuzz_gpuusage": [b"\x00gpu0#Total Execution Time: 5s!Energy Consumed: 12.5;gpu1#Energy Consumed: x",
                      b"\x010,1,2-", b"\x02-", b"\x03#!;;#Energy Consumed: 1e308!Energy"],
    "fuzz_jobids": [b"\x001234[1-10:2,15]%3", b"\x005[2-]", b"\x001234567890123456[1]", b"\x007[1-x]",
                    b"\x01dir[x]/job[1-10]", b"\x01job[1-]", b"\x02/* c */ 'q' Jan .. 1.5 \r\x80",
                    b"\x03cal1@user2", b"\x0412[3]tail"],
    # first byte: bits 0-3 make the first conditions true, bit 4 Shift-JIS
    "fuzz_confhandle": [b"\x05#define M A\nx\n#if M\nBegin Queue\nNAME = (a b) \\\n  c # x\nEnd Queue\n"
                        b"#elif B\n#if C\ny\n#endif\n#else\nz\\ w\n#endif\n",
                        b"\x10Begin Host\nNAME MAX USERS\nh1 1 (a b)\nh2 - \x95\\\nEnd\n#include \"/x\"\n"
                        b"Begin Bad\nbegin Other\nend Queue\n"],
    # first byte: bits 0-1 the file, bit 2 a row-naming callback, bits 3-7 inactive lines
    "fuzz_lcmodel": [b"\xf9# q\nBegin Queue\nQUEUE_NAME = q \\\n  x # c\n#if n\nUSERS = (a [b c])\n#endif\n"
                     b"FAIRSHARE = USER_SHARES[[a, 1]]\nEnd Queue\nstray\n",
                     b"\xfcBegin User\nUSER_NAME\tMAX_JOBS\na\t1 # c\nb (x\n- 2\nh1(2) 3 4\nEnd\n"
                     b"Begin Limit\nUSERS SLOTS\n- 1\nBegin User\n",
                     b"\x06Begin Host\nHOST_NAME MXJ\nh1 ()\n#if a\nh2 1\n#elif b\nh3 2\n#else\nh4 3\n#endif\nEnd Host\n"],
    "fuzz_lchist": [b'# history\n"10.1" 1700000000 "admin" 2 0 "alice" "MAX_JOBS=5" "say ""hi""" 1 2 '
                    b'2 "alice" 2 "MAX_JOBS=5" "tvq.users" 1 "eng" 0 "GROUP_MEMBER=a b" "tvq.users" ""\n'
                    b'"v" 5 "u" 2 0 "id" "k=v" "c" 1 0\n"v" 5 "u" 2 0 \\\n "id" "k" "c" 1 1 0 "a" 2 "k" "f" "r"\n'],
    "fuzz_webportal": [b"\x01tok\0alice\0-q\0normal\0-i\0in.txt\0-f\0in.txt > y\0a b\\\0run.sh",
                       b"Bearer x\0bob\0-f\0a<<b\0-is\0in.txt/x\0-hostfile\0\0",
                       b"3~done", b"{\"message\":\"Job <1> is submitted\"}",
                       # a token file whose first line is blank, the scheme word on the next
                       b"\nBearer x\0b{\"message\"\xba\"\xff\0b {\"<"],
    # edits: operation (0 update, 1 add, 2 remove, 3 create, 4 set, 5 delete, 6 check order,
    # 7 order, 8 references; bits 4-5 the section type or group kind), object, key, value
    "fuzz_lcedit": [_lcedit(0, "edit/users.in", [(1, 7, 0, b"frank"), (2, 7, 0, b"alice"), (0, 8, 0, b"eng"),
                                                 (2, 7, 2, b"[bob, 1]"), (0x23, 10, 0, b"x y"), (8, 7, 0, b""),
                                                 (5, 8, 0, b""), (0x17, 9, 0, b"eng ops"), (0, 0, 8, b""),
                                                 (4, 4, 8, b"3")]),
                    _lcedit(1, "edit/queues.in", [(0, 0, 3, b"a b c d e f g h"), (1, 0, 6, b"a5"),
                                                  (2, 0, 5, b"[alice, 1]"), (0, 1, 13, b"v"), (0, 0, 3, b""),
                                                  (0x13, 2, 7, b"5"), (8, 0, 0, b"alice")]),
                    _lcedit(0, "refs/users.in", [(8, 7, 0, b"eng"), (2, 8, 1, b"eng"), (7, 8, 0, b""),
                                                 (6, 7, 0, b"big")]),
                    _lcedit(2, "refs/hosts.in", [(0x17, 4, 0, b"rack2"), (0x16, 4, 0, b"rack2"),
                                                 (1, 4, 0, b"~hostD"), (8, 4, 0, b"")]),
                    _lcedit(2, "tvq.hosts", [(0, 0, 10, b"4"), (4, 3, 17, b"x86"), (0x23, 2, 11, b"fast")])],
    "fuzz_hostattr": [b"\x02all\nnode[1-4]\n rack-1.b2 \nnode[1-4]\nn[1,3]", b"\x01gpu=2\n fast.net \nsamecu\n2gpu\ngpu"],
    "fuzz_acl": [b'{"users": [{"name": "g", "userIndex": 0, "ancestors": [], "descendants": [1], "parents": [],'
                 b' "admins": [{"adminName": "x", "adminRight": 1}]}, {"name": "a", "userIndex": 1,'
                 b' "ancestors": [0], "descendants": [], "parents": ["g"], "admins": []}],'
                 b' "queues": [{"qname": "q", "qadmin": "b x"}], "clusterAdmins": {"nAdmin": 1, "tqAdmins": ["b"]}}'],
    "fuzz_cpuinfo": [b"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 45\n"
                     b"model name\t: x\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\n"
                     b"physical id\t: 1\ncore id\t\t: 3\n",
                     b"processor : 0\nvendor_id : AuthenticAMD\n", b"processor : 99999999\nphysical id : -1\n"],
    "fuzz_confgroups": [b"\x00A = (x y)\nRES_REQ=select[mem>1]\nHOSTS =\nEnd fuzz\n",
                        b"\x01host[001-150] ~node[1-2]rack[3,5] h* n[01:09]x",
                        b"\x02hg hostA hostB allremote all\nug root ~x staff/\nhg2 hg hg2\n",
                        b"\x03hg hostA hostB\nug all ~hg\nq hostA+2 ~hostA! ~ ~rack*\n",
                        b"\x04Begin Parameters\nHUB_SLEEP_TIME = 10\nJOB_ACCEPT_INTERVAL = 5m\nPREEMPT_FOR = busy MINI_JOB\n"
                        b"DB_SELECT_LOAD = 2 r15s ut mem\nHUB_REFRESH_TIME = 60 500\nJOB_SCHEDULING_INTERVAL = 5ms 9 x\n"
                        b"NO_PREEMPT_RUN_TIME = 30%\nACCT_ARCHIVE_TIME = 7:5:1\nHUB_QUERY_CPUS = 0,1;2\n"
                        b"EXIT_RATE_TYPE = JOBEXIT_NONTAV JOBEXIT x\nEnd Parameters\n",
                        b"\x04Begin Parameters\nENABLE_DEFAULT_KEP_SLA = a/b\nSLA_TIMER = 3\nEnd Parameters\n"
                        b"Begin Queue\nX = 1\nEnd Queue\nBegin PARAMETERS\nACCT_ARCHIVE_TIME = :3\nEnd PARAMETERS\n",
                        b"\x04Begin Parameters\nENABLE_EVENT_STREAM = y\nVELMOT_MAX_RUNTIME = 5\nVELMOT_MAX_RUNLIMIT = x\n"
                        b"PREEMPT_JOBTYPE = EXCLUSIVE foo\nCOMPUTE_UNIT_TYPES = rack! en@c\nQZ_RES_RATIO = 2 3/c1 1.5/c1\n"
                        b"NOQ_PLUGIN_SCHEDULE_ENHANCE = HIGH_QUEUE_PRIORITY x\nALLOW_EVENT_TYPE = \"JOB_NEW JOB_NEW x\"\n"
                        b"PREEXEC_EXCLUDE_EXIT_VALUES = 3 300\nXMEMBERS_UPDATE_INTERVAL = 0 m\n"
                        b"DEFAULT_RESREQ_ORDER = (  )\nPOWER_SUSPEND_CMD = \"\"\nSECURE_JOB_INFO_LEVEL = 2\n"
                        b"ENABLE_JOB_INFO_BY_ADMIN_ROLE = queue foo\nJLIST_RES_REQ_DISPLAY = \"full\nEnd Parameters\n",
                        b"\x04Begin Parameters\nESTIMATOR_SIM_START_INTERVAL = 20\nESTIMATOR_MAX_RUNTIME_PREDICTION = x\n"
                        b"RELAX_JOB_DISPATCH_ORDER = ALLOC_REUSE_DURATION[5 9] SHARE[user group]\n"
                        b"ALLOCATION_PLANNER = window[60] max_time[9]\nPLAN = delay[5] max_jobs[2]\n"
                        b"ESTIMATED_RUNTIME = 1:30\nAR_AVAILABLE_STATUS = \"ok\" 'busy'\nKILL_JOBS_OVER_RUNLIMIT = 60:0\n"
                        b"VAK_VALID_SMT = 1 2 2 4\nATTR_TTL = 5m\nATTR_CREATE_USERS = none u1\n"
                        b"ROUNDUP_DIGITS = mem[2] io[3]\nRESCHED_UPON_VAK_SETUP_ERROR = 7 3-5 1-2 ~25 ~20-30\n"
                        b"EVALUATE_JOB_DEPENDENCY_TIMEOUT = 500ms\nEnd Parameters\n"],
    # first byte: bit 0 the resource parser, bit 1 keep the typed case, bit 2 no header
    "fuzz_flexformat": [b"\x01mem:GB status:-8 memory:10:S lic* gpu_mode* delimiter='|'",
                        b"\x03HOST_NAME:8 licA:4:lic site:S m*m* mem:10:9x mem: mem:a-b",
                        b"\x00status:-10 mem:5:MB delimiter=\"," + b"\"" + b" mem:"],
    # first byte: 0 calendar (second byte: window), 1 time event, 2 clock word
    "fuzz_calendar": [b"\x00\x01yy(2021,2025,2):week(1):mon", b"\x00\x02fy:month(-1):day(-1) && !hol",
                      b"\x00\x00range(2024/1/1,2024/6/30):mon-fri || (2024/12/25, 22/1/1)",
                      b"\x00\x03!(2024:jan-mar,jun:1-15) || loop || hol@u(1,*,2)",
                      b"\x00\x00*,2020:quarter(2),quarter:day(1)", b"\x01\x00cal1@u:8,12-14:0,30%90m",
                      b"\x01\x00*:*%2h", b"\x02\x005:8:30"],
    # first byte: 0 reservation status line, 1 exec option, 2 time window, 3 disable texts
    "fuzz_rsvent": [b"\x0410.108\n3\nalice 7 \n onlyname\n system 12 \n ", b"\x0410.108\n-5\n",
                    b"\x0010.108 5000000000 8 r1 alice 8:00-17:00 1 501 hA 3 bob \"a \"\"b\"\"\" 1 1 1 0 2024 "
                    b"3 3 0 2024 0 \"host\" \"alice carol\" 1 queues \"q1\"",
                    b"\x007.0 1700000000 0 r2 dave - 0 0 eve 0", b"\x005.0 1 0 r3 frank - 0",
                    b"\x01pre [ shift = -15 ] , post [shift=5]=  /bin/x arg", b"\x021:8:00-2:6:00",
                    b"\x021700000000-1700003600", b"\x032024:3:5-2024:3:9,2024:3:10,5-7,2:30,2028:2:29",
                    b"\x0312:1-12:31,2023:12:31-2024:1:1,1:2:3:4"],
    # first byte: 0 shared file, 1 cluster file, 2 window list (bit 7: GPU
    # switches undecided)
    "fuzz_clusterconf": [b"\x00Begin Cluster\nCLUSTERNAME SERVERS\nc1 (hA hB)\nc1 x\nEnd Cluster\n"
                         b"Begin HostType\nTYPENAME\nLINUX\nEnd HostType\nBegin HostModel\n"
                         b"MODELNAME CPUFACTOR ARCHITECTURE\nm 2.0 (a b)\nEnd HostModel\n",
                         b"\x80Begin Resource\nRESOURCENAME TYPE INTERVAL INCREASING RELEASE CONSUMABLE DESCRIPTION\n"
                         b"lic Numeric 60 N Y N (a licence)\nngpus Numeric - Y - - -\nfs Boolean - - - - -\n"
                         b"End Resource\nBegin newindex\nNAME = x\nINTERVAL = 5\nINCREASING = y\n"
                         b"DESCRIPTION = d\nEnd newindex\n#include \"/nonexistent\"\n",
                         b"\x01Begin ClusterManager\nMANAGER = a\nEnd ClusterManager\nBegin Host\n"
                         b"HOSTNAME MODEL TYPE ut RESOURCES RUNWINDOW R SERVER\nhA PC LINUX 80 (fs verilog=5) (8-18 EST) 1 1\n"
                         b"h[1-3] PC LINUX - (load=2) - - -\nEnd Host\nBegin ResourceMap\nRESOURCENAME LOCATION\n"
                         b"verilog (5@[all ~hA] 3@[h1])\nload [hA]\nfs !\nEnd ResourceMap\n"
                         b"Begin Parameters\nEXINTERVAL = 5\nEnd Parameters\n",
                         b"\x025:8:00-1:6:00 EST 8-18 XYZ 0:23-7:1"],
    "fuzz_tavconf": [b"TAV_SERVERDIR=/opt/tav/etc\nTVQ_HUB_PORT=6881\n# x\nTAV_VUK_PORT = \"6879\"\n",
                     b"TAV_ENVDIR=/etc\r\nTAV_LOGDIR=\n=\n"],
    # first byte: 0 GPU, 1 network, 2 VAK, 3 stage, 4 strict and 5 loose job affinity
    "fuzz_reqtexts": [b"\x00num=2/task:mode=exclusive_process:mps=yes,shared,nocvd:j_exclusive=no",
                      b"\x00\"num=4:gmodel=K80-12G:gmem=16G:gtile=2:nvlink=yes:aff=no:gvendor=nvidia\"",
                      b"\x01type=sn_all:protocol=mpi(2),lapi( 07 ),x:mode=US:usage=dedicated:instance=2",
                      b"\x01mode=IP:usage=shared:protocol=mpi,",
                      b"\x02\"kuz=y:step_cgroup=n:core_isolation=2:cn_mem=1024:smt=4:alloc_flags=a b\"",
                      b"\x03storage=10,20:in=cp a b:out=cp c d",
                      b"\x04attribute(a !b #c ~d)",
                      b"\x04!samehost(123[4])",
                      b"\x05gpu gpu #ssd"],
    # first byte % 12: 0-3 requeue check in contexts 0-3, 4-7 requeue parse,
    # 8 file state lines, 9 folder run, 10 walk diagnostics (path type from
    # byte / 12), 11 path and tag names
    "fuzz_datastate": [b"\x02EXCLUDE(4 5) 6 all ~1 ~0", b"\x00all all 4 x", b"\x03all 0 99 ~5",
                       b"\x06EXCLUDE(1 2) all ~3 300", b"\x07 1 2",
                       b"\x08FILE_EXISTS \"/d/b\" 4 \"/d/b 1\" 101 regular file\nNO /d/s 3 s 1 directory\n",
                       b"\x14FILE_EXISTS /d/l 3 s 100 symbolic link\n",
                       b"\x090123456789abcdef0123456789abcdef  -\n4096\t/d\n1700000000\n", b"\x09FAIL\n",
                       b"\x0afind: '/d/x': Permission denied\nCannot access /d/y\ntail: x\n",
                       b"\x0b//a///b/*", b"\x0ba@b"],
    # first byte: 0 affinity allocation, 1 fan-out text, 2 GPU allocation message, 3 MPS text
    "fuzz_alloctext": [b"\x00{c;1;[16.70;hostA(0;/0/0/0:c:o:0;)(0;/0/1/0:c:o:0;)]}{}",
                       b"\x01 1234 0 0 1 2 3 5 \"hostA\" 1 1 0 2 1 2 0 1 1 14 \"JOB_GPU_VENDOR\" 1 \"2\" ",
                       b"\x02GPU_ALLOC=\"hostA{0[0:0,1][1:1,2]}hostB{1024[0:0]}\"GPU_MODELS=\"K80-12206{0[0,1]1[0]}\""
                       b"GPU_FACTORS=\"3.7{0[0,1]}\"GPU_SOCKETS=\"0{0[0,1]}1{0[0]}\"GPU_NVLINK=\"0[0#0110,1#1010]\"",
                       b"\x0312:3:45:6"],
    # first byte: bit 0 YAML (else JSON), bit 1 "-K job" after the file on the command line
    "fuzz_jobdesc": [b'\x00{"io": {"o": "out", "f": ["a > b", "c"]}, "notify": {"K": true}, "command": "sleep 1"}',
                     b'\x02{"properties": {"q": null}, "limit": {"c": 1.5}}',
                     b"\x01io:\n  o: out\n  f:\n    - a > b\nnotify:\n  K: ~\ncommand: sleep 1\n",
                     b"\x01resource:\n  m: [h1, h2]\n"],
    # first byte: bit 0 extensions allowed, bit 1 the command's own template
    "fuzz_jsdl": [b"\x01<?xml version=\"1.0\"?>\n<JobDefinition xmlns=\"http://schemas.ggf.org/jsdl/2005/11/jsdl\" "
                  b"xmlns:p=\"http://schemas.ggf.org/jsdl/2005/11/jsdl-posix\" xmlns:t=\"urn:tav:jsdl:extension:1.0\">"
                  b"<JobDescription><JobIdentification><JobName>j</JobName></JobIdentification>"
                  b"<Application><p:POSIXApplication><p:Executable>/bin/sleep</p:Executable>"
                  b"<p:Argument>1</p:Argument></p:POSIXApplication></Application>"
                  b"<Resources><TotalCPUCount><Exact>8</Exact></TotalCPUCount>"
                  b"<IndividualCPUCount><Exact>4</Exact></IndividualCPUCount>"
                  b"<IndividualPhysicalMemory><LowerBoundedRange>1048576</LowerBoundedRange>"
                  b"</IndividualPhysicalMemory></Resources>"
                  b"<DataStaging><FileName>f</FileName><Source><URI>u</URI></Source></DataStaging>"
                  b"</JobDescription><t:SchedulerParams><t:Queue>q</t:Queue></t:SchedulerParams>"
                  b"</JobDefinition>\n"],
    # first byte: the key (0 MAX_JOBS, 1 user-group USER_SHARES, 2 GROUP_MEMBER, 5 FAIRSHARE, 9 DISTRIBUTION);
    # second: the action, bit 7 scanning from a stream instead
    "fuzz_lcvalue": [b"\x00\x02 10", b"\x01\x02[user1, 10] [default, 1]", b"\x02\x00u1 ~u2 all u1@",
                     b"\x05\x02USER_SHARES[[others, 5] [u1, 1]]", b"\x09\x02[pool1, 40%] [pool2, 60%]",
                     b"\x04\x00host[1-4,7] h[1 - 2][3] 3.5/4.0", b"\x03\x03u1[full] u2[full, usershares]",
                     b"\x08\x80alpha beta\nUSER_SHARES[[g,1]] 1e3/-.5 #"],
    # first byte: the piece (0 tvq.users, 1 shares, 2 ENV_VARS, 3 AFFINITY, 4 thresholds, 5 admins);
    # second: the options word
    # first byte: the piece (0 tvq.hosts checked, 1 plain, 2 REMOVE_HUNG_JOBS_FOR, 3 PLAN, 4 command and cwd)
    "fuzz_confhosts": [b"\x00Begin Host\nHOST_NAME MXJ JL/U MIG EXIT_RATE DISPATCH_WINDOW AFFINITY r1m\n"
                       b"default 4 2 30 1.5 (8:00-18:00) Y 0.5/1\nhost[1-3] ! () () () () () ()\nx86 6 - - - - N -\n"
                       b"End Host\nBegin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg (hostA host1)\nEnd HostGroup\n"
                       b"Begin HostPartition\nHPART_NAME = p1\nHOSTS = all ~hostA\nUSER_SHARES = [default, 2]\n"
                       b"End HostPartition\n",
                       b"\x01Begin Host\nHOST_NAME MXJ\nnosuch 3\ndefault -\nEnd Host\n",
                       b"\x02runlimit,wait_time=3:host_unavail",
                       b"\x03delay[5] max_jobs[2] rsched_time[0]",
                       b"\x04 \"/bin/cmd a\" |C:\\x"],
    # first byte: the piece (0 tvq.queues scaled, 1 plain, 2 limits kept, 3 remote list, 4 member lists,
    # 5 watchdog and spool directory)
    "fuzz_confqueues": [b"\x00Begin Queue\nQUEUE_NAME = q1\nPRIORITY = 30\nNICE = 5\nCPULIMIT = 10 1:30/hostA\n"
                        b"RUNLIMIT = 60/x86\nMEMLIMIT = 1G 2G\nTASKLIMIT = 2 4 8\nHOSTS = all ~hostB\n"
                        b"USERS = all ~u1\nRUN_WINDOW = 8:00-18:00\nCHKPNT = /ck 5\nr1m = 0.5/2\n"
                        b"RESRSV_LIMIT = [mem=10,100] [swp=4]\nJOB_CONTROLS = SUSPEND[SIGTSTP]\nEnd Queue\n"
                        b"Begin Queue\nQUEUE_NAME = q2\nNQS_QUEUES = a@hostA\nSNDJOBS_TO = q@c2\nFWD_USERS = u2\n"
                        b"End Queue\n",
                        b"\x01Begin Queue\nQUEUE_NAME = default\nEnd Queue\nBegin queue\nEnd queue\n",
                        b"\x02Begin Queue\nQUEUE_NAME = q\nRES_REQ = select[mem>1]\nCPU_REQ = 2\nEnd Queue\n",
                        b"\x01Begin Queue\nQUEUE_NAME = fs\nPOLICIES = FAIRSHARE preemptive x\n"
                        b"FAIRSHARE = USER_SHARES[[u1, 3] [default, 1]]\nUSER_SHARES = [u2, 1]\n"
                        b"APS_PRIORITY = WEIGHT[[FS, 2] [RSRC, 10]] LIMIT[[RSRC, 1000]] GRACE_PERIOD[[RSRC, 10m]]\n"
                        b"QUEUE_GROUP = fs q2\nFAIRSHARE_QUEUES = q3\nDISPATCH_ORDER = user\nSLOT_POOL = p1\n"
                        b"MAX_SLOTS_IN_POOL = 8\nUSE_PRIORITY_IN_POOL = y\nRUN_TIME_FACTOR = 0.5\n"
                        b"FWD_JOB_FACTOR = 2\nFAIRSHARE_ADJUSTMENT_FACTOR = 0.3\nHIST_HOURS = 5\n"
                        b"GPU_RUN_TIME_FACTOR = x\nENABLE_GPU_HIST_RUN_TIME = n\nRUN_TIME_DECAY = yes\nEnd Queue\n"
                        b"Begin Queue\nQUEUE_NAME = q2\nSLOT_SHARE = 50\nAPS_PRIORITY = WEIGHT[[WORK, 1 ]] x\n"
                        b"End Queue\n",
                        b"\x01Begin Queue\nQUEUE_NAME = a\nAPS_PRIORITY = WEIGHT [ [WORK,1e-9] [JPRIORITY, 1]] "
                        b"LIMIT[[WORK, 5] [WORK, 6]] GRACE_PERIOD[[WORK, 596523]\nEnd Queue\n",
                        b"\x33q1@c2+2 c2 allclusters q1@c2",
                        b"\x04hostA+2 hostB! others+1 none ~u1",
                        b"\x05script[/bin/x] init[30] period[60]",
                        b"\x02Begin Queue\nQUEUE_NAME = mid\nPRIORITY = 20\nMAX_JOB_PREEMPT = 3\n"
                        b"PREEMPTION = PREEMPTABLE[high high+2] PREEMPTIVE [low+2 mid low+x]\n"
                        b"NO_PREEMPT_INTERVAL = 0\nMAX_TOTAL_TIME_PREEMPT = x\nPREEMPT_DELAY = 5\nEnd Queue\n"
                        b"Begin Queue\nQUEUE_NAME = low\nPRIORITY = 10\nPREEMPTION = XPREEMPTIVE[mid PREEMPTABLE[\n"
                        b"End Queue\nBegin Queue\nQUEUE_NAME = high\nPRIORITY = 30\nPREEMPTION = PREEMPTIVE[]\n"
                        b"End Queue\n",
                        b"\x02Begin Queue\nQUEUE_NAME = fwd\nHOSTS = none\nSNDJOBS_TO = q@c2 c2+1 allclusters\n"
                        b"RCVJOBS_FROM = c2 q@c1\nMAX_RSCHED_TIME = INFINIT 10\nABS_CLUSTER_PREFERENCE = y\n"
                        b"FWD_USERS = u1\nNOQ_FORWARD_DELAY = -5\nEnd Queue\n",
                        b"\x00Begin Queue\nQUEUE_NAME = d\nTASKLIMIT = 2 4 16\nJOB_SIZE_LIST = 4 2 8 2\n"
                        b"CHUNK_JOB_SIZE = 2\nCHUNK_MAX_WAIT_TIME = 0\nSJOB_LIMIT = 3\nBACKFILL = y\nRUNLIMIT = 60\n"
                        b"INTERRUPTIBLE_BACKFILL = 5\nDISPATCH_BY_QUEUE = y\nJOB_ORDER_BY_MEM = Y\n"
                        b"SLA_GUARANTEES_IGNORE = n\nMAX_PROTOCOL_INSTANCES = 4\nHOSTLIMIT_PER_JOB = 2 3\n"
                        b"RELAX_JOB_DISPATCH_ORDER = ALLOC_REUSE_DURATION[0 5] SHARE[user group]\n"
                        b"PEND_TIME_LIMIT = 1:30\nELIGIBLE_PEND_TIME_LIMIT = 10\nEnd Queue\n",
                        # the peripheral keywords, with every switch on (42: piece 0, switches 7)
                        b"\x2aBegin Queue\nQUEUE_NAME = p1\nPARTITION_TYPE = online\nLEND_HOSTS = y\n"
                        b"BORROW_HOSTS = maybe\nMAX_CPU_LEND = 4\nHOST_REALLOCATION_WAIT_TIME = 30\n"
                        b"JOB_SCHEDULING_INTERVAL = 500ms\nHRM_TASK_STOP_GRACE_PERIOD = 2\nMIN_TROV = 3\n"
                        b"MAX_TROV = 2\nSERVICE_INSTANCE_PREEMPTION = RECENT\n"
                        b"NETWORK_REQ = protocol=mpi(2):mode=US\nGPU_REQ = num=2:gmodel=K80:mode=shared\n"
                        b"VAK_REQ = kuz=y:smt=2\nCPU_FREQUENCY = 2.5GHz\n"
                        b"EXTENDABLE_RUNLIMIT = base[60] increment[30] grace[5] requeue[y]\n"
                        b"ZQ_IGNORE_MACHINE_TTL = Y\nZQ_HOST_DEFRAG_TIMEOUT = 10\n"
                        b"ZQ_HOST_DEFRAG_MIN_PENDING_TIME = 5\nZQ_HOST_DEFRAG_MIN_MEMSIZE = 64\n"
                        b"ZQ_HOST_DEFRAG_ORDER_BY = freemem\nDATA_TRANSFER = y\nRC_HOSTS = none\n"
                        b"RC_ACCOUNT = a1\nRC_DEMAND_POLICY = THRESHOLD[[2,10]]\nPLAN = delay[5] max_jobs[2]\n"
                        b"CONTAINER = docker[image(x)]\nEXEC_DRIVER = context[user(u)]\n"
                        b"DOCKER_IMAGE_AFFINITY = y\nEnd Queue\n"
                        b"Begin Queue\nQUEUE_NAME = p2\nEXTENDABLE_RUNLIMIT = BASE[[60]] ]x[\n"
                        b"JOB_SCHEDULING_INTERVAL = 3000000\nSERVICE_INSTANCE_PREEMPTION = RECENT\n"
                        b"PLAN = rsched_time[x]\nZQ_HOST_DEFRAG_ORDER_BY = vmsize freemem\nEnd Queue\n",
                        # the same keywords with every switch off and no checks
                        b"\x01Begin Queue\nQUEUE_NAME = p3\nGPU_REQ = num=2\nNETWORK_REQ = mode=XX\n"
                        b"VAK_REQ = kuz=maybe\nCPU_FREQUENCY = 1GHz\nZQ_HOST_DEFRAG_TIMEOUT = 10\n"
                        b"EXTENDABLE_RUNLIMIT = [60]\nEnd Queue\n"],
    "fuzz_confusers": [b"\x00\x0bBegin UserGroup\nGROUP_NAME GROUP_MEMBER USER_SHARES GROUP_ADMIN\n"
                       b"g1 (root daemon) ([root,2] [daemon,1]) (root[full, usershares])\ng2 (g1 ~root) - -\n"
                       b"End UserGroup\nBegin User\nUSER_NAME MAX_JOBS JL/P PRIORITY\ng1@ 4 0.5 1\nroot 2 - -\n"
                       b"End User\nBegin UserMap\nLOCAL REMOTE DIRECTION\nroot root@c1 export\nEnd UserMap\n",
                       b"\x01\x02[grpA@, 2] [root, 7] [others, 1] [default, 3]",
                       b"\x01\x21[userA,10][userB 5]",
                       b"\x02\x00\"A='1', B='x y',TVQ_JOBID='2'\"",
                       b"\x03\x00CPU_LIST=\"0-3, 8\" Y",
                       b"\x04\x002.5/4 1 - 70/90 x 1/2 3 10/20 3e12 - 5",
                       b"\x05\x03root[full,usershares] ug [x] all daemon[ ]"],
}



def _be32(v):
    return (v & 0xffffffff).to_bytes(4, "big")


def _xstr(t):
    """An XDR string as the codecs write it: the length, the bytes, padding."""
    return _be32(len(t)) + t + b"\0" * (-len(t) % 4)


def _hdr(op, ref, length, reserved0=0):
    """A message header of version 34 in its 16-byte wire form."""
    return ((op & 0xffff) << 16 | ref).to_bytes(4, "big") + bytes([34, 0]) + \
        (reserved0 & 0xffff).to_bytes(2, "big") + _be32(length) + _be32(0x40000000)


def _sla_classes():
    """A service class reply of a version-34 peer: one guarantee class with
    one goal, no control entries, no pools."""
    body = _be32(1) + _xstr(b"gold") + _be32(0x3f800000) + _xstr(b"s2") + _xstr(b"s3") + _xstr(b"s4")
    body += b"".join(_be32(i) for i in range(1, 9)) + _be32(1) + _be32(0x40000000)
    body += _be32(1) + _be32(3) + _xstr(b"goal") + _be32(2) + _be32(3) + _be32(4)
    body += b"".join(_be32(i) for i in range(9, 15)) + _xstr(b"later") + _be32(24)
    return body + _be32(0) + _be32(0)


EVENT_LINES = TEXT_SEEDS["fuzz_evlines"][0]

TEXT_SEEDS.update({
    # first byte: version 34 (0x21), second: option bits
    "fuzz_sla": [b"\x21\x00" + _sla_classes(), b"\x21\x00" + _be32(0), b"\x10\x00" + _sla_classes()],
    # first byte: bit 0 keeps the deletion lists
    "fuzz_taskfile": [b"\x00# the cluster's tasks\nBegin RemoteTasks\n\"cc/type==any\"\n+ make\n"
                      b"+ \"ld/mem>100 && swp>10\"\nEnd RemoteTasks\nbegin localtasks\nvi\nend LOCALTASKS\n",
                      b"\x01Begin RemoteTasks\n- cc\n-ld\nEnd RemoteTasks\nBegin LocalTasks\n+ emacs\n- vi\n"
                      b"End LocalTasks\n",
                      b"\x01Begin RemoteTasks\nmake\nEnd LocalTasks\n"],
    # first byte: bits 0-1 the file (hosts, DNS cache, registered hosts, older resolver),
    # bit 2 the hosts cache off, bit 3 a domain to strip
    "fuzz_hostfiles": [b"\x00# cluster hosts\n10.0.0.7  node[1-3]\tnodeX   # a rack\nnot-an-address node9\n"
                       b"10.0.0.8\n10.0.0.20 Alias.dom1 other\n10.0.0.21 other\nfe80::1 v6host\n",
                       b"\x0c10.0.0.1 hostA.dom1.example hostA\n10.0.0.2 n[01-03,7] n[a-c]\n",
                       b"\x0110.0.0.3\tweb1\tweb1a web1b\n10.0.0.4\tweb2\n",
                       b"\x02hostA 10.0.0.9 sid1\n# note\n\nlonely\nhostB 10.0.0.9\nhostC 10.0.0.10 sid3\n",
                       b"\x0310.0.0.7 node[1-3] a b\n10.0.0.7 node1 c\n10.0.0.8 x",
                       b"\x0710.0.0.7 node[1-3] a b\n"],
    # first byte: bit 0 the road (start-up, the load daemon's text); then tav.conf, NUL, kep.conf,
    # NUL, NAME=VALUE...
    "fuzz_startup": [b"\x00TAV_ENABLE_KEP=N\nTAV_CONFDIR=/nonexistent\nTAV_SERVERDIR=/nonexistent\n"
                     b"TAV_MASTER_LIST=\"hostA hostB\"\n"
                     b"TVQ_SHAREDIR=/nonexistent\nKEP_PREFERRED_IP_MASK=\"10.0.0.0/8 192.168.1.0/24\"\n"
                     b"TAV_HOST_CACHE_PTTL=5\nTAV_STRIP_DOMAIN=.a.b:c\nTAV_UNIT_FOR_LIMITS=GB\n"
                     b"TAV_HPC_EXTENSIONS=\"SHORT_PIDLIST NO_HOST_RUSAGE\"\nTAV_ENABLE_SUPPORT_IPV6=y\n"
                     b"\0\0TAV_STRIP_DOMAIN=x.y\0TAV_HOST_NET_FILTER=1.2.3.4/16\0TAV_SHIFT_JIS_INPUT=y",
                     b"\x00TAV_ENABLE_KEP=y\nTAV_CONFDIR=/nonexistent\nTAV_SERVERDIR=/x\n\0KEP_CONFDIR=/nonexistent\n"
                     b"KEP_SERVERDIR=/x\nKEP_MASTER_LIST=\"a b\"\nKEP_HOST_CACHE_NTTL=7\nKEP_STRIP_DOMAIN=.c\n"
                     b"TAV_CONFDIR=/ignored\n\0TAV_ENV_OVERRIDE=N",
                     b"\x01TAV_CONFDIR=/x\nTAV_ENABLE_KEP=N\nbad line\nTVQ_HUB_PORT = 6881\nA=\"quoted\" \\\n x\n"],
    # first byte: the road (0 script and words, 1 pack file, 2 modification words, 3 restart words)
    "fuzz_jsendreq": [b"\x00#!/bin/sh\n#JSEND -q night\n#JSEND -J \"x y\" -n 4\n"
                      b"#JSEND -R \"select[mem>1] rusage[mem=10] span[hosts=1] affinity[core(2):cpubind=core]\"\n"
                      b"sleep 10\n\0-m\0hostA host[1-3]\0-env\0all,~HOME,A=b\0-jobaff\0attribute(a !b)",
                      b"\x00#JSEND -W 10:00 -c 5 -M 2G -o out.%J -e err -B -N -u a@b\necho hi\n\0-n\0" b"2,4\0"
                      b"-R\0{select[x]} || {span[ptile=2]}\0-gpu\0num=2:mode=shared\0-network\0type=sn_all",
                      b"\x01-q a -m \"h1 h2\" sleep 1\n-n 2,4 -R \"span[ptile=2]\" -env \"none, X=1\" true\n# c\n"
                      b"-J \"unterminated\n-a \"x(y)\" -stage storage=5 -data /d/f cmd\n",
                      b"\x02\0-q\0b\0-Mn\0-R\0rusage[mem=1]\0-m\0h1 h2+1\0-Wn",
                      b"\x03\0-m\0h1\0-G\0g\0-E\0pre\0-W\0" b"10"],
    # first byte: the reader (0 -hostfile, 1 option file, 2 -env, 3 .tavhosts, 4 master-name cache,
    # 5 option modify file, 6 environment modify file, 7/8 the child's answer without/with xsend
    # output, 9 the memory figures of -R)
    "fuzz_subfiles": [b"\x00# hosts\nhostA 2\nhostA 3\nhostB\nhostC x\n",
                      b"\x01#JSEND -q night -J \"a b\"\n#JSEND -n 4 # c\n#JSEND -R \"span[hosts=1]\"\\n tail\n",
                      b"\x02all,~HOME,A=b,'X=1,2'", b"\x02none", b"\x02PATH,B=c",
                      b"\x03+ +\nhostA alice send\nhostB bob recv\nhostC \"c d\"\n",
                      b"\x041000000:master1:cluster1",
                      b"\x05TVQ_SUB_QUEUE=\"night\"\nTVQ_SUB_JOB_NAME=\"j1\"\nTVQ_SUB_RES_REQ=\"select[mem>1]\"\n"
                      b"TVQ_SUB_HOSTS=\"h1 h2\"\nTVQ_SUB_OTHER_FILES=2\nTVQ_SUB_OTHER_FILES_0=\"a > b\"\n"
                      b"TVQ_SUB_COMMAND=\"sleep\\n1\"\n",
                      b"\x06A=1\nTVQ_JOBAFF_REQ=\"same[host]\"\nB\n",
                      b"\x07" + _be32(0) * 4 + _be32(5) + b"/tmp\0\0\0\0" + _be32(0) * 4 + _be32(4) + b"a b\0",
                      b"\x08" + _be32(0) * 4 + _be32(2) + b"/\0\0\0" + _be32(0) * 4 + _be32(3) + b"out" +
                      _be32(0) * 4 + _be32(0),
                      b"\x09select[mem>1] rusage[mem=100:swp=20] span[hosts=1]",
                      b"\x092*{rusage[mem=(10 20)]} + {select[x] rusage[swap=5||mem=1]}"],
    # first byte: the reader (0 geometry, 1 rank file, 2 launcher lines, 3 CPU list, 4 local task
    # index, 5 GPU lists); second: the count
    "fuzz_parallel": [b"\x00\x00{(0,1)(2,3,4)}", b"\x00\x00{ ( 1 , 0 ) ( 3,2 ) }",
                      b"\x01\x02hostA\nhostB x\nhostA\n# c\nhostB extra\n",
                      b"\x02\x00djob_setenv A=1\n\t djob_unsetenv \tB tail\nexport FOO=bar\n",
                      b"\x03\x04 0, 1;2\t3", b"\x04\x03hostA 2 hostB 3\0{(0,1)(2,3,4)}\0hostB.dom",
                      b"\x05\x00[0:1,2][1:3]", b"\x05\x01[0:0,1][1:2,3]"],
    # first two bytes: the sequence number waited for; then what the server sends
    "fuzz_rexreply": [_be32(9)[2:] + _hdr(11, 5, 4) + b"abc\0" + _hdr(0, 2, 8) + _be32(5) + _be32(4321) +
                      _hdr(0, 9, 0),
                      _be32(9)[2:] + _hdr(11, 5, 0, 0xffff) + _hdr(0, 3, 0) + _hdr(1, 9, 0),
                      _be32(7)[2:] + _hdr(0, 1, 152 + 8) + section("rusage.hex", "rusage_mixed") + _be32(0) * 2 +
                      _hdr(0, 7, 0)],
    # first byte: bits 0-1 the reader (energy, I/O, server list), bit 2 the job asked about
    "fuzz_analytics": [b"\x00{\"respEnergy\":{\"jobs\":[{\"job_id\":\"1234[2]\",\"total_energy\":12.5},{\"job_id\":\"9\"}]}}",
                       b"\x05{\"respIO\":{\"jobs\":[{\"job_id\":\"1234[2]\",\"kirn\":[{\"storage_pool\":\"p1\","
                       b"\"total_read_bytes\":5,\"last_read_iops\":2},{}]},{\"job_id\":\"8\",\"kirn\":[]}]}}",
                       b"\x02host1:8080 https://h2:443/path bad h3:x " + b"h" * 1100 + b":1"],
    # first byte: the buffer size and raw copies; then the start and the length of the range
    "fuzz_evrange": [b"\x00\x00\x00" + EVENT_LINES, b"\x05\x06\x40" + EVENT_LINES,
                     b"\x02\x00\x00\0\0\0\0" + EVENT_LINES],
    # first byte: the call (0/1 live reconfiguration, 2/3 reservations, 4 policies, 5 add, 6 remove);
    # second: the answer code (index into the codes the calls act on); then the answer body
    "fuzz_hubreply": [b"\x00\x09" + _xstr(b"User <u1> is not defined; User <u2> is not defined;x;y;z"),
                      b"\x01\x0a" + _xstr(b"a;b;a"), b"\x00\x0b" + _xstr(b"note one; note two"),
                      b"\x02\x00" + _be32(0), b"\x03\x04" + _be32(0), b"\x05\x00" + _xstr(b"alice#3"),
                      b"\x04\x00" + _be32(0) + _be32(0), b"\x06\x00"],
    # first byte: bit 0 a host table that knows every host
    "fuzz_rsvstatus": [b"\x0110.108 5000000000 8 r1 alice 8:00-17:00 1 501 hA 3 bob \"a \"\"b\"\"\" 1 1 1 0 2024 "
                       b"3 3 0 2024 0 \"host\" \"alice carol\" 1 queues \"q1\"\n"
                       b"7.0 1700000000 0 r2#4 dave 1700003600-1700007200 1 77 hX 2 eve 0\n"
                       b"7.0 1700000000 0 r2#4 dave 1700003600-1700007200 1 77 hX 2 eve 0\n",
                       b"\x007.0 1700000000 0 r3 dave 1700003600-1700007200 1 77 hX 2 eve 0\n"],
})

# Inputs that once showed a fault, named for it.
NAMED_SEEDS = {
    "fuzz_hubreply": {
        # one reservation entry claiming 2^31-1 jobs in a few bytes
        "rsvinfo-job-count-beyond-the-bytes": b"\x02\x00" + _be32(1) + _be32(36) + _be32(0) * 5 +
        _be32(0x7fffffff) + _be32(0) * 2,
        # a folded reply text longer than the master's
        "folded-reply-outgrows-the-text": b"\x00\x0a" + _xstr(b"a;b;a;c;d;e;f;g;h;i;j;k"),
    },
    "fuzz_subfiles": {
        "modify-file-empties-the-transfer-list": b"\x05TVQ_SUB_OTHER_FILES=2\n",
    },
    "fuzz_parallel": {
        "task-count-past-any-number": b"\x04\x05a 9223372036854775807 c 9223372036854775807 b 3\0\0b",
    },
    "fuzz_jobinfo": {
        # a finished job whose CPU factor is far past any whole number of seconds
        "done-job-with-a-huge-cpu-factor": b"\x23\x00\x0a\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x7e\x00\x00\x00\x00\x00\x64\x00\x30\x00\x00\x00\x00\x00\x0e\x0e\x0e\x0e\x00\x00\x01\x00\x00\x00\x40\x00\x02\x00\x00\x00\xfe\x00\x0a\x00\x00\x45\x78\x74\x65\x72\x6e\x61\x6c\x20\x73\x63\x68\x65\x64\x75\x6c\x65\x72\x20\x72\x65\x61\x73\x6f\x6e\x0b\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x2f\x67\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x12\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    },
    "fuzz_lcedit": {
        # removing a member that leaves its line empty also took the range's first token
        "member-removal-takes-the-first-token": b"\x00\x001\t-EXO\xff\xff\xff\xff\xffr\t()\t()\nE= noro()()X",
    },
    "fuzz_rsvstatus": {
        "window-past-the-calendar": b"\x007.0 1700000000 0 r2#4 dave 17000036000070-17000036007270 1 77 hX 2 eve 0\n",
    },
}

count = {}
with open(os.path.join(here, "seeds.txt")) as f:
    for line in f:
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        target, prefix, fname, name = line
        d = os.path.join(out, target)
        os.makedirs(d, exist_ok=True)
        if fname == "-":
            continue
        body = (b"" if prefix == "-" else bytes.fromhex(prefix)) + b"".join(
            piece(fname, p) for p in name.split("+"))
        count[target] = count.get(target, 0) + 1
        with open(os.path.join(d, "seed%02d" % count[target]), "wb") as s:
            s.write(body)
for target, seeds in TEXT_SEEDS.items():
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    for i, body in enumerate(seeds):
        with open(os.path.join(d, "text%02d" % i), "wb") as s:
            s.write(body)
for target, seeds in NAMED_SEEDS.items():
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    for name, body in seeds.items():
        with open(os.path.join(d, name), "wb") as s:
            s.write(body)
