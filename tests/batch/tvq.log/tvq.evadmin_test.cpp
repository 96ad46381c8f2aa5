/* The administration, reservation and attribute records: golden lines
 * read back, the version gates, the refusals of the readers, and which of
 * them a copy takes. */
#include "batch/tvq.log/tvq.evadmin.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evattr.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evfixture.h"

namespace {

using evtest::put;
using evtest::Read;
using evtest::record;

// The record structures hold plain char pointers, which cannot point at string literals in C++, so
// these writable arrays stand in. They are not heap memory: expectGolden releases the record read
// back and its copy, never the one filled here, so no case needs a cleanup.
char h1[] = "h1", h2[] = "h2", cpu[] = "cpu", mem[] = "mem", lock1[] = "L1", wake[] = "wake", done[] = "done";

// Both tables go through expectGolden, which writes the filled record, compares the line, reads it
// back, runs check and then tries cpEventRecord. The cases are split by what that copy must do, so
// a new case belongs in the table whose last argument matches its type.
TEST(AdministrationRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    evtest::expectGolden(
        {
            {"queue control", EVENT_QUEUE_CTRL,
             [](union eventLog *m) {
                 struct queueCtrlLog &l = m->queueCtrlLog;
                 l.opCode = 3, l.userId = 0;
                 // A quote inside a string is doubled on the line: closed "now" is written as
                 // "closed ""now""", and the reader must fold each pair back into one quote.
                 strcpy(l.queue, "night"), strcpy(l.userName, "root"), strcpy(l.message, "closed \"now\"");
             },
             "\"QUEUE_CTRL\" \"10.108\" 1700000000 3 \"night\" 0 \"root\" \"closed \"\"now\"\"\"\n",
             [](const union eventLog &m) {
                 EXPECT_STREQ(m.queueCtrlLog.queue, "night");
                 EXPECT_EQ(m.queueCtrlLog.userId, 0);
                 EXPECT_STREQ(m.queueCtrlLog.message, "closed \"now\"");
             }},
            {"host control", EVENT_HOST_CTRL,
             [](union eventLog *m) {
                 struct hostCtrlLog &l = m->hostCtrlLog;
                 // The message is left unset on purpose. record() zeroes everything, so the field
                 // is an empty string, and the writer must still give it as "" to keep its place
                 // on the line.
                 l.opCode = 1, l.userId = 1001;
                 strcpy(l.host, "h1"), strcpy(l.userName, "alice");
             },
             "\"HOST_CTRL\" \"10.108\" 1700000000 1 \"h1\" 1001 \"alice\" \"\"\n",
             [](const union eventLog &m) {
                 EXPECT_STREQ(m.hostCtrlLog.host, "h1");
                 EXPECT_STREQ(m.hostCtrlLog.message, "");
             }},
            {"host in a group", EVENT_HGHOST_CTRL,
             [](union eventLog *m) {
                 struct hgHostCtrlLog &l = m->hgHostCtrlLog;
                 l.opCode = 2, l.userId = 1001;
                 strcpy(l.grpname, "gpu"), strcpy(l.host, "h1"), strcpy(l.userName, "alice"),
                     strcpy(l.message, "m");
             },
             "\"EVENT_HGHOST_CTRL\" \"10.108\" 1700000000 2 \"gpu\" \"h1\" 1001 \"alice\" \"m\"\n",
             [](const union eventLog &m) { EXPECT_STREQ(m.hgHostCtrlLog.grpname, "gpu"); }},
            {"master start", EVENT_HUB_START,
             [](union eventLog *m) {
                 strcpy(m->hubStartLog.master, "m1"), strcpy(m->hubStartLog.cluster, "c1");
                 m->hubStartLog.numHosts = 40, m->hubStartLog.numQueues = 6;
             },
             "\"HUB_START\" \"10.108\" 1700000000 \"m1\" \"c1\" 40 6\n",
             [](const union eventLog &m) { EXPECT_EQ(m.hubStartLog.numQueues, 6); }},
            {"master end", EVENT_HUB_DIE,
             [](union eventLog *m) {
                 strcpy(m->hubDieLog.master, "m1"), strcpy(m->hubDieLog.message, "bye");
                 // Both numbers come before the message on the line, and numHostStatusLogs follows
                 // it as the last field: "m1" 2 1 "bye" 17.
                 m->hubDieLog.numRemoveJobs = 2, m->hubDieLog.exitCode = 1,
                 m->hubDieLog.numHostStatusLogs = 17;
             },
             "\"HUB_DIE\" \"10.108\" 1700000000 \"m1\" 2 1 \"bye\" 17\n",
             [](const union eventLog &m) { EXPECT_EQ(m.hubDieLog.numHostStatusLogs, 17); }},
            {"unfulfilled actions", EVENT_UNFULFILL,
             [](union eventLog *m) { m->unfulfillLog = {12, 1, 15, 9, 2, (time_t)4294967297LL, 1, 3}; },
             "\"UNFULFILL\" \"10.108\" 1700000000 12 1 15 9 2 1 1 3\n",
             [](const union eventLog &m) {
                 // The sixth value set above, 4294967297, is 2^32 + 1, yet the line carries 1 in
                 // its place. A value wider than 32 bits therefore does not survive the round
                 // trip.
                 EXPECT_EQ(m.unfulfillLog.chkPeriod, 1);
                 EXPECT_EQ(m.unfulfillLog.idx, 3);
             }},
            {"calendar", EVENT_CAL_MODIFY,
             [](union eventLog *m) {
                 // These are static because the record keeps their addresses and put() reads them
                 // after this lambda has returned. The empty second string must appear as "" or
                 // the expression would move into its place.
                 static char name[] = "weekdays", d[] = "", expr[] = "*:*:1-5";
                 // The structure starts with the options, 4, and then the user, 1001, while the
                 // line gives 1001 before 4. Swapping either order would exchange the two numbers
                 // when reading back.
                 m->calendarLog = {4, 1001, name, d, expr};
             },
             "\"CAL_MODIFY\" \"10.108\" 1700000000 1001 4 \"weekdays\" \"\" \"*:*:1-5\"\n",
             [](const union eventLog &m) {
                 EXPECT_EQ(m.calendarLog.options, 4);
                 EXPECT_STREQ(m.calendarLog.calExpr, "*:*:1-5");
             }},
            {"host power", EVENT_HOST_POWER_STATUS,
             [](union eventLog *m) {
                 static char *hosts[] = {h1, h2};
                 m->hostPowerStatusLog = {7, 1, 2, wake, done, 3, 2, hosts};
             },
             "\"HOST_POWER_STATUS\" \"10.108\" 1700000000 7 1 2 \"wake\" \"done\" 3 2 \"h1\" \"h2\"\n",
             [](const union eventLog &m) {
                 // The count is asserted before the array is indexed, so a wrong count leaves the
                 // lambda instead of reading past the end of the list.
                 ASSERT_EQ(m.hostPowerStatusLog.numHosts, 2);
                 EXPECT_STREQ(m.hostPowerStatusLog.hosts[0], "h1");
                 EXPECT_STREQ(m.hostPowerStatusLog.triggerName, "wake");
             }},
            {"closure lock", EVENT_HOST_CLOSURE_LOCK_ID_CTRL,
             [](union eventLog *m) {
                 static char *ids[] = {lock1};
                 struct host_closure_lock_id_log &l = m->host_closure_lock_id_log;
                 // The count and the lock names sit between opCode and the host on the line, 1 1
                 // "L1" "h1", so the reader must take exactly numLockIds strings before it reaches
                 // the host.
                 l.opCode = 1, l.numLockIds = 1, l.lockIds = ids, l.userId = 0;
                 strcpy(l.host, "h1"), strcpy(l.userName, "root"), strcpy(l.message, "maintenance");
             },
             "\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 1700000000 1 1 \"L1\" \"h1\" 0 \"root\" "
             "\"maintenance\"\n",
             [](const union eventLog &m) {
                 ASSERT_EQ(m.host_closure_lock_id_log.numLockIds, 1);
                 EXPECT_STREQ(m.host_closure_lock_id_log.lockIds[0], "L1");
                 EXPECT_STREQ(m.host_closure_lock_id_log.message, "maintenance");
             }},
            {"slot profile: lent before borrowed on the line", EVENT_CPUPROFILE_STATUS,
             [](union eventLog *m) {
                 strcpy(m->cpuProfileLog.servicePartition, "sp");
                 m->cpuProfileLog.slotsRequired = 8, m->cpuProfileLog.slotsAllocated = 6;
                 // The four slot numbers all differ, so a writer or reader that confuses lent with
                 // borrowed shows up: the line ends in 2 1, lent first.
                 m->cpuProfileLog.slotsBorrowed = 1, m->cpuProfileLog.slotsLent = 2;
             },
             "\"CPUPROFILE_STATUS\" \"10.108\" 1700000000 \"sp\" 8 6 2 1\n",
             [](const union eventLog &m) {
                 EXPECT_EQ(m.cpuProfileLog.slotsLent, 2);
                 EXPECT_EQ(m.cpuProfileLog.slotsBorrowed, 1);
             }},
        },
        evtest::Copied::Not);
    // With Deep, check runs twice: on the record read back, and again on the copy after that
    // record has been released. A copy that shared the name array with its source would fail the
    // second time.
    evtest::expectGolden(
        {
            {"load index names", EVENT_LOAD_INDEX,
             [](union eventLog *m) {
                 static char *names[] = {cpu, mem};
                 m->loadIndexLog = {2, names};
             },
             "\"LOAD_INDEX\" \"10.108\" 1700000000 2 \"cpu\" \"mem\"\n",
             [](const union eventLog &m) {
                 ASSERT_EQ(m.loadIndexLog.nIdx, 2);
                 EXPECT_STREQ(m.loadIndexLog.name[1], "mem");
             }},
            {"no load index names", EVENT_LOAD_INDEX, [](union eventLog *) {},
             "\"LOAD_INDEX\" \"10.108\" 1700000000 0\n",
             [](const union eventLog &m) { EXPECT_EQ(m.loadIndexLog.name, nullptr); }},
        },
        evtest::Copied::Deep);
}

// These lines are only read, not written. Several come in pairs around a version gate: QUEUE_CTRL
// takes its message at 6.0 but not at 5.0, and HUB_DIE takes the trailing 17 at 9.111 but leaves 0
// at 9.11.
TEST(AdministrationRecords, OlderVersionsAndShortForms) {
    // Must be constructed before the first Read, since it installs the lookup that answers for
    // lines carrying no user name.
    evtest::FakeUsers users;
    struct {
        const char *line;
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"\"QUEUE_CTRL\" \"2.2\" 1 3 \"night\" 1001",
         [](const union eventLog &m) {
             // This version has a uid but no name on the line, so the name comes from the lookup,
             // which answers "u1001" for 1001.
             EXPECT_EQ(m.queueCtrlLog.userId, 1001);
             EXPECT_STREQ(m.queueCtrlLog.userName, "u1001");
         }},
        {"\"QUEUE_CTRL\" \"2.1\" 1 3 \"night\"",
         [](const union eventLog &m) {
             // Without a uid on the line the reader stores -1 and still performs the lookup with
             // it. The previous case left lastUid at 1001, so finding -1 there proves a new call
             // was made.
             EXPECT_EQ(m.queueCtrlLog.userId, -1);
             EXPECT_EQ(evtest::FakeUsers::lastUid, -1);
         }},
        {"\"QUEUE_CTRL\" \"6.0\" 1 3 \"night\" 1001 \"bob\" \"why\"",
         [](const union eventLog &m) { EXPECT_STREQ(m.queueCtrlLog.message, "why"); }},
        {"\"QUEUE_CTRL\" \"5.0\" 1 3 \"night\" 1001 \"bob\" \"why\"",
         [](const union eventLog &m) {
             // The line does hold "why", but at this version the reader stops at the user name and
             // leaves the message empty.
             EXPECT_STREQ(m.queueCtrlLog.userName, "bob");
             EXPECT_STREQ(m.queueCtrlLog.message, "");
         }},
        {"\"HUB_DIE\" \"9.111\" 1 \"m1\" 2 1 \"bye\" 17",
         [](const union eventLog &m) { EXPECT_EQ(m.hubDieLog.numHostStatusLogs, 17); }},
        {"\"HUB_DIE\" \"9.11\" 1 \"m1\" 2 1 \"bye\" 17",
         [](const union eventLog &m) { EXPECT_EQ(m.hubDieLog.numHostStatusLogs, 0); }},
        {"\"CPUPROFILE_STATUS\" \"10.108\" 1 \"sp\" 8",
         [](const union eventLog &m) {
             // The short form gives just the required slots. The reader then sets allocated to the
             // same 8 and the other two to 0.
             EXPECT_EQ(m.cpuProfileLog.slotsRequired, 8);
             EXPECT_EQ(m.cpuProfileLog.slotsAllocated, 8);
             EXPECT_EQ(m.cpuProfileLog.slotsLent, 0);
             EXPECT_EQ(m.cpuProfileLog.slotsBorrowed, 0);
         }},
        {"\"UNFULFILL\" \"3.0\" 1 12 1 15 9 2 60 1",
         [](const union eventLog &m) { EXPECT_EQ(m.unfulfillLog.idx, 0); }},
        {"\"HOST_POWER_STATUS\" \"10.108\" 1 7 1 2 \"w\" \"d\" 3 2 \"3*h1\" \"h2\"",
         [](const union eventLog &m) {
             // The count of 2 refers to the strings on the line, "3*h1" and "h2". Expanding the
             // run would give four hosts and disagree with it.
             ASSERT_EQ(m.hostPowerStatusLog.numHosts, 2) << "runs stay as written";
             EXPECT_STREQ(m.hostPowerStatusLog.hosts[0], "3*h1");
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        // A failed read ends the whole test here, because check would otherwise look at a record
        // that was not filled.
        ASSERT_EQ(r.rc, 0) << tvqerrno << " " << tvqEventErrMsg;
        c.check(r.rec.eventLog);
    }
}

TEST(AdministrationRecords, RefuseBadFieldsWithTheirDetail) {
    evtest::FakeUsers users;
    // One host name of 64 characters and one message of 512: the reader must refuse them rather
    // than cut them short.
    std::string long64(64, 'h'), long512(512, 'm');
    // The details are matched as substrings of tvqEventErrMsg, so they must repeat the reader's
    // wording exactly. CPUPROFILE_STATUS is accepted with one slot number or four, but not with
    // two or three. In the last case the line has no user name and the lookup fails for uid 666,
    // which gives TVQE_TQ_CALL instead of a format error.
    evtest::expectRefused({
        {"\"CPUPROFILE_STATUS\" \"10.108\" 1 \"sp\" 8 6", TVQE_EVENT_FORMAT,
         "slotsRequired slotsAllocated slotsLent slotsBorrowed"},
        {"\"CPUPROFILE_STATUS\" \"10.108\" 1 \"sp\" 8 6 2", TVQE_EVENT_FORMAT,
         "slotsRequired slotsAllocated slotsLent slotsBorrowed"},
        {"\"CPUPROFILE_STATUS\" \"10.108\" 1 \"\" 8", TVQE_EVENT_FORMAT, "servicePartition"},
        {"\"HUB_DIE\" \"10.108\" 1 \"m1\" 2 1 \"bye\"", TVQE_EVENT_FORMAT, "offset[36]: numHostStautsLogs"},
        {"\"HOST_CTRL\" \"10.108\" 1 1 \"" + long64 + "\" 0 \"root\" \"\"", TVQE_EVENT_FORMAT, "host"},
        {"\"QUEUE_CTRL\" \"10.108\" 1 3 \"night\" 0 \"root\" \"" + long512 + "\"", TVQE_EVENT_FORMAT,
         "message"},
        {"\"HOST_CLOSURE_LOCK_ID_CTRL\" \"10.108\" 1 1 0 \"h1\" 0 \"root\" \"\"", TVQE_EVENT_FORMAT,
         "message"},
        {"\"LOAD_INDEX\" \"10.108\" 1 2 \"cpu\"", TVQE_EVENT_FORMAT, "name[1]"},
        {"\"UNFULFILL\" \"10.108\" 1 12 1 15", TVQE_EVENT_FORMAT, "First 7 fields"},
        {"\"EVENT_HGHOST_CTRL\" \"4.0\" 1 2 \"g\" \"h\" 666", TVQE_TQ_CALL, nullptr},
    });
}

// All four lines must read back well; rc is what cpEventRecord must then return for the record.
TEST(AdministrationRecords, OnlyTheLoadIndexNamesAreCopied) {
    struct {
        std::string line;
        int rc;
    } cases[] = {
        {"\"LOAD_INDEX\" \"10.108\" 1 1 \"cpu\"", 0},
        {"\"QUEUE_CTRL\" \"10.108\" 1 3 \"night\" 0 \"root\" \"\"", -1},
        {"\"CAL_NEW\" \"10.108\" 1 1001 4 \"w\" \"\" \"e\"", -1},
        {"\"ATTR_INFO\" \"10.108\" 1 \"a\" 60 0", -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        struct logRec copy;
        memset(&copy, 0, sizeof copy);
        EXPECT_EQ(cpEventRecord(&copy, &r.rec), c.rc);
        if (c.rc == 0) {
            // Released before the copy is looked at, so a name still owned by the read record
            // would be caught.
            freeLogRec(&r.rec);
            EXPECT_STREQ(copy.eventLog.loadIndexLog.name[0], "cpu") << "the copy outlives the read record";
        } else {
            EXPECT_EQ(copy.type, 0) << "the destination is left alone";
        }
        // Runs for the refused copies too; those are still the zeroed record, with no pointers to
        // release.
        freeLogRec(&copy);
    }
}

TEST(ClosureLockRecords, AMemberAllocatedOnItsOwnIsReleasedWhole) {
    auto *l =
        static_cast<struct host_closure_lock_id_log *>(calloc(1, sizeof(struct host_closure_lock_id_log)));
    // A structure straight from calloc has a count of 0 and a null list. The call takes the
    // structure itself as well, which is why l is simply reassigned afterwards.
    free_host_closure_lock_id_log(l);
    l = static_cast<struct host_closure_lock_id_log *>(calloc(1, sizeof(struct host_closure_lock_id_log)));
    // The count has to agree with the list built below, and the list and its string come from the
    // heap because the release takes them along with the structure.
    l->numLockIds = 1;
    l->lockIds = static_cast<char **>(calloc(1, sizeof(char *)));
    l->lockIds[0] = strdup("L1");
    free_host_closure_lock_id_log(l);
    free_host_closure_lock_id_log(nullptr);
}

TEST(ReservationRecords, AFinishedReservationReadsBackAndCopies) {
    static char id[] = "r1", name[] = "nightly", window[] = "0:0-6:0", creator[] = "alice", unit[] = "slot",
                users[] = "alice bob", res[] = "h1";
    struct rsvFinishAlloc alloc[] = {{res, 4}};
    struct logRec rec = record(EVENT_ADRSV_FINISH);
    // The structure's order is not the line's. Here the count and the allocations precede the
    // window, while the line puts window, creator and 3600 first and then 1 "h1" 4.
    rec.eventLog.rsvFinishLog = {1700000000, 2, 1001, id, name, 1, alloc, window, 3600, creator, unit, users};
    int rc;
    std::string line = put(&rec, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(line,
              "\"EVENT_ADRSV_FINISH\" \"10.108\" 1700000000 1700000000 2 1001 \"r1\" \"nightly\" \"0:0-6:0\""
              " \"alice\" 3600 1 \"h1\" 4 \"slot\" \"alice bob\"\n");
    Read back(line);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    const struct rsvFinishLog &l = back.rec.eventLog.rsvFinishLog;
    ASSERT_EQ(l.numReses, 1);
    EXPECT_STREQ(l.alloc[0].resName, "h1");
    EXPECT_EQ(l.alloc[0].count, 4);
    EXPECT_STREQ(l.users, "alice bob");

    // The duplicate is a heap record with its own release, tvq_freeRsvEventRec, whereas back is
    // released by its destructor.
    struct logRec *dup = tvq_dupRsvEventRec(&back.rec);
    ASSERT_NE(dup, nullptr);
    EXPECT_STREQ(dup->eventLog.rsvFinishLog.alloc[0].resName, "h1");
    EXPECT_STREQ(dup->eventLog.rsvFinishLog.timeWindow, "0:0-6:0");
    tvq_freeRsvEventRec(dup);

    // A 9.12 line ends after the allocation count, here 0, with neither unit nor users. The unit
    // reads as an empty string and users takes the reservation's name, "nightly".
    Read old("\"EVENT_ADRSV_FINISH\" \"9.12\" 1 5 2 1001 \"r1\" \"nightly\" \"w\" \"alice\" 60 0");
    ASSERT_EQ(old.rc, 0) << tvqEventErrMsg;
    EXPECT_STREQ(old.rec.eventLog.rsvFinishLog.rsvUnit, "");
    EXPECT_STREQ(old.rec.eventLog.rsvFinishLog.users, "nightly");

    /* A record of another type is not this release's to free. */
    struct logRec other = record(50);
    // other lives on the stack, so a release that ignored the type would hand a stack address to
    // free.
    tvq_freeRsvEventRec(&other);
    // With a null stream or line these two return the error number itself, unlike put() and Read,
    // whose result is -1 with the number in tvqerrno.
    EXPECT_EQ(writeRsvFinish(nullptr, &rec.eventLog.rsvFinishLog), TVQE_SYS_CALL);
    EXPECT_EQ(readRsvFinish(nullptr, &other.eventLog.rsvFinishLog), TVQE_SYS_CALL);
}

TEST(ReservationRecords, ACountTheLineCannotHoldIsRefused) {
    // The line claims 2000000000 allocations but holds a single pair.
    Read r("\"EVENT_ADRSV_FINISH\" \"10.108\" 1 5 2 1001 \"r1\" \"n\" \"w\" \"a\" 60 2000000000 \"h\" 1");
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    // The destructor of Read releases the record even after a failed read, so alloc has to be null
    // here and not left pointing at a partial array.
    EXPECT_EQ(r.rec.eventLog.rsvFinishLog.alloc, nullptr);
}

TEST(AttributeRecords, EntriesAndInformationReadBack) {
    struct logRec create = record(EVENT_ATTR_CREATE);
    static char user[] = "alice", d[] = "fast disks", a1[] = "ssd";
    static char *attrs[] = {a1}, *hosts[] = {h1, h2};
    create.eventLog.attrInfoEntry = {user, 1, attrs, 2, hosts, d, 0};
    int rc;
    std::string line = put(&create, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(line,
              "\"ATTR_CREATE\" \"10.108\" 1700000000 \"alice\" 1 \"ssd\" 2 \"h1\" \"h2\" \"fast disks\"\n");
    Read back(line);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    // The entry was written with createTime 0 and the line has no field for it; for a create
    // record the reader fills it from the event time. A delete record, below, keeps 0.
    EXPECT_EQ(back.rec.eventLog.attrInfoEntry.createTime, 1700000000) << "the record's own time";
    ASSERT_EQ(back.rec.eventLog.attrInfoEntry.hostNum, 2);
    EXPECT_STREQ(back.rec.eventLog.attrInfoEntry.hosts[1], "h2");

    struct logRec del = record(EVENT_ATTR_DELETE);
    // No attributes at all is valid: the count 0 is written with no names after it, and the null
    // list is not touched.
    del.eventLog.attrInfoEntry = {user, 0, nullptr, 1, hosts, d, 0};
    line = put(&del, &rc);
    EXPECT_EQ(line, "\"ATTR_DELETE\" \"10.108\" 1700000000 \"alice\" 0 1 \"h1\" \"fast disks\"\n");
    Read delBack(line);
    ASSERT_EQ(delBack.rc, 0) << tvqEventErrMsg;
    EXPECT_EQ(delBack.rec.eventLog.attrInfoEntry.createTime, 0);

    /* A count that promises names the entry lacks would break the line. */
    del.eventLog.attrInfoEntry.attrNum = 2;
    // attrs is still null while the count now says 2, so the writer must fail instead of writing a
    // line whose count does not match its names.
    put(&del, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);

    static char c1[] = "alice", c2[] = "bob", c3[] = "carol", e[] = "";
    static char *one[] = {h2};
    // The host lists have lengths 2, 0 and 1, so the reader can find the third creator only if it
    // consumed exactly the right number of strings for the two entries before it.
    struct _attrUserHostInfo infos[] = {{c1, d, 2, hosts}, {c2, e, 0, nullptr}, {c3, e, 1, one}};
    struct logRec info = record(EVENT_ATTR_INFO);
    static char attr[] = "ssd";
    info.eventLog.attrInfoLog = {attr, 3600, 3, infos};
    line = put(&info, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(line,
              "\"ATTR_INFO\" \"10.108\" 1700000000 \"ssd\" 3600 3 \"alice\" \"fast disks\" 2 \"h1\" \"h2\""
              " \"bob\" \"\" 0 \"carol\" \"\" 1 \"h2\"\n");
    Read infoBack(line);
    ASSERT_EQ(infoBack.rc, 0) << tvqEventErrMsg;
    const struct attrInfoLog &l = infoBack.rec.eventLog.attrInfoLog;
    ASSERT_EQ(l.uNum, 3);
    EXPECT_EQ(l.ttl, 3600);
    EXPECT_STREQ(l.uHostInfos[2].creator, "carol");
    ASSERT_EQ(l.uHostInfos[2].hostNum, 1);
    EXPECT_STREQ(l.uHostInfos[2].hosts[0], "h2");

    // The entry promises two hosts and gives one. The detail names the first missing element by
    // its zero-based index, hosts[1].
    Read broken("\"ATTR_INFO\" \"10.108\" 1 \"ssd\" 60 1 \"alice\" \"d\" 2 \"h1\"");
    EXPECT_EQ(broken.rc, -1);
    EXPECT_NE(strstr(tvqEventErrMsg, "hosts[1]"), nullptr) << tvqEventErrMsg;
}

} // namespace
