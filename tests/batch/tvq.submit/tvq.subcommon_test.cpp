/*
 * Checks how getCommonParams turns a submit record into a submitReq: what it carries over, what it
 * puts in for values not set, which values it refuses and how it converts limits. The Fixture
 * holds record, request and reply together, and its run method can be called again after the
 * record has changed. Option bits decide whether many of the values count. A refusal returns -1
 * and is explained by tvqerrno, with badReqIndx naming a bad host. The limit conversion also
 * depends on the global unifiedUnit, which the conversion tests set themselves.
 */
#include "batch/tvq.submit/tvq.subcommon.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/testutil.h"

namespace {

// As a limit this stands for none, and convertRlimit has to hand it back unconverted.
const uint64_t ALL_ONES = ~(uint64_t)0;

/* A record as the submission command starts it, with only a command. */
struct Fixture {
    // s.command points into this array, so a copied Fixture would point into the one it was copied
    // from.
    char cmd[16] = "sleep 10";
    struct submit s;
    struct submitReq req;
    struct submitReply reply;
    Fixture() {
        s = tqtest::blankSubmit();
        s.command = cmd;
        memset(&req, 0, sizeof req);
        memset(&reply, 0, sizeof reply);
        reply.badReqIndx = -1;
        tvqerrno = TVQE_BAD_ARG; /* as the submission sets it before the checks */
    }
    // dataGrp is the one field freed here; unlike the texts that point into the record, it is
    // allocated by the call.
    ~Fixture() { free(req.dataGrp); }
    int run() {
        free(req.dataGrp);
        // Set to null because a run that fails early may not fill it, and the destructor would
        // then free it twice.
        req.dataGrp = nullptr;
        return getCommonParams(&s, &req, &reply);
    }
};

TEST(CommonParams, CommandOnlyRecordIsComplete) {
    time_t fakeNow = 1234567;
    setBatchNow([]() -> time_t { return 1234567; });
    setBatchEstimatorMode(1);
    Fixture f;
    ASSERT_EQ(f.run(), 0);
    EXPECT_EQ(f.req.submitTime, fakeNow);
    for (char *field : {f.req.queue,       f.req.dependCond,     f.req.timeEvent,      f.req.preExecCmd,
                        f.req.hostSpec,    f.req.userGroup,      f.req.jobGroup,       f.req.sla,
                        f.req.app,         f.req.licenseProject, f.req.exceptList,     f.req.warningAction,
                        f.req.rsvId,       f.req.extsched,       f.req.jobFileData,    f.req.apsString,
                        f.req.postExecCmd, f.req.notifyCmd,      f.req.jobDescription, f.req.flow_id,
                        f.req.outdir,      f.req.zqTmpls,        f.req.zqVmActions}) {
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field, "");
    }
    ASSERT_NE(f.req.dataGrp, nullptr);
    EXPECT_STREQ(f.req.dataGrp, "");
    EXPECT_EQ(f.req.numAskedHosts, 0);
    EXPECT_EQ(f.req.numAskedClusters, 0);
    EXPECT_EQ(f.req.numExcludeUsrGroups, 0);
    EXPECT_EQ(f.req.userPriority, -1);
    EXPECT_EQ(f.req.warningTimePeriod, -1);
    EXPECT_EQ(f.req.runtimeEstimation, -1);
    EXPECT_EQ(f.req.jobFileDataLen, 0);
    EXPECT_EQ(f.req.network.nInstance, -1);
    EXPECT_EQ(f.req.network.protocols, nullptr);
    EXPECT_EQ(f.req.submitExt, nullptr);
    // Unset is -1 in both tables, because 0 can be a limit in its own right, as for the core size.
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        EXPECT_EQ(f.req.rLimits[i], -1) << i;
        EXPECT_EQ(f.req.rLimits64[i], -1) << i;
    }
    EXPECT_EQ(f.req.options & SUB_RLIMIT_UNIT_IS_KB, 0);
}

TEST(CommonParams, NullArgumentsFail) {
    Fixture f;
    EXPECT_EQ(getCommonParams(nullptr, &f.req, &f.reply), -1);
    EXPECT_EQ(getCommonParams(&f.s, &f.req, nullptr), -1);
}

TEST(CommonParams, SetValuesTravelAndUnsetBitsHideThem) {
    Fixture f;
    char q[] = "normal", sla[] = "gold", wa[] = "URG", dep[] = "done(1)";
    f.s.queue = q;
    f.s.sla = sla;
    f.s.warningAction = wa;
    f.s.dependCond = dep;
    f.s.userPriority = 7;
    // Its option bit is set further down, yet a negative estimate travels as unset, -1.
    f.s.runtimeEstimation = -5;
    f.s.options = SUB_QUEUE;
    f.s.options2 = SUB2_JOB_PRIORITY | SUB2_WARNING_ACTION;
    f.s.options3 = SUB3_RUNTIME_ESTIMATION;
    ASSERT_EQ(f.run(), 0);
    // For char pointers EXPECT_EQ compares addresses: the request borrows the record's string, so
    // the record must outlive it.
    EXPECT_EQ(f.req.queue, q);
    EXPECT_EQ(f.req.warningAction, wa);
    EXPECT_STREQ(f.req.sla, "");        /* value without its bit */
    EXPECT_STREQ(f.req.dependCond, ""); /* likewise */
    EXPECT_EQ(f.req.userPriority, 7);
    EXPECT_EQ(f.req.runtimeEstimation, -1);
}

/* One failing record per check, with the error number it must leave. */
struct CheckCase {
    const char *what;
    // The text goes into scratch, which the test keeps alive during the run, because the record
    // only points at it.
    void (*setUp)(Fixture &f, std::string &scratch);
    int tvqerr;
};

// Each case breaks one rule in an otherwise valid record, so the number can be traced to one
// check. Apart from the description, the lengths lie one past those that pass in
// ValuesAtTheirLimitsPass, for example 4096 against 4095 for the notify command.
const CheckCase checkCases[] = {
    {"queue bit without a queue", [](Fixture &f, std::string &) { f.s.options |= SUB_QUEUE; }, 18},
    {"begin after termination",
     [](Fixture &f, std::string &) {
         f.s.beginTime = 2000;
         f.s.termTime = 1000;
     },
     37},
    {"user group bit without a group", [](Fixture &f, std::string &) { f.s.options |= SUB_USER_GROUP; }, 35},
    {"user group with excluded groups",
     [](Fixture &f, std::string &s) {
         // Assigned before data() is taken, since a new value may move the string's buffer.
         s = "grp";
         f.s.userGroup = s.data();
         f.s.options |= SUB_USER_GROUP;
         f.s.options4 |= SUB4_EXCLUDE_USER_GROUPS;
     },
     830},
    {"job group too long",
     [](Fixture &f, std::string &s) {
         // The slash and 511 characters make 512; 511 in all still pass.
         s = "/" + std::string(511, 'g');
         f.s.jobGroup = s.data();
         f.s.options2 |= SUB2_JOB_GROUP;
     },
     129},
    {"job group bit without a group", [](Fixture &f, std::string &) { f.s.options2 |= SUB2_JOB_GROUP; }, 129},
    {"notify command of 4096 characters",
     [](Fixture &f, std::string &s) {
         s.assign(4096, 'n');
         f.s.notifyCmd = s.data();
         f.s.options3 |= SUB3_NOTIFY_CMD;
     },
     356},
    {"description of 4095 characters",
     [](Fixture &f, std::string &s) {
         s.assign(4095, 'd');
         f.s.jobDescription = s.data();
         f.s.options3 |= SUB3_JOB_DESCRIPTION;
     },
     410},
    {"orphan termination without a dependency",
     [](Fixture &f, std::string &) { f.s.options4 |= SUB4_ORPHAN_TERM_NO_WAIT; }, 725},
    /* Checks without a number of their own keep the preset 35. */
    {"pre-execution command of 4095 characters",
     [](Fixture &f, std::string &s) {
         s.assign(4095, 'p');
         f.s.preExecCmd = s.data();
         f.s.options |= SUB_PRE_EXEC;
     },
     35},
    {"post-execution bit without a command",
     [](Fixture &f, std::string &) { f.s.options3 |= SUB3_POST_EXEC; }, 35},
    {"host specification of 63 characters",
     [](Fixture &f, std::string &s) {
         s.assign(63, 'h');
         f.s.hostSpec = s.data();
         f.s.options |= SUB_HOST_SPEC;
     },
     35},
    {"negative host count",
     [](Fixture &f, std::string &) {
         f.s.numAskedHosts = -1;
         f.s.options |= SUB_HOST;
     },
     35},
};

TEST(CommonParams, EveryCheckLeavesItsErrorNumber) {
    for (const auto &c : checkCases) {
        // A fresh fixture presets tvqerrno again, so a number left by the previous case cannot
        // pass for this one's.
        Fixture f;
        std::string scratch;
        c.setUp(f, scratch);
        EXPECT_EQ(f.run(), -1) << c.what;
        EXPECT_EQ(tvqerrno, c.tvqerr) << c.what;
    }
}

TEST(CommonParams, ValuesAtTheirLimitsPass) {
    Fixture f;
    std::string pre(4094, 'p'), post(4094, 'q'), spec(62, 'h'), notify(4095, 'n'), group(511, 'u');
    std::string desc = "line one\nline two\n";
    std::string jgrp = "/" + std::string(510, 'j');
    f.s.jobGroup = jgrp.data();
    f.s.options2 = SUB2_JOB_GROUP;
    f.s.preExecCmd = pre.data();
    f.s.postExecCmd = post.data();
    f.s.hostSpec = spec.data();
    f.s.notifyCmd = notify.data();
    f.s.userGroup = group.data();
    f.s.jobDescription = desc.data();
    f.s.options = SUB_PRE_EXEC | SUB_HOST_SPEC | SUB_USER_GROUP;
    f.s.options3 = SUB3_POST_EXEC | SUB3_NOTIFY_CMD | SUB3_JOB_DESCRIPTION;
    ASSERT_EQ(f.run(), 0);
    EXPECT_EQ(f.req.hostSpec, spec.data());
    EXPECT_EQ(f.req.jobGroup, jgrp.data());
    /* The description loses its newlines in the record itself. */
    EXPECT_STREQ(f.s.jobDescription, "line oneline two");
    EXPECT_EQ(f.req.jobDescription, f.s.jobDescription);
}

TEST(CommonParams, OverlongUserGroupSetsTheSystemError) {
    Fixture f;
    std::string group(512, 'u');
    f.s.userGroup = group.data();
    f.s.options = SUB_USER_GROUP;
    // Cleared so that ENAMETOOLONG has to come from this run. tvqerrno keeps its preset, and errno
    // alone tells the reason.
    errno = 0;
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(CommonParams, LongHostNamesNeedARangeAndTheBadOneIsNamed) {
    Fixture f;
    // 75 characters, longer than the plain name, yet accepted for its bracketed range.
    std::string ranged = std::string(70, 'r') + "[1-4]";
    std::string plain(70, 'x');
    char shortName[] = "hostA";
    char *hosts[3] = {ranged.data(), shortName, plain.data()};
    f.s.askedHosts = hosts;
    f.s.numAskedHosts = 3;
    f.s.options = SUB_HOST;
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(tvqerrno, 23);
    EXPECT_EQ(f.reply.badReqIndx, 2);

    // Without the third host the same record passes, which shows that the first two were not at
    // fault.
    f.s.numAskedHosts = 2;
    ASSERT_EQ(f.run(), 0);
    EXPECT_EQ(f.req.numAskedHosts, 2);
    EXPECT_EQ(f.req.askedHosts, hosts);

    char *withNull[2] = {shortName, nullptr};
    f.s.askedHosts = withNull;
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(tvqerrno, 23);
    EXPECT_EQ(f.reply.badReqIndx, 1);
}

TEST(CommonParams, OrphanTerminationPassesWithADependencyOrInAModification) {
    Fixture f;
    f.s.options4 = SUB4_ORPHAN_TERM_NO_WAIT;
    f.s.options = SUB_MODIFY;
    EXPECT_EQ(f.run(), 0);
    char dep[] = "ended(3)";
    f.s.dependCond = dep;
    // Assigned, not added, so SUB_MODIFY is gone and only the dependency lets the orphan option
    // through.
    f.s.options = SUB_DEPEND_COND;
    EXPECT_EQ(f.run(), 0);
    EXPECT_EQ(f.req.dependCond, dep);
}

TEST(CommonParams, RefusedExternalSchedulerTextIsExplainedOnStandardError) {
    Fixture f;
    char text[] = "((( unbalanced";
    f.s.extsched = text;
    f.s.options2 = SUB2_EXTSCHED;
    // 0 means refused here. Calling the checker first makes sure that the text is one it turns
    // down.
    ASSERT_EQ(extSyntaxChk(text), 0);
    tqtest::FdCapture err(2);
    EXPECT_EQ(f.run(), -1);
    std::string printed = err.stop();
    EXPECT_EQ(tvqerrno, 225);
    EXPECT_EQ(printed, std::string(extStrError()) + "\n");
}

TEST(CommonParams, UnparsableNetworkRequirementKeepsTheParsersNumber) {
    Fixture f;
    char net[] = "bogus";
    f.s.networkReq = net;
    f.s.options4 = SUB4_NETWORK;
    struct networkReq scratch = {};
    // The parser itself supplies the number to expect, so the test does not fix it to a value.
    int expected = getNetworkReqFromString(net, &scratch);
    ASSERT_NE(expected, 0);
    // Replaces the fixture's preset, which could otherwise be taken for the parser's number.
    tvqerrno = 0;
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(tvqerrno, expected);
}

/* One limit in, what the request carries out. */
struct LimitCase {
    const char *what;
    // 0 stands for no configured unit and -1 for one not yet read; both lead to the conversion
    // from kilobytes to bytes.
    int unit; /* the configured unit for limits */
    int index;
    int value32;
    int64_t value64;
    int want32;
    int64_t want64;
    bool kbBit;
};

// A 32-bit size is multiplied by 1024 as long as the result fits: 2097151 gives 2147482624, while
// 2097152 would give 2^31, one past the largest int, so it stays in kilobytes and
// SUB_RLIMIT_UNIT_IS_KB says so. For 64 bits the border is 2^53, as 2^53 times 1024 is 2^63. The
// CPU limit and the process count keep their value.
const LimitCase limitCases[] = {
    {"file size that fits travels in bytes", 0, 1, 2097151, -1, 2097151 * 1024, -1, false},
    {"file size past the fit travels in kilobytes", 0, 1, 2097152, -1, 2097152, -1, true},
    {"unit not yet read counts as none", -1, 1, 2097151, -1, 2097151 * 1024, -1, false},
    {"core limit of 0 is sent", 0, 4, 0, -1, 0, -1, false},
    {"memory limit of 0 is not sent", 0, 5, 0, -1, -1, -1, false},
    {"CPU limit of 0 is sent", 0, 0, 0, -1, 0, -1, false},
    {"open-file limit of 0 is not sent", 0, 6, 0, -1, -1, -1, false},
    {"CPU limit is never converted", 0, 0, 3000000, -1, 3000000, -1, false},
    {"process count is never converted", 0, 10, 5000, -1, 5000, -1, false},
    {"configured unit: nothing converted, no bit", UNIT_MB, 5, 4000000, -1, 4000000, -1, false},
    {"64-bit memory limit that fits is converted", 0, 5, -1, (int64_t)1 << 40, -1, (int64_t)1 << 50, false},
    {"64-bit memory limit past 2^53 travels in kilobytes", 0, 8, -1, (int64_t)1 << 53, -1, (int64_t)1 << 53,
     true},
    {"64-bit run limit is never sent", 0, 9, -1, 5000000000LL, -1, -1, false},
    {"64-bit core limit of 0 is sent", 0, 4, -1, 0, -1, 0, false},
};

TEST(CommonParams, LimitsTravelInTheUnitTheDaemonExpects) {
    for (const auto &c : limitCases) {
        unifiedUnit = (TAV_UNIT)c.unit;
        Fixture f;
        f.s.rLimits[c.index] = c.value32;
        f.s.rLimits64[c.index] = c.value64;
        ASSERT_EQ(f.run(), 0) << c.what;
        EXPECT_EQ(f.req.rLimits[c.index], c.want32) << c.what;
        EXPECT_EQ(f.req.rLimits64[c.index], c.want64) << c.what;
        EXPECT_EQ((f.req.options & SUB_RLIMIT_UNIT_IS_KB) != 0, c.kbBit) << c.what;
    }
}

TEST(CommonParams, OneOversizedLimitKeepsEveryLimitInKilobytes) {
    unifiedUnit = UNIT_UNDEFINED;
    Fixture f;
    f.s.rLimits[2] = 100;
    // This limit does not fit in bytes, and the one bit covers the whole request. The 100 must
    // therefore stay as it is; as 102400 it would be read as kilobytes.
    f.s.rLimits[3] = 2097152;
    ASSERT_EQ(f.run(), 0);
    EXPECT_EQ(f.req.rLimits[2], 100);
    EXPECT_NE(f.req.options & SUB_RLIMIT_UNIT_IS_KB, 0);
}

TEST(CommonParams, ResettingShellLimitsMarksTheUnsetOnesButTheRunLimit) {
    Fixture f;
    f.s.delOptions3 = SUB3_USER_SHELL_LIMITS;
    f.s.rLimits[5] = 1000;
    // Filled in the 64-bit table only, which is enough to count as set: its 32-bit slot keeps -1
    // instead of getting the mark -2.
    f.s.rLimits64[8] = (int64_t)1 << 40;
    ASSERT_EQ(f.run(), 0);
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        if (i == 5 || i == 8) continue;
        // Slot 9, the run limit, is left at -1; the other unset slots get -2.
        EXPECT_EQ(f.s.rLimits[i], i == 9 ? -1 : -2) << i;
    }
    EXPECT_EQ(f.s.rLimits[5], 1000);
    EXPECT_EQ(f.s.rLimits[8], -1);
}

TEST(CommonParams, ShellLimitsFillOnlyTheUnsetSlots) {
    unifiedUnit = UNIT_UNDEFINED;
    /* Soft limits only; the hard limits stay as they are. */
    auto setSoft = [](int resource, rlim_t soft) {
        struct rlimit rl;
        // The hard limit is read first and written back unchanged, because setrlimit takes both
        // values at once.
        ASSERT_EQ(getrlimit(resource, &rl), 0);
        rl.rlim_cur = soft;
        ASSERT_EQ(setrlimit(resource, &rl), 0);
    };
    // One byte over 4096 kilobytes, so rounding up gives 4097 where cutting off would give 4096.
    setSoft(RLIMIT_CORE, 4096 * 1024 + 1);
    setSoft(RLIMIT_NOFILE, 100);
    setSoft(RLIMIT_CPU, RLIM_INFINITY);

    Fixture f;
    f.s.options3 = SUB3_USER_SHELL_LIMITS;
    f.s.rLimits[10] = 7; /* given by the job: the shell must not replace it */
    ASSERT_EQ(f.run(), 0);
    EXPECT_EQ(f.s.rLimits[4], 4097); /* kilobytes, rounded up */
    EXPECT_EQ(f.s.rLimits[6], 100);
    EXPECT_EQ(f.s.rLimits[0], -1); /* unlimited stays unset */
    EXPECT_EQ(f.s.rLimits[9], -1);
    EXPECT_EQ(f.s.rLimits[10], 7);
    // The rounded value goes out in bytes, 4195328, while the open-file count of 100 stays as it
    // is.
    EXPECT_EQ(f.req.rLimits[4], 4097 * 1024);
    EXPECT_EQ(f.req.rLimits[6], 100);
}

TEST(ConvertRlimit, RoundsUpInTheUnit) {
    struct {
        uint64_t bytes;
        // The unit is the power of 1024 to divide by: 1 for kilobytes, 2 for megabytes, 6 for
        // 2^60, so 2^62 gives 4. The values 0 and -1 act as kilobytes.
        int unit;
        // For ALL_ONES - 1 the expected value is the quotient plus one; rounding up by adding 1023
        // first would run past the end of 64 bits.
        uint64_t want;
    } cases[] = {{1025, 1, 2},
                 {1048576, 2, 1},
                 {1048577, 2, 2},
                 {1024, -1, 1},
                 {1024, 0, 1},
                 {0, 1, 0},
                 {ALL_ONES, 3, ALL_ONES},
                 {ALL_ONES - 1, 1, (ALL_ONES - 1) / 1024 + 1},
                 {(uint64_t)1 << 62, 6, 4},
                 {12345, 7, 1}}; /* a zettabyte divisor passes every 64-bit count */
    for (const auto &c : cases)
        EXPECT_EQ(convertRlimit(c.bytes, c.unit), c.want) << c.bytes << " " << c.unit;
}

} // namespace
