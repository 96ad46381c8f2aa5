/*
 * Checks how getCommonParams and getOtherParams turn a submit record into the request that is
 * sent: defaults, length limits, error numbers, directories, spooling, host file, requeue values
 * and data requirements. A test sets option bits and fields in the fixture's record, calls run(),
 * which makes the two calls in that order, and compares the request, the reply and tvqerrno. One
 * fixture can run more than once, because run() first frees the strings left by the run before.
 * The tvqParams table is shared by the whole process, so tests that swap an entry put the old one
 * back.
 */
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.submit/tvq.subcommon.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;

namespace {

// Read from the password database and not from HOME, so a test that changes HOME does not affect
// it. A user without an entry gives an empty string.
std::string homeDir() {
    struct passwd *pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

/* A record as the submission command starts it, with a command, and the
 * request after the user-identity step put the submission directory into
 * cwd and subcwd. */
struct Fixture {
    std::string cmd = "sleep 10";
    struct submit s;
    struct submitReq req;
    struct submitReply reply;
    struct tavAuth auth;
    // The request only points to this buffer and the next, so they live in the fixture and outlast
    // run().
    char cwd[4096];
    char command[4096];
    char spool[2][TVQ_SPOOL_NAME_LEN];
    std::string home = homeDir();
    // Keeps a TVQ_JOB_CWD of the person running the tests from replacing the submission directory.
    EnvGuard noJobCwd{"TVQ_JOB_CWD", nullptr};
    Fixture() {
        s = tqtest::blankSubmit();
        s.command = cmd.data();
        // The zeroing matters to run() too: its first release() frees these pointers before
        // anything has filled them.
        memset(&req, 0, sizeof req);
        memset(&reply, 0, sizeof reply);
        memset(&auth, 0, sizeof auth);
        struct passwd *pw = getpwuid(getuid());
        snprintf(auth.tavUserName, sizeof auth.tavUserName, "%s", pw ? pw->pw_name : "");
        // A marker. A test can tell that the host file reader ran because the value then changes
        // to -1 or to a line number.
        reply.badReqIndx = -7;
        memset(spool, 0, sizeof spool);
        submissionDir(home + "/x");
    }
    ~Fixture() {
        release();
        // Kept out of release(), since a repeated run needs the directory the run before left
        // here.
        free(req.subcwd);
    }
    void submissionDir(const std::string &dir) {
        snprintf(cwd, sizeof cwd, "%s", dir.c_str());
        free(req.subcwd);
        req.subcwd = strdup(dir.c_str());
    }
    // Frees the strings that the request owns and nulls them, so the next run or the destructor
    // does not free them twice. Requeue values, staging records and allocated hosts are not
    // covered; the tests that get them free them.
    void release() {
        free(req.dataGrp);
        free(req.resReq);
        free(req.allocHostfilePath);
        req.dataGrp = req.resReq = req.allocHostfilePath = nullptr;
    }
    int run() {
        release();
        tvqerrno = TVQE_BAD_ARG; /* as the submission sets it before the checks */
        // Cleared so that a later ENAMETOOLONG can only come from this run.
        errno = 0;
        // -100 keeps a failure of the first step apart from the -1 that the tests expect of the
        // second.
        if (getCommonParams(&s, &req, &reply) != 0) return -100;
        req.cwd = cwd;
        req.command = command;
        return getOtherParams(&s, &req, &reply, &auth, spool);
    }
};

TEST(OtherParams, CommandOnlyRecordIsComplete) {
    Fixture f;
    ASSERT_EQ(f.run(), 0) << tvqerrno;
    EXPECT_STREQ(f.req.command, "sleep 10");
    // Fields that were not given have to be empty strings, not null; EXPECT_STREQ tells the two
    // apart.
    for (char *field : {f.req.jobName, f.req.inFile, f.req.inFileSpool, f.req.outFile, f.req.errFile,
                        f.req.mailUser, f.req.projectName, f.req.chkpntDir, f.req.loginShell,
                        f.req.commandSpool, f.req.schedHostType, f.req.jobFile, f.req.apsString,
                        f.req.requeueEValues, f.req.resReq, f.req.allocHostfilePath, f.req.dataGrp})
        EXPECT_STREQ(field, "");
    /* no counts given: one task, and the request says the counts were not given */
    EXPECT_EQ(f.req.numProcessors, 1);
    EXPECT_EQ(f.req.maxNumProcessors, 1);
    // The bit shows up in the caller's record as well as in the request.
    EXPECT_TRUE(f.req.options2 & SUB2_USE_DEF_PROCLIMIT);
    EXPECT_TRUE(f.s.options2 & SUB2_USE_DEF_PROCLIMIT);
    EXPECT_EQ(f.req.requeue.numReqValues, 0);
    EXPECT_EQ(f.req.allocHosts, nullptr);
    EXPECT_EQ(f.req.nxf, 0);
    // Here -1 means that no threshold was given. Given as a value with its option bit, -1 is
    // refused, as ChecksAndTheirErrors shows.
    EXPECT_EQ(f.req.migThreshold, -1);
    EXPECT_EQ(f.req.sigValue, 0);
    ASSERT_NE(f.req.fromHost, nullptr);
    EXPECT_NE(f.req.fromHost[0], '\0');
    EXPECT_STREQ(f.req.subHomeDir, f.home.c_str());
    // The mask can only be read by setting it, so the second call puts the old one back.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(f.req.umask, (int)mask);
    /* the submission directory below the home directory travels relative */
    EXPECT_STREQ(f.req.cwd, "x");
    EXPECT_STREQ(f.req.subcwd, "x");
    EXPECT_EQ(f.spool[0][0], '\0');
    EXPECT_EQ(f.spool[1][0], '\0');
}

struct TaskCase {
    int num, max;
    int rc, reqNum, reqMax;
    bool notGiven;
};

TEST(OtherParams, TaskCounts) {
    const int D = TVQ_SUB_DEFAULT_TASKS;
    // A minimum of 0 becomes 1, so 0,5 gives 1,5, and only 0,0 counts as not given. If the maximum
    // is the default D, both become D, even with a minimum of 4. A negative count or a minimum
    // above the maximum, as in 4,0 and 6,3, is refused.
    const TaskCase cases[] = {
        {0, 0, 0, 1, 1, true},    {0, 5, 0, 1, 5, false}, {3, 6, 0, 3, 6, false}, {4, 0, -1, 0, 0, false},
        {-1, 2, -1, 0, 0, false}, {D, D, 0, D, D, false}, {4, D, 0, D, D, false}, {6, 3, -1, 0, 0, false},
    };
    for (const TaskCase &c : cases) {
        Fixture f;
        f.s.numProcessors = c.num;
        f.s.maxNumProcessors = c.max;
        ASSERT_EQ(f.run(), c.rc) << c.num << "," << c.max;
        if (c.rc != 0) {
            // The refusal sets no number of its own: this is the value run() stored before the
            // checks.
            EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
            continue;
        }
        EXPECT_EQ(f.req.numProcessors, c.reqNum) << c.num << "," << c.max;
        EXPECT_EQ(f.req.maxNumProcessors, c.reqMax) << c.num << "," << c.max;
        EXPECT_EQ((f.req.options2 & SUB2_USE_DEF_PROCLIMIT) != 0, c.notGiven) << c.num << "," << c.max;
    }
}

TEST(OtherParams, CommandTextAndNewCommand) {
    // Lines are joined by a semicolon, except after &, where "&;" would be a shell syntax error
    // and a blank is used. A newline at the end is dropped. In a script with the two "# SCRIPT_"
    // lines only the text between them is sent.
    struct {
        const char *command, *wire;
    } const cases[] = {
        {"a\nb", "a;b"},
        {"a &\nb", "a & b"},
        {"a\n", "a"},
        {"#!/bin/sh\n# SCRIPT_\necho in\necho two\n# SCRIPT_\nexit\n", "echo in;echo two"},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.cmd = c.command;
        // The assignment can move the string's characters, so the record's pointer is taken again.
        f.s.command = f.cmd.data();
        ASSERT_EQ(f.run(), 0) << c.command;
        EXPECT_STREQ(f.req.command, c.wire);
    }
    // A command must not be empty or begin with a separator. The blocks below show the same error
    // 40 for a null command and for a new command that starts with &.
    for (const char *bad : {"", ";ls", "|x"}) {
        Fixture f;
        f.cmd = bad;
        f.s.command = f.cmd.data();
        EXPECT_EQ(f.run(), -1) << bad;
        EXPECT_EQ(tvqerrno, 40) << bad;
    }
    {
        Fixture f;
        f.s.command = nullptr;
        EXPECT_EQ(f.run(), -1);
        EXPECT_EQ(tvqerrno, 40);
    }
    /* a modification sends the new command, joined like the first */
    Fixture f;
    // Has to be a writable array: the newline is replaced in the caller's own text, as the second
    // comparison shows.
    char newCommand[] = "echo x\necho y";
    f.s.options2 |= SUB2_MODIFY_CMD;
    f.s.newCommand = newCommand;
    ASSERT_EQ(f.run(), 0);
    EXPECT_STREQ(f.req.command, "echo x;echo y");
    EXPECT_STREQ(newCommand, "echo x;echo y");
    f.s.newCommand = (char *)"&oops";
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(tvqerrno, 40);
}

/* A check that fails names its own error number, or leaves the caller's
 * (Bad argument); names that are too long also say so in errno. */
struct FailCase {
    const char *what;
    // A plain function pointer accepts only lambdas without captures, which is why the long
    // strings they use are static.
    void (*set)(Fixture &);
    int tvqerr;
    bool nameTooLong;
};

std::string longText(size_t n) {
    return std::string(n, 'a');
}

TEST(OtherParams, ChecksAndTheirErrors) {
    // 4095, 512 and 59 are each one more than the lengths LimitsAreInclusive accepts.
    static std::string s4095 = longText(4095), s512 = longText(512), s59 = longText(59),
                       s4001 = longText(4001);
    const FailCase cases[] = {
        {"job name too long", [](Fixture &f) { f.s.options |= SUB_JOB_NAME, f.s.jobName = s4095.data(); }, 42,
         false},
        {"job name missing", [](Fixture &f) { f.s.options |= SUB_JOB_NAME; }, 42, false},
        {"input file too long", [](Fixture &f) { f.s.options |= SUB_IN_FILE, f.s.inFile = s4095.data(); }, 54,
         true},
        {"spooled input too long",
         [](Fixture &f) { f.s.options2 |= SUB2_IN_FILE_SPOOL, f.s.inFile = s4095.data(); }, 54, true},
        {"output file missing", [](Fixture &f) { f.s.options |= SUB_OUT_FILE; }, 35, false},
        {"error file too long", [](Fixture &f) { f.s.options |= SUB_ERR_FILE, f.s.errFile = s4095.data(); },
         54, true},
        {"mail user too long", [](Fixture &f) { f.s.options |= SUB_MAIL_USER, f.s.mailUser = s512.data(); },
         54, true},
        {"project too long",
         [](Fixture &f) { f.s.options |= SUB_PROJECT_NAME, f.s.projectName = s512.data(); }, 35, true},
        {"checkpoint period without directory",
         [](Fixture &f) { f.s.options |= SUB_CHKPNT_PERIOD, f.s.chkpntPeriod = 5; }, 35, false},
        {"negative checkpoint period",
         [](Fixture &f) {
             // The directory is given as well, so the refusal can only come from the negative
             // period and not from a missing directory.
             f.s.options |= SUB_CHKPNT_PERIOD | SUB_CHKPNT_DIR, f.s.chkpntDir = (char *)"/c",
                                                                f.s.chkpntPeriod = -1;
         },
         35, false},
        {"checkpoint directory too long",
         [](Fixture &f) { f.s.options |= SUB_CHKPNT_DIR, f.s.chkpntDir = s4001.data(); }, 54, true},
        {"initial period without directory",
         [](Fixture &f) { f.s.options3 |= SUB3_INIT_CHKPNT_PERIOD, f.s.initChkpntPeriod = 1; }, 35, false},
        {"negative migration threshold",
         [](Fixture &f) { f.s.options3 |= SUB3_MIG_THRESHOLD, f.s.migThreshold = -1; }, 35, false},
        {"login shell too long",
         [](Fixture &f) { f.s.options |= SUB_LOGIN_SHELL, f.s.loginShell = s59.data(); }, 35, true},
        {"signal outside the neutral range",
         [](Fixture &f) { f.s.options |= SUB_WINDOW_SIG, f.s.sigValue = 34; }, 41, false},
        {"warning action not a signal",
         [](Fixture &f) { f.s.options2 |= SUB2_WARNING_ACTION, f.s.warningAction = (char *)"NOSUCH"; }, 224,
         false},
        {"warning time below one",
         [](Fixture &f) { f.s.options2 |= SUB2_WARNING_TIME_PERIOD, f.s.warningTimePeriod = 0; }, 187, false},
        {"absolute cwd too long",
         [](Fixture &f) {
             // Static because the record keeps the pointer after the lambda has returned.
             static std::string p = "/" + longText(4095);
             f.s.options3 |= SUB3_CWD, f.s.cwd = p.data();
         },
         291, false},
        {"relative cwd beyond the limit",
         [](Fixture &f) {
             static std::string p;
             // The length depends on the home directory, so it is worked out for each fixture.
             // Submission directory, slash and this text always add up to 4095: with a directory
             // of 10 characters, 10 + 1 + 4084.
             p = longText(4094 - strlen(f.cwd));
             f.s.options3 |= SUB3_CWD, f.s.cwd = p.data();
         },
         291, false},
    };
    for (const FailCase &c : cases) {
        Fixture f;
        c.set(f);
        EXPECT_EQ(f.run(), -1) << c.what;
        EXPECT_EQ(tvqerrno, c.tvqerr) << c.what;
        // errno is compared only where the check promises it, since other calls may set it in the
        // remaining cases.
        if (c.nameTooLong) {
            EXPECT_EQ(errno, ENAMETOOLONG) << c.what;
        }
    }
}

// The longest accepted values, the counterpart to the refusals above.
TEST(OtherParams, LimitsAreInclusive) {
    static std::string s4094 = longText(4094), s511 = longText(511), s58 = longText(58);
    Fixture f;
    f.s.options |= SUB_JOB_NAME | SUB_OUT_FILE | SUB_MAIL_USER | SUB_LOGIN_SHELL | SUB_WINDOW_SIG;
    f.s.jobName = f.s.outFile = s4094.data();
    f.s.mailUser = s511.data();
    f.s.loginShell = s58.data();
    // The number of SIGUSR1 differs between platforms, so the request carries a translated one.
    f.s.sigValue = SIGUSR1;
    ASSERT_EQ(f.run(), 0) << tvqerrno;
    // Compares addresses, not texts: the request borrows the record's strings, so the record has
    // to outlive it.
    EXPECT_EQ(f.req.jobName, f.s.jobName);
    EXPECT_EQ(f.req.loginShell, f.s.loginShell);
    EXPECT_EQ(f.req.sigValue, 30); /* the neutral number of USR1 */
}

struct CwdCase {
    const char *what;
    std::string submissionDir, cwdOption, wantCwd, wantSubcwd;
};

TEST(OtherParams, WorkingDirectory) {
    std::string h = homeDir();
    // With a home directory of just "/" each absolute directory would lie below it, and the
    // expectations in the table would not hold.
    ASSERT_GT(h.size(), 1u);
    // Directories below home are sent relative to it: home/x with the option work gives x/work,
    // and home itself gives an empty string. The match has to end at a slash, so a directory that
    // merely starts with the same letters, home + "ab/y", stays absolute.
    const CwdCase cases[] = {
        {"relative below home", h + "/x", "work", "x/work", "x"},
        {"absolute", h + "/x", "/scratch/w", "/scratch/w", "x"},
        {"home itself", h, "", "", ""},
        {"shares a prefix only", h + "ab/y", "", h + "ab/y", h + "ab/y"},
        {"outside home", "/tmp/t", "sub", "/tmp/t/sub", "/tmp/t"},
    };
    for (const CwdCase &c : cases) {
        Fixture f;
        f.submissionDir(c.submissionDir);
        if (!c.cwdOption.empty()) {
            f.s.options3 |= SUB3_CWD;
            f.s.cwd = (char *)c.cwdOption.c_str();
        }
        /* a retry of the send loop builds the request again from the same
         * request: the directories must come out the same */
        for (int pass = 1; pass <= 2; pass++) {
            // run() does not restore subcwd, so the second pass starts from the form the first one
            // left, "x" instead of home/x.
            ASSERT_EQ(f.run(), 0) << c.what << " " << tvqerrno;
            EXPECT_EQ(std::string(f.req.cwd), c.wantCwd) << c.what << " pass " << pass;
            EXPECT_EQ(std::string(f.req.subcwd), c.wantSubcwd) << c.what << " pass " << pass;
        }
    }
}

TEST(OtherParams, JobCwdFromTheEnvironment) {
    Fixture f;
    // Has to come after the fixture, whose own guard unsets the variable.
    EnvGuard jobCwd("TVQ_JOB_CWD", "/tmp/envcwd");
    ASSERT_EQ(f.run(), 0);
    EXPECT_STREQ(f.req.cwd, "/tmp/envcwd");
    // The directory is written back to the record together with its option bit, as if the caller
    // had given it. The string is allocated, so the test frees it.
    EXPECT_TRUE(f.s.options3 & SUB3_CWD);
    EXPECT_TRUE(f.req.options3 & SUB3_CWD);
    ASSERT_NE(f.s.cwd, nullptr);
    EXPECT_STREQ(f.s.cwd, "/tmp/envcwd");
    free(f.s.cwd);

    /* a modification keeps its own directory */
    Fixture m;
    // Needed again because the guard inside the new fixture has just unset the variable.
    EnvGuard jobCwd2("TVQ_JOB_CWD", "/tmp/envcwd");
    m.s.options |= SUB_MODIFY;
    ASSERT_EQ(m.run(), 0);
    EXPECT_STREQ(m.req.cwd, "x");
    EXPECT_FALSE(m.req.options3 & SUB3_CWD);
}

struct HostFileCase {
    const char *what;
    const char *hostFile;
    // In the form in which it is sent: empty stands for the home directory, and a relative path
    // counts from there.
    const char *subcwd; /* null: none */
    std::string wantPath;
};

TEST(OtherParams, HostFilePath) {
    std::string h = homeDir();
    const HostFileCase cases[] = {
        {"absolute", "/etc/hf", "x", "/etc/hf"},
        {"no submission directory", "hf", nullptr, "hf"},
        {"submission directory is home", "hf", "", h + "/hf"},
        {"absolute submission directory", "hf", "/tmp/s", "/tmp/s/hf"},
        {"submission directory below home", "hf", "x", h + "/x/hf"},
    };
    for (const HostFileCase &c : cases) {
        Fixture f;
        f.s.options4 |= SUB4_HOST_FILE;
        f.s.hostFile = (char *)c.hostFile;
        free(f.req.subcwd);
        // Set directly and not through submissionDir(), so that null can be tried as well.
        f.req.subcwd = c.subcwd ? strdup(c.subcwd) : nullptr;
        snprintf(f.cwd, sizeof f.cwd, "%s", c.subcwd ? c.subcwd : "");
        f.run(); /* the reading itself is not part of this check */
        ASSERT_NE(f.req.allocHostfilePath, nullptr) << c.what;
        EXPECT_EQ(std::string(f.req.allocHostfilePath), c.wantPath) << c.what;
        /* the file was handed to the reader, which reports its bad line */
        EXPECT_EQ(f.reply.badReqIndx, -1) << c.what;
    }
}

TEST(OtherParams, HostFileGivesTheHostsAndTheTaskCount) {
    char path[] = "/tmp/subhostsXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Lines for one host are added up, and a host without a count gets one task: hostA has 4 + 2 =
    // 6, hostB 1, so there are 7 tasks on 2 hosts.
    const char text[] = "hostA 4\nhostA 2\nhostB\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)(sizeof text - 1));
    close(fd);
    Fixture f;
    f.s.options4 |= SUB4_HOST_FILE;
    f.s.hostFile = path;
    EXPECT_EQ(f.run(), 0) << tvqerrno;
    EXPECT_EQ(f.req.numProcessors, 7);
    EXPECT_EQ(f.req.maxNumProcessors, 7);
    ASSERT_NE(f.req.allocHosts, nullptr);
    EXPECT_EQ(f.req.allocHosts->num, 2);
    EXPECT_EQ(f.req.allocHosts->slots[0], 6);
    // release() does not free the host list, so the test does.
    freeAllocHostInfo(&f.req.allocHosts);
    /* a bad line is named in the reply */
    fd = open(path, O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    // The zero count on the second line is the error; lines are counted from 1, hence the 2 in the
    // reply.
    ASSERT_EQ(write(fd, "hostA\nhostC 0\n", 14), 14);
    close(fd);
    // A new fixture starts with the marker in badReqIndx, so the line number must come from this
    // run.
    Fixture g;
    g.s.options4 |= SUB4_HOST_FILE;
    g.s.hostFile = path;
    EXPECT_EQ(g.run(), -1);
    EXPECT_EQ(tvqerrno, 654);
    EXPECT_EQ(g.reply.badReqIndx, 2);
    unlink(path);
}

TEST(OtherParams, HostFileRefusesHostsAndTaskCounts) {
    struct {
        const char *what;
        int options, num, max;
        // Switches the parameter that selects the wording: a refused task count gives 685 with it
        // and 657 without.
        bool hpc;
        int err; /* 0: passed on to the reader */
    } const cases[] = {
        {"host list", SUB_HOST, 0, 0, false, 657},
        {"task count", 0, 2, 2, false, 657},
        {"task count, task wording", 0, 2, 4, true, 685},
        {"queue default counts", 0, TVQ_SUB_DEFAULT_TASKS, TVQ_SUB_DEFAULT_TASKS, false, 0},
        {"all-slots counts", 0, 2147483647, 2147483647, false, 0},
        {"no counts", 0, 0, 0, true, 0},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.s.options |= c.options;
        f.s.numProcessors = c.num;
        f.s.maxNumProcessors = c.max;
        f.s.options4 |= SUB4_HOST_FILE;
        f.s.hostFile = (char *)"/etc/hf";
        char *savedHpc = tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue;
        tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = (char *)(c.hpc ? "y" : "n");
        // The cases that pass the check fail as well, in the reader, so the return value alone
        // does not separate them. badReqIndx does: it keeps -7 if the reader was not reached.
        EXPECT_EQ(f.run(), -1) << c.what;
        // Put back before the checks below, so that later tests see the old setting.
        tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue = savedHpc;
        if (c.err != 0) {
            EXPECT_EQ(tvqerrno, c.err) << c.what;
            EXPECT_EQ(f.reply.badReqIndx, -7) << c.what;
        } else {
            EXPECT_EQ(f.reply.badReqIndx, -1) << c.what; /* reached the reader */
        }
    }
}

TEST(OtherParams, SpoolingNeedsASpoolDirectoryAndACopy) {
    for (const char *disabled : {"Y", "n"}) {
        Fixture f;
        char *saved = tvqParams[TVQP_TVQ_DISABLE_DEFAULT_SPOOL_DIR].paramValue;
        tvqParams[TVQP_TVQ_DISABLE_DEFAULT_SPOOL_DIR].paramValue = (char *)disabled;
        f.s.options2 |= SUB2_IN_FILE_SPOOL;
        f.s.inFile = (char *)"in.txt";
        EXPECT_EQ(f.run(), -1);
        /* disabled: no directory to use; otherwise the copy as the user
         * finds no such file */
        EXPECT_EQ(tvqerrno, disabled[0] == 'Y' ? 265 : TVQE_SPOOL_NO_SOURCE) << disabled;
        // A failed copy must not leave a spool name behind.
        EXPECT_EQ(f.spool[0][0], '\0');

        // Assigned and not added, so the input file's spool bit is gone and only the command is
        // spooled.
        f.s.options2 = SUB2_JOB_CMD_SPOOL;
        EXPECT_EQ(f.run(), -1);
        EXPECT_EQ(tvqerrno, disabled[0] == 'Y' ? 265 : TVQE_SPOOL_NO_SOURCE) << disabled;
        EXPECT_STREQ(f.s.command, "sleep 10"); /* the record keeps its own program */
        tvqParams[TVQP_TVQ_DISABLE_DEFAULT_SPOOL_DIR].paramValue = saved;
    }
}

TEST(OtherParams, CopiedFieldsAndOwnStrings) {
    Fixture f;
    char resReq[] = "select[mem>1]";
    struct xFile xf[1];
    memset(xf, 0, sizeof xf);
    f.s.options |= SUB_RES_REQ | SUB_OTHER_FILES | SUB_IN_FILE;
    f.s.resReq = resReq;
    f.s.nxf = 1;
    f.s.xf = xf;
    f.s.inFile = (char *)"/dev/null";
    f.s.options3 |= SUB3_ABSOLUTE_PRIORITY;
    f.s.apsString = (char *)"aps";
    f.s.options4 |= SUB4_DATA_USER_GROUP;
    f.s.dataGrp = (char *)"dg";
    ASSERT_EQ(f.run(), 0) << tvqerrno;
    EXPECT_STREQ(f.req.resReq, "select[mem>1]");
    // The address has to differ: release() frees resReq and dataGrp, so the request needs copies.
    // The list of files is not copied, and xf is the caller's own array.
    EXPECT_NE(f.req.resReq, resReq);
    EXPECT_EQ(f.req.nxf, 1);
    EXPECT_EQ(f.req.xf, xf);
    EXPECT_STREQ(f.req.inFile, "/dev/null");
    EXPECT_STREQ(f.req.inFileSpool, "");
    EXPECT_STREQ(f.req.apsString, "aps");
    EXPECT_STREQ(f.req.dataGrp, "dg");
    EXPECT_NE(f.req.dataGrp, f.s.dataGrp);
    EXPECT_TRUE(f.req.options4 & SUB4_DATA_USER_GROUP);

    /* a reset of the absolute priority wins over its value */
    f.s.delOptions3 |= SUB3_ABSOLUTE_PRIORITY;
    // The option bit and the value are still set, yet the request now carries an empty string.
    ASSERT_EQ(f.run(), 0);
    EXPECT_STREQ(f.req.apsString, "");
}

/* The checked requeue text and its entries, and the staging records of a
 * data requirement, reach the request. */
TEST(OtherParams, RequeueValuesAndDataRequirement) {
    Fixture f;
    f.s.options3 |= SUB3_JOB_REQUEUE;
    f.s.requeueEValues = (char *)"EXCLUDE(1)  2";
    ASSERT_EQ(f.run(), 0) << tvqerrno;
    EXPECT_STREQ(f.req.requeueEValues, "EXCLUDE( 1 ) 2");
    // The count includes a closing entry of kind 255: the excluded 1, the plain 2 and the end make
    // three.
    ASSERT_EQ(f.req.requeue.numReqValues, 3);
    EXPECT_EQ(f.req.requeue.reqValues[0].kind, 1);
    EXPECT_EQ(f.req.requeue.reqValues[1].value, 2);
    EXPECT_EQ(f.req.requeue.reqValues[2].kind, 255);
    // The request keeps these freed pointers until the next run, which replaces them with null
    // even though it fails.
    free(f.req.requeueEValues);
    free(f.req.requeue.reqValues);

    f.s.requeueEValues = (char *)"all 5";
    EXPECT_EQ(f.run(), -1);
    EXPECT_EQ(tvqerrno, 301);
    EXPECT_EQ(f.req.requeueEValues, nullptr); /* nothing left for the caller to free */
    EXPECT_EQ(f.req.requeue.reqValues, nullptr);

    Fixture d;
    d.s.options4 |= SUB4_DATA_REQ;
    d.s.dataReq = (char *)"/tmp/a";
    ASSERT_EQ(d.run(), 0) << tvqerrno;
    ASSERT_EQ(d.req.nStinFile, 1);
    EXPECT_STREQ(d.req.stinFile[0].name, "/tmp/a");
    EXPECT_EQ(d.req.stinFile[0].size, ~(uint64_t)0);
    // A staging record owns its three strings, so they are freed before the array.
    free(d.req.stinFile[0].host);
    free(d.req.stinFile[0].name);
    free(d.req.stinFile[0].hash);
    free(d.req.stinFile);

    // A path that is not absolute is refused with an error number of its own.
    d.s.dataReq = (char *)"relative";
    EXPECT_EQ(d.run(), -1);
    EXPECT_EQ(tvqerrno, 708);
}

} // namespace

/* Without a requirement of its own the job takes the one the task list
 * gives its program; a requirement given wins. */
TEST(OtherParams, TaskListRequirementWhenNoneIsGiven) {
    tqtest::TempDir envdir, conf, home;
    // TAV_ENVDIR leads to the tav.conf written below, which names the directory holding tav.task.
    // The other variables are unset to keep the settings of the machine out.
    EnvGuard e1("TAV_ENVDIR", envdir.path.c_str()), e2("HOME", home.path.c_str()), e3("TAV_CONFDIR", nullptr),
        e4("TAV_TRS", nullptr), e5("TAV_ENABLE_KEP", nullptr);
    envdir.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=/serv\nTAV_ENABLE_KEP=n\n");
    // The entry holds the program name before the slash and its requirement after it.
    conf.write("tav.task", "Begin RemoteTasks\n\"sleep/type==any\"\nEnd RemoteTasks\n");
    Fixture f;
    // The entry says only "sleep", so the match has to ignore both the directory and the argument.
    f.cmd = "/bin/sleep 10";
    f.s.command = f.cmd.data();
    ASSERT_EQ(f.run(), 0) << tvqerrno;
    EXPECT_STREQ(f.req.resReq, "type==any");

    char mine[] = "mem>1";
    // The program is still in the list, but the requirement given with the option bit takes
    // precedence.
    f.s.options |= SUB_RES_REQ;
    f.s.resReq = mine;
    ASSERT_EQ(f.run(), 0) << tvqerrno;
    EXPECT_STREQ(f.req.resReq, "mem>1");
}
