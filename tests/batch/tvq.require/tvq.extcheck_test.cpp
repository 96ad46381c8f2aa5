/*
 * Feeds external scheduling option strings to the CPUSET, RMS, PSET, X1, CRAYLINUX and SLURM
 * syntax checks and compares the return codes, error texts and parsed records. Most of the work is
 * table driven: a row pairs an input with the code it must give, and separate steps then look at
 * the record left by a chosen input. The CPUSET check answers 0 or -1 and explains a failure
 * through its error string. The RMS, PSET, X1 and SLURM checks answer 1 when their options were
 * found and accepted, 0 when the text holds none, and a negative code for an error. Strings that a
 * check stores in a caller's record are released here by the test.
 */
#include "batch/tvq.require/tvq.extcheck.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "tests/standins/testutil.h"

namespace {

struct CpusetCase {
    const char *text;
    int rc;
    const char *error; /* prefix of the error text, or null */
};

// Return code 0 covers two outcomes: the options are valid, or the text holds nothing for this
// check, as with an empty string or XCPUSET[CPU_LIST=a].
TEST(CpusetCheck, SectionOldSyntaxAndRules) {
    // Keys written outside the brackets (old syntax) and inside them are judged together, so
    // CPU_LIST=1 after CPUSET[CPUSET_TYPE=none] still conflicts. The two forms have different
    // limits: MAX_CPU_PER_NODE=0 passes alone but is refused inside the section. A backwards CPU
    // range such as 3-1 passes here, whereas the PSET check refuses one.
    const CpusetCase cases[] = {
        {"CPUSET[CPUSET_TYPE=dynamic;CPU_LIST=0-3,8;CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE|cpuset_memory_local]",
         0, nullptr},
        {"CPUSET[CPUSET_NAME=myset]", 0, nullptr},
        {"SGI_CPUSET[CPUSET_NAME=myset;NODE_EX=y]", 0, nullptr},
        {"CPUSET[CPUSET_NAME=myset;MAX_RADIUS=2]", -1,
         "cpusetSyntaxCheck(): CPUSET_NAME cannot coexist with"},
        {"CPUSET[CPUSET_TYPE=dynamic;CPUSET_NAME=a]", -1,
         "cpusetSyntaxCheck(): CPUSET_NAME parameter cannot coexist with CPUSET_TYPE=dynamic."},
        {"CPUSET[CPUSET_TYPE=static]", -1,
         "cpusetSyntaxCheck(): CPUSET_NAME parameter must be defined, if CPUSET_TYPE=static."},
        {"CPUSET[CPUSET_TYPE=none;CPU_LIST=1]", -1,
         "cpusetSyntaxCheck(): CPUSET_TYPE=none cannot coexist with other parameters."},
        {"CPUSET[CPUSET_TYPE=none];CPU_LIST=1", -1,
         "cpusetSyntaxCheck(): CPUSET_TYPE=none cannot coexist with other parameters."},
        {"CPU_LIST=1,2;CPUSET[CPU_LIST=3]", -1,
         "checkOldSyntax(): syntax error, CPU_LIST has been previously defined."},
        {"CPUSET[CPUSET_TYPE=static;CPUSET_TYPE=dynamic]", -1,
         "checkNewSyntax(): syntax error, CPUSET_TYPE has been previously defined."},
        {"CPUSET[CPU_LIST=1-]", -1, "checkCpuList(): The CPU ID after '-' must be a positive integer or 0"},
        {"CPUSET[CPU_LIST=3-1]", 0, nullptr},
        {"CPUSET[CPU_LIST=1, ,2]", -1, "checkCpuList(): The CPU ID must be a positive integer or 0"},
        {"CPUSET[MEM_LIST=x]", -1, "checkMemList(): The MEM NODE ID must be a positive integer or 0"},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_POLICY_KILL]", -1,
         "cpusetSyntaxCheck(): CPUSET_POLICY_PAGE or CPUSET_POLICY_KILL require CPUSET_MEMORY_MANDATORY."},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_POLICY_KILL|CPUSET_MEMORY_MANDATORY]", 0, nullptr},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_MEMORY_MANDATORY;NODE_EX=n]", -1,
         "cpusetSyntaxCheck(): NODE_EX must be y|Y if CPUSET_MEMORY_MANDATORY is specified."},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_MEMORY_MANDATORY;MAX_CPU_PER_NODE=2]", -1,
         "cpusetSyntaxCheck(): MAX_CPU_PER_NODE and CPUSET_MEMORY_MANDATORY cannot be used together."},
        {"CPUSET[NODE_EX=y;MAX_CPU_PER_NODE=2]", -1,
         "cpusetSyntaxCheck(): NODE_EX cannot coexist with MAX_CPU_PER_NODE."},
        {"CPUSET[CPUSET_OPTIONS=BOGUS]", -1, "checkCpusetOptions(): BOGUS is not a valid CPUSET option"},
        {"CPUSET[CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE| |CPUSET_MEMORY_LOCAL]", -1,
         "checkCpusetOptions(): empty option in front of '|'."},
        {"CPUSET[MAX_CPU_PER_NODE=0]", -1,
         "checkNewSyntax(): syntax error, the value of MAX_CPU_PER_NODE should be a positive integer."},
        {"MAX_CPU_PER_NODE=0", 0, nullptr},
        {"MAX_CPU_PER_NODE=x", -1,
         "checkOldSyntax(): syntax error, the value of MAX_CPU_PER_NODE should be a positive integer or 0."},
        {"CPUSET[MAX_RADIUS=0;RESUME_OPTION=orig_cpus]", 0, nullptr},
        {"CPUSET[RESUME_OPTION=SOME]", -1, "checkResumeOption(): unknown RESUME_OPTION SOME."},
        {"CPUSET[NODE_EX=maybe]", -1, "checkNodeexOption(): unknown NODE_EX maybe."},
        {"CPUSET[CPUSET_TYPE=odd]", -1, "checkCpusetType(): unknown CPUSET_TYPE odd."},
        {"CPUSET[FOO=1]", -1, "checkNewSyntax(): syntax error, unknown keyword FOO."},
        {"CPUSET[justaword]", -1, "checkNewSyntax(): syntax error, justaword does not follow"},
        {"XCPUSET[CPU_LIST=a]", 0, nullptr},
        {"CPUSET[", -1, "cpusetSyntaxCheck(): syntax error, [] are not matched"},
        {"", 0, nullptr},
    };
    for (const CpusetCase &c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each row keeps values found in one text from affecting the next.
        cpusetExtSchedOpt *obj = createCpusetExtSchedOptObj();
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(cpusetSyntaxCheck(c.text, obj), c.rc);
        if (c.error != nullptr) {
            // rfind with position 0 can match only at the start, so this is a prefix test; the
            // rest of the message may vary.
            EXPECT_EQ(std::string(cpusetStrError()).rfind(c.error, 0), 0u) << cpusetStrError();
        }
        freeCpusetExtSchedOptObj(obj);
    }
}

TEST(CpusetCheck, ObjectHoldsWhatWasFound) {
    // One object goes through two successful checks below, which shows that a second check
    // replaces what the first one found.
    cpusetExtSchedOpt *obj = createCpusetExtSchedOptObj();
    ASSERT_EQ(
        cpusetSyntaxCheck("CPUSET[CPUSET_TYPE=dynamic;CPU_LIST=0-3,8,,;CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE|"
                          "cpuset_memory_local;MAX_RADIUS=3]",
                          obj),
        0);
    EXPECT_EQ(obj->type, CPUSET_TYPE_DYNAMIC);
    // The input was 0-3,8,, and the stored list has lost its trailing commas.
    EXPECT_STREQ(obj->cpuList, "0-3,8");
    // The two options given occupy the two lowest bits. The second was written in lower case, so
    // option names match without regard to case.
    EXPECT_EQ(obj->options, 0x03u);
    EXPECT_EQ(obj->maxRadius, 3);
    // MAX_CPU_PER_NODE was not in the text, and -1 marks it as unset; 0 could not do so, since the
    // old syntax accepts it as a value.
    EXPECT_EQ(obj->maxCpuPerNode, -1);
    // The mask limits the comparison to the four keys given in the text; other bits of the field
    // are not examined.
    EXPECT_EQ(
        obj->given &
            (CPUSET_GIVEN_TYPE | CPUSET_GIVEN_CPULIST | CPUSET_GIVEN_OPTIONS | CPUSET_GIVEN_MAXRADIUS),
        (unsigned)(CPUSET_GIVEN_TYPE | CPUSET_GIVEN_CPULIST | CPUSET_GIVEN_OPTIONS | CPUSET_GIVEN_MAXRADIUS));
    /* a name alone makes a static cpuset */
    ASSERT_EQ(cpusetSyntaxCheck("CPUSET[CPUSET_NAME=myset]", obj), 0);
    // The object held the dynamic type from the first check, so this also proves that the old type
    // does not linger and clash with the name.
    EXPECT_EQ(obj->type, CPUSET_TYPE_STATIC);
    EXPECT_STREQ(obj->name, "myset");
    // The copy lives on the stack, so its strings are freed one by one below instead of through
    // the object's own free function. Zeroed pointers are harmless there, as free accepts null.
    cpusetExtSchedOpt copy = {};
    ASSERT_EQ(dupCpusetExtSchedOptObj(&copy, obj), 0);
    EXPECT_STREQ(copy.name, "myset");
    // The copy must own its own string; a shared pointer would be freed twice, once here and once
    // with the object.
    EXPECT_NE(copy.name, obj->name);
    free(copy.name);
    free(copy.cpuList);
    free(copy.memList);
    // A null destination, or a null object in the next call, is reported as -1 even though the
    // rest of the call is valid.
    EXPECT_EQ(dupCpusetExtSchedOptObj(nullptr, obj), -1);
    EXPECT_EQ(cpusetSyntaxCheck("CPUSET[CPUSET_NAME=a]", nullptr), -1);
    freeCpusetExtSchedOptObj(obj);
    freeCpusetExtSchedOptObj(nullptr);

    // The wanted name is placed second on purpose: with nRes 2 it is found, with nRes 1 it lies
    // beyond the count and must not be seen.
    char cpuset[] = "cpuset", other[] = "gpu";
    char *names[] = {other, cpuset};
    hostInfo host = {};
    host.nRes = 2;
    host.resources = names;
    EXPECT_EQ(checkCpusetBooleanRsrc(&host), 1);
    host.nRes = 1;
    EXPECT_EQ(checkCpusetBooleanRsrc(&host), 0);
    EXPECT_EQ(checkCpusetBooleanRsrc(nullptr), 0);
}

/* With trace logging on, a valid check writes the object it found, one
 * debug line per key, in a fixed order. */
TEST(CpusetCheck, TraceWritesTheObjectFound) {
    // The expected lines are compared exactly, including the label, which differs for the radius:
    // MAX_RADIUS= when set, MAXRADIUS when unset. Options come out in the fixed order whatever
    // order they were typed in, and a key given empty is printed differently from one left out.
    struct Case {
        const char *text;
        const char *lines;
    } cases[] = {
        {"CPUSET[CPUSET_TYPE=dynamic;CPU_LIST=0-3,8;CPUSET_OPTIONS=cpuset_memory_local|CPUSET_CPU_EXCLUSIVE;"
         "MAX_RADIUS=2;RESUME_OPTION=ORIG_CPUS;MEM_LIST=0,1;MAX_CPU_PER_NODE=4;NODE_EX=n]",
         "The CPUSET external scheduling options are:\n"
         "CPUSET_TYPE=dynamic\n"
         "CPUSET_NAME is not specified\n"
         "MAX_RADIUS=2\n"
         "RESUME_OPTION=ORIG_CPUS\n"
         "CPULIST=0-3,8\n"
         "MEMLIST=0,1\n"
         "CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE|CPUSET_MEMORY_LOCAL\n"
         "MAX_CPU_PER_NODE=4\n"
         "NODE_EX=n\n"},
        /* a name alone: the type it implies, every other key unset */
        {"CPUSET[CPUSET_NAME=myset]", "The CPUSET external scheduling options are:\n"
                                      "CPUSET_TYPE=static\n"
                                      "CPUSET_NAME=myset\n"
                                      "MAXRADIUS is not specified\n"
                                      "RESUME_OPTION is not specified\n"
                                      "CPULIST is not specified\n"
                                      "MEMLIST is not specified\n"
                                      "CPUSET_OPTIONS is not specified\n"
                                      "MAX_CPU_PER_NODE is not specified\n"
                                      "NODE_EX is not specified\n"},
        /* keys given empty */
        {"CPUSET[CPUSET_TYPE=;CPUSET_OPTIONS=;RESUME_OPTION=;NODE_EX=y]",
         "The CPUSET external scheduling options are:\n"
         "CPUSET_TYPE=NO_TYPE\n"
         "CPUSET_NAME is not specified\n"
         "MAXRADIUS is not specified\n"
         "RESUME_OPTION=ANY_CPUS\n"
         "CPULIST is not specified\n"
         "MEMLIST is not specified\n"
         "CPUSET_NO_OPTION\n"
         "MAX_CPU_PER_NODE is not specified\n"
         "NODE_EX=y\n"},
    };
    // The log classes are global to the program, so the former value is kept and put back after
    // the last capture.
    const int saved = logclass;
    logclass |= LC_TRACE;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        cpusetExtSchedOpt *obj = createCpusetExtSchedOptObj();
        // Each case has its own capture, so the text searched below holds no lines from an earlier
        // case.
        tqtest::LogCapture log;
        ASSERT_EQ(cpusetSyntaxCheck(c.text, obj), 0) << cpusetStrError();
        const std::string &all = log.text();
        // Other log lines may come before the heading, but the comparison runs from the heading to
        // the end of the log, so nothing may follow the object's last line.
        size_t at = all.find("The CPUSET external scheduling options are:");
        ASSERT_NE(at, std::string::npos) << all;
        EXPECT_EQ(all.substr(at), c.lines);
        EXPECT_EQ(log.level("CPULIST"), LOG_DEBUG);
        freeCpusetExtSchedOptObj(obj);
    }
    {
        // A null object yields this single line and nothing else, as the whole captured text is
        // compared.
        tqtest::LogCapture log;
        prtCpusetExtSchedOpt(nullptr);
        EXPECT_EQ(log.text(), "NULL cpuset ext sched opt\n");
    }
    logclass = saved;
}

TEST(RmsCheck, CodesAndTexts) {
    char big[] = "64";
    // A table ends with a null name. With a null value the built-in ptile limit applies and 33 is
    // refused (-5); the value 64 in the other table raises the limit, and the same text gives 1.
    struct config_param none[] = {{"TVQ_RMS_MAXPTILE", nullptr}, {nullptr, nullptr}};
    struct config_param wide[] = {{"TVQ_RMS_MAXPTILE", big}, {nullptr, nullptr}};
    // Without brackets, keys count only once a scheme word has been read: ptile=99;RMS_SNODE gives
    // 0, while RMS_SNODE;ptile=99 gives -5. An unknown key is an error inside the brackets (-1)
    // but ignored in the old syntax.
    struct Case {
        const char *text;
        int rc;
        struct config_param *table;
    } cases[] = {
        {"RMS[RMS_SNODE;ptile=4]", 1, none},
        {"RMS[]", 1, none},
        {"RMS[ ptile = 4 ]", 1, none},
        {"RMS[ptile=33]", -5, none},
        {"RMS[ptile=33]", 1, wide},
        {"RMS[ptile=0x10]", 1, none},
        {"RMS[nodes=1025]", -4, none},
        {"RMS[nodes=4;ptile=2]", -2, none},
        {"RMS[rails=2;railmask=3]", -3, none},
        {"RMS[rails=33]", -6, none},
        {"RMS[railmask=-1]", 1, none},
        {"RMS[ptile]", -9, none},
        {"RMS[rails]", -10, none},
        {"RMS[railmask]", -11, none},
        {"RMS[nodes]", -8, none},
        {"RMS[ptile=]", 1, none},
        {"RMS[ptile=4x]", -5, none},
        {"RMS[foo=1]", -1, none},
        {"RMS[RMS_SLOAD;RMS_SNODE]", -14, none},
        {"RMS[RMS_SLOAD;RMS_SLOAD]", -14, none},
        {"RMS[base]", -12, none},
        {"RMS[ptile=2", -22, none},
        {"RMS_SNODE;ptile=4", 1, none},
        {"ptile=99;RMS_SNODE", 0, none},
        {"RMS_SNODE;ptile=99", -5, none},
        {"ptile=2", 0, none},
        {"RMS_SNODE;foo=1", 1, none},
        {"XRMS[ptile=99]", 0, none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rmsSyntaxCheck(c.text, c.table), c.rc) << c.text;
    // These two lengths sit on either side of the limit: 63 characters are accepted and 64 give
    // -13.
    std::string base63 = "RMS[base=" + std::string(63, 'b') + "]",
                base64 = "RMS[base=" + std::string(64, 'b') + "]";
    EXPECT_EQ(rmsSyntaxCheck(base63.c_str(), none), 1);
    EXPECT_EQ(rmsSyntaxCheck(base64.c_str(), none), -13);
    // The text belongs to the latest failed check, so it has to be read before another check is
    // run.
    EXPECT_STREQ(getRmsErrStr(), "rmsSyntaxCheck: RMS base value is too long.");
    EXPECT_EQ(rmsSyntaxCheck("RMS[RMS_SLOAD;RMS_SNODE]", none), -14);
    EXPECT_STREQ(getRmsErrStr(),
                 " rmsSyntaxCheck: Cannot have more than one RMS scheme option in -extsched/-ext. ");

    // The kind fields tell which of two rival keys was used, and the value fields hold its number:
    // nodes=8 gives kind 2 with value 8, and railmask=0x3 gives kind 2 with value 3, the
    // hexadecimal form being understood.
    rmsExtOptions rec = {};
    ASSERT_EQ(parseRmsOptions("RMS[RMS_MCONT;nodes=8;railmask=0x3;base=n1]", &rec, none), 1);
    EXPECT_EQ(rec.scheme, 3);
    EXPECT_EQ(rec.allocKind, 2);
    EXPECT_EQ(rec.allocValue, 8);
    EXPECT_EQ(rec.railKind, 2);
    EXPECT_EQ(rec.railValue, 3);
    EXPECT_STREQ(rec.base, "n1");
    // Without a record to fill the parser answers 0, though the same text is valid.
    EXPECT_EQ(parseRmsOptions("RMS[ptile=2]", nullptr, none), 0);
}

/* Items of the old syntax that are no RMS keyword are let through and
 * noted only at the most detailed debug level. */
TEST(RmsCheck, IgnoredOldSyntaxItemsAreTheMostDetailedDebugLines) {
    struct config_param none[] = {{"TVQ_RMS_MAXPTILE", nullptr}, {nullptr, nullptr}};
    const char line[] = "parseRmsOptions: ignore syntax check for <foo=1>";
    tqtest::LogCapture log;
    EXPECT_EQ(rmsSyntaxCheck("RMS_SNODE;foo=1", none), 1);
    EXPECT_TRUE(log.has(line)) << log.text();
    // The first check's line must go, or the search after the second check would find it again.
    log.clear();
    // This mask lets LOG_DEBUG2 and anything more severe through, so the missing line must have a
    // less severe level. The return code does not depend on the mask.
    tq_setlogmask(LOG_UPTO(LOG_DEBUG2));
    EXPECT_EQ(rmsSyntaxCheck("RMS_SNODE;foo=1", none), 1);
    EXPECT_FALSE(log.has(line)) << log.text();
}

TEST(PsetX1CraylinuxCheck, Codes) {
    struct config_param none[] = {{"TVQ_PSET_MAXPTILE", nullptr}, {nullptr, nullptr}};
    // An empty value does not count as given: CELLS=;PTILE=4 passes where CELLS=2;PTILE=4
    // conflicts (-5). An unclosed bracket gives -2 in a PSET section and -100 in another one, even
    // though a well-formed foreign section is simply skipped (0).
    struct Case {
        const char *text;
        int rc;
    } pset[] = {
        {"PSET[CELLS=2]", 1},
        {"PSET[PTILE=4;CELL_LIST=0-3,8]", 1},
        {"PSET[CELLS=2;PTILE=4]", -5},
        {"PSET[CELLS=;PTILE=4]", 1},
        {"PSET[PTILE=65]", -7},
        {"PSET[PTILE=+4]", -7},
        {"PSET[CELLS=0]", -6},
        {"PSET[CELL_LIST=128]", -11},
        {"PSET[CELL_LIST=5-2]", -10},
        {"PSET[CELL_LIST=0x7f]", 1},
        {"PSET[CELL_LIST=-3]", -10},
        {"PSET[CELL_LIST=1-]", -10},
        {"PSET[CELL_LIST=5-2,200]", -11},
        /* a backwards range does not end the check: a later error is the one told */
        {"PSET[CELL_LIST=5-2;FOO=1]", -8},
        {"PSET[CELL_LIST=5-2;PTILE=99]", -7},
        {"PSET[CELL_LIST=5-2;CELL_LIST=1]", -4},
        {"PSET[CELL_LIST=5-2;CELLS=2]", -10},
        {"PSET[CELL_LIST=5-2,3-1;PTILE=2]", -10},
        {"PSET[PTILE=2;PTILE=3]", -4},
        {"PSET[FOO=1]", -8},
        {"PSET[CELLS]", -9},
        {"PSET[ ]", 1},
        {"MYPSET[A]", 0},
        {"MYPSET[A", -100},
        {"PSET[CELLS=2", -2},
        {"MYPSET[A];PSET[CELLS=3]", 1},
    };
    for (const Case &c : pset)
        EXPECT_EQ(psetSyntaxCheck(c.text, nullptr, none), c.rc) << c.text;
    EXPECT_STREQ(psetStrError(-11), "Syntax error, cell id in PSET CELL_LIST must be between 0 and 127");
    EXPECT_STREQ(psetStrError(-100), "External scheduler options syntax error");
    // An unknown code gives an empty string here, not null; the CRAYLINUX counterpart below names
    // the number instead.
    EXPECT_STREQ(psetStrError(-42), "");

    psetExtOptions rec = {};
    ASSERT_EQ(psetSyntaxCheck("PSET[PTILE=;CELL_LIST= 0-3 ]", &rec, none), 1);
    // A key given empty is stored as -1, while CELLS, absent from the text, stays 0. The cell list
    // is stored without its surrounding blanks, in memory the caller must free.
    EXPECT_EQ(rec.ptile, -1);
    EXPECT_EQ(rec.cells, 0);
    EXPECT_STREQ(rec.cellList, "0-3");
    free(rec.cellList);

    // Starting from -1 shows that the check really writes the mode.
    int mode = -1;
    EXPECT_EQ(crayX1SyntaxCheck("X1[MSP]", &mode, none), 1);
    EXPECT_EQ(mode, 1);
    // Names match in either case, so msp;MSP is a repeat (-4), while MSP;SSP is a conflict (-7).
    // An empty section still counts as found.
    Case x1[] = {{"X1[msp;MSP]", -4}, {"X1[MSP;SSP]", -7}, {"X1[MSP=1]", -6},
                 {"X1[VECTOR]", -5},  {"X1[ ]", 1},        {"", 0},
                 {"X1[SSP", -2}};
    for (const Case &c : x1)
        EXPECT_EQ(crayX1SyntaxCheck(c.text, nullptr, none), c.rc) << c.text;
    EXPECT_STREQ(crayX1StrError(-7),
                 "Syntax error, you cannot specify both MSP and SSP in the X1 external scheduler option");

    // The flags start at 5 to prove that the check resets them.
    craylinuxExtOptions cl = {nullptr, 5};
    EXPECT_EQ(craylinuxSyntaxCheck("CRAYLINUX[anything at all]", &cl, none), 1);
    EXPECT_STREQ(cl.text, "anything at all");
    EXPECT_EQ(cl.flags, 0);
    free(cl.text);
    // The record still carries the pointer just freed, so the check must overwrite it without
    // reading or freeing it. Empty brackets give an allocated empty string, not null.
    EXPECT_EQ(craylinuxSyntaxCheck("CRAYLINUX[]", &cl, none), 1);
    EXPECT_STREQ(cl.text, "");
    free(cl.text);
    EXPECT_STREQ(craylinuxStrError(-9), "Syntax error, Unknown Error <-9>");
}

TEST(SlurmCheck, CodesAndRecord) {
    // A repeated key gives -52 for nodes, but a repeated constraint gives the constraint's own
    // code, -57. In a constraint an operator may end the text but not begin it. In a host list a
    // comma inside brackets does not split names, and nothing may follow the closing bracket of a
    // name.
    struct Case {
        const char *text;
        int rc;
    } cases[] = {
        {"SLURM[nodes=2-4;mincpus=2;mem=1024;tmp=100;contiguous=yes]", 1},
        {"SLURM[]", 1},
        {"SLURM[ ; ]", 1},
        {"SLURM[nodes=4-2]", -53},
        {"SLURM[nodes=]", 1},
        {"SLURM[nodes=2;nodes=3]", -52},
        {"SLURM[mem=1g]", -55},
        {"SLURM[mincpus=x]", -54},
        {"SLURM[tmp=-1]", -56},
        {"SLURM[tmp]", -6},
        {"SLURM[gpus=1]", -51},
        {"SLURM[constraint=intel&ib|fast]", 1},
        {"SLURM[constraint=&intel]", -57},
        {"SLURM[constraint=a b]", -57},
        {"SLURM[constraint=intel&]", 1},
        {"SLURM[constraint=a;constraint=b]", -57},
        {"SLURM[nodelist=h[1-3,5],gpu_01]", 1},
        {"SLURM[nodelist=h[1-3]x]", -58},
        {"SLURM[exclude=1host]", -59},
        {"SLURM[nodelist=h[[1]]]", -58},
        {"SLURM[contiguous=No]", 1},
        {"SLURM[contiguous=maybe]", -60},
        {"SLURM[nodes=2", -4},
        {"xSLURM[nodes=2]", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(slurmSyntaxCheck(c.text, nullptr), c.rc) << c.text;
    // Null text is treated like text without SLURM options.
    EXPECT_EQ(slurmSyntaxCheck(nullptr, nullptr), 0);

    // Keys given empty differ from keys left out: empty nodes sets both bounds to -1 and an empty
    // nodelist becomes the disable marker, while the absent exclude stays null. contiguous=No is
    // also stored as -1.
    slurmExtOptions rec = {};
    ASSERT_EQ(slurmSyntaxCheck("SLURM[nodes=;contiguous=No;nodelist=;constraint=intel]", &rec), 1);
    EXPECT_EQ(rec.nodesMin, -1);
    EXPECT_EQ(rec.nodesMax, -1);
    EXPECT_EQ(rec.contiguous, -1);
    EXPECT_STREQ(rec.nodelist, EXTSCH_OPTION_DISABLE);
    EXPECT_STREQ(rec.constraint, "intel");
    EXPECT_EQ(rec.exclude, nullptr);
    free(rec.nodelist);
    free(rec.constraint);

    // No accepted range can produce -5, so it reveals whether a bound was written.
    int lo = -5, hi = -5;
    EXPECT_EQ(check_range_exp(&lo, &hi, "0-0"), 1);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    lo = hi = -5;
    EXPECT_EQ(check_range_exp(&lo, &hi, " 3 "), 1);
    EXPECT_EQ(lo, 3);
    // A single number sets the lower bound only; the upper one keeps what the caller had there.
    EXPECT_EQ(hi, -5);
    EXPECT_EQ(check_range_exp(&lo, &hi, "-3"), -1);
    EXPECT_EQ(check_range_exp(&lo, &hi, "+3"), -1);
    // Blank text is no error but gives 0, and the next call shows null text giving -3.
    EXPECT_EQ(check_range_exp(&lo, &hi, "  "), 0);
    EXPECT_EQ(check_range_exp(&lo, &hi, nullptr), -3);
    // The list is handed back as an allocated copy with its blanks kept, unlike the PSET cell
    // list.
    char *list = nullptr;
    EXPECT_EQ(check_node_list(&list, " a,b[1-2] "), 1);
    EXPECT_STREQ(list, " a,b[1-2] ");
    free(list);
    EXPECT_EQ(check_node_list(nullptr, "a"), -3);
}

} // namespace
