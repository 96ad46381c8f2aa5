/*
 * Checks the static tables that describe submit parameters, then the copy-and-free cycle applied
 * to a submit record. The table tests compare rows with fixed expectations and with each other,
 * and write through row offsets into a real record. The copy tests follow one order:
 * saveAndChangeJobSubReq keeps the original pointers in a second record and puts private copies in
 * the first, freeMemoryJobSubReq releases those copies, and a plain assignment restores the
 * original. Pointer comparisons tell a copied field from a shared one.
 */
#include "batch/tvq.submit/tvq.submit.h"

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/batch/tvq.jsend/subrecord.h"

namespace {

using tqtest::blankSubmit;

// Rows 6, 7 and 8 must be empty strings rather than null: EXPECT_STREQ treats the two as
// different.
TEST(SubmitTables, LimitTextsKeepTheThreeEmptyRows) {
    const char *expected[TVQ_SUB_NLIMITS] = {
        "CPULIMIT", "FILELIMIT", "DATALIMIT", "STACKLIMIT", "CORELIMIT",    "MEMLIMIT",
        "",         "",          "",          "RUNLIMIT",   "PROCESSLIMIT", "THREADLIMIT"};
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++)
        EXPECT_STREQ(subRLimitText[i], expected[i]) << i;
    // A row with an empty text still has a parameter name.
    EXPECT_STREQ(subRLimitName[8], "TVQ_SUB_RLIMIT_SWAP");
}

TEST(SubmitTables, ParameterTableHas110NamedRowsThenANullName) {
    std::set<std::string> names;
    for (int i = 0; i < TVQ_SUB_NPARAMS; i++) {
        // Must stop the test here, because building a std::string from a null name below is
        // undefined.
        ASSERT_NE(jobSubReqParams[i].name, nullptr) << i;
        ASSERT_GE(jobSubReqParams[i].type, 1);
        ASSERT_LE(jobSubReqParams[i].type, 23);
        names.insert(jobSubReqParams[i].name);
    }
    // The set drops duplicates, so a full count proves that no name occurs twice.
    EXPECT_EQ(names.size(), (size_t)TVQ_SUB_NPARAMS);
    // The table holds one row beyond TVQ_SUB_NPARAMS; loops that stop at a null name, like the one
    // in the next test, depend on it.
    EXPECT_EQ(jobSubReqParams[TVQ_SUB_NPARAMS].name, nullptr);
    /* The twelve limit rows follow TVQ_SUB2_USE_RSV in limit order. */
    EXPECT_STREQ(jobSubReqParams[44].name, "TVQ_SUB2_USE_RSV");
    // In these rows the locator is the limit's index, not a byte offset, and bit -1 stands where
    // other rows hold an option bit. For example, i = 8 checks row 53, which must be
    // TVQ_SUB_RLIMIT_SWAP with locator 8.
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        EXPECT_STREQ(jobSubReqParams[45 + i].name, subRLimitName[i]);
        EXPECT_EQ(jobSubReqParams[45 + i].type, SUBPARAM_RLIMIT);
        EXPECT_EQ(jobSubReqParams[45 + i].locator, i);
        EXPECT_EQ(jobSubReqParams[45 + i].bit, -1);
    }
}

// For these rows the locator is a byte offset into struct submit. Storing a pointer through it and
// reading it back by member name catches a row that is tied to the wrong field.
TEST(SubmitTables, FieldRowsLocateTheirFields) {
    struct submit s = blankSubmit();
    char value[] = "v";
    struct {
        const char *name;
        char **field;
        int64_t bit;
    } rows[] = {{"TVQ_SUB_JOB_NAME", &s.jobName, SUB_JOB_NAME},
                {"TVQ_SWITCH_QUEUE", &s.queue, SUB_QUEUE},
                {"TVQ_SUB3_ABSOLUTE_PRIORITY", &s.apsString, SUB3_ABSOLUTE_PRIORITY},
                {"TVQ_SUB4_DATA_USER_GROUP", &s.dataGrp, SUB4_DATA_USER_GROUP},
                {"TVQ_SUB_COMMAND_LINE", &s.command, 0}};
    for (const auto &r : rows) {
        const struct subParamRow *row = nullptr;
        for (int i = 0; jobSubReqParams[i].name != nullptr; i++)
            if (strcmp(jobSubReqParams[i].name, r.name) == 0) row = &jobSubReqParams[i];
        ASSERT_NE(row, nullptr) << r.name;
        *(char **)((char *)&s + row->locator) = value;
        // Compares addresses, not text, so only a write to this very field passes.
        EXPECT_EQ(*r.field, value) << r.name;
        EXPECT_EQ(row->bit, r.bit) << r.name;
        *r.field = nullptr;
    }
}

/* A record whose every owned field points at the caller's storage. */
struct CallerRecord {
    char name[8] = "job";
    char cmd[8] = "sleep";
    char host0[8] = "hostA";
    char host1[8] = "hostB";
    // The pointer arrays refer to members of the same object, so a copied CallerRecord would still
    // point into the one it came from.
    char *hosts[2] = {host0, host1};
    char cl0[8] = "clu";
    char *clusters[1] = {cl0};
    char sub0[8] = "in";
    char exec0[8] = "out";
    struct xFile xf[1] = {{sub0, exec0, 3}};
    int keys[2] = {1045, 1060};
    char v0[8] = "2";
    char v1[8] = "x";
    char *values[2] = {v0, v1};
    submit_ext ext = {2, keys, values};
    char arm[TVQ_SUB_ARM_CORRELATOR_LEN];
    char grp0[8] = "g";
    char *excl[1] = {grp0};
    struct submit s;
    CallerRecord() {
        s = blankSubmit();
        // The bytes start 0, 1, 2, so a copy made as a C string would end at the first byte; the
        // correlator has to be copied by its fixed length.
        for (int i = 0; i < TVQ_SUB_ARM_CORRELATOR_LEN; i++)
            arm[i] = (char)i;
        // Only the name and host bits are set, yet the test below expects the files, clusters and
        // correlator to be copied too.
        s.options = SUB_JOB_NAME | SUB_HOST;
        s.jobName = name;
        s.command = cmd;
        s.numAskedHosts = 2;
        s.askedHosts = hosts;
        s.numAskedClusters = 1;
        s.askedClusters = clusters;
        s.nxf = 1;
        s.xf = xf;
        s.submitExt = &ext;
        s.armCorrelator = arm;
        s.numExcludeUsrGroups = 1;
        s.excludeUsrGroups = excl;
    }
};

TEST(SubmitCopy, CopyIsPrivateAndTheFreeLeavesTheCallerIntact) {
    CallerRecord c;
    struct submit saved;
    ASSERT_EQ(saveAndChangeJobSubReq(&c.s, &saved), 0);
    EXPECT_EQ(saved.jobName, c.name);
    /* Every owned pointer is now a separate allocation with equal content. */
    EXPECT_NE(c.s.jobName, c.name);
    EXPECT_STREQ(c.s.jobName, "job");
    EXPECT_NE(c.s.askedHosts, c.hosts);
    // The array and its strings are both copied; checking entry 1 shows that the copy goes past
    // the first entry.
    EXPECT_NE(c.s.askedHosts[1], c.host1);
    EXPECT_STREQ(c.s.askedHosts[1], "hostB");
    EXPECT_NE(c.s.xf, c.xf);
    EXPECT_NE(c.s.xf[0].subFn, c.sub0);
    EXPECT_STREQ(c.s.xf[0].execFn, "out");
    EXPECT_EQ(c.s.xf[0].options, 3);
    ASSERT_NE(c.s.submitExt, &c.ext);
    EXPECT_EQ(c.s.submitExt->num, 2);
    EXPECT_EQ(c.s.submitExt->keys[1], 1060);
    EXPECT_NE(c.s.submitExt->values[0], c.v0);
    EXPECT_STREQ(c.s.submitExt->values[0], "2");
    ASSERT_NE(c.s.armCorrelator, c.arm);
    EXPECT_EQ(memcmp(c.s.armCorrelator, c.arm, sizeof c.arm), 0);
    EXPECT_NE(c.s.askedClusters, c.clusters);
    /* Unset strings stay unset; the excluded groups stay shared. */
    EXPECT_EQ(c.s.queue, nullptr);
    EXPECT_EQ(c.s.excludeUsrGroups, c.excl);

    /* Changing the copy does not reach the caller's storage. */
    c.s.jobName[0] = 'X';
    EXPECT_STREQ(c.name, "job");

    // Releases the copies and clears their pointers. The caller's strings are members of a local
    // object, so passing one of them to free would be invalid.
    freeMemoryJobSubReq(&c.s);
    EXPECT_EQ(c.s.jobName, nullptr);
    EXPECT_EQ(c.s.askedHosts, nullptr);
    EXPECT_EQ(c.s.xf, nullptr);
    EXPECT_EQ(c.s.submitExt, nullptr);
    EXPECT_EQ(c.s.armCorrelator, nullptr);
    // The shared group list keeps its pointer through the free, unlike the copied fields.
    EXPECT_EQ(c.s.excludeUsrGroups, c.excl);
    // Has to follow the free: restoring first would lose the only pointers to the copies.
    c.s = saved;
    EXPECT_EQ(c.s.askedHosts[0], c.host0);
}

// The count, not the pointer, decides whether an array is copied: with 0 entries a non-null
// pointer passes through unchanged.
TEST(SubmitCopy, ArraysWithoutEntriesAreNeitherCopiedNorFreed) {
    CallerRecord c;
    c.s.numAskedHosts = 0; /* a stale pointer with no entries */
    c.s.nxf = 0;
    struct submit saved;
    ASSERT_EQ(saveAndChangeJobSubReq(&c.s, &saved), 0);
    EXPECT_EQ(c.s.askedHosts, c.hosts);
    EXPECT_EQ(c.s.xf, c.xf);
    /* The free must not release the caller's arrays (the sanitizer build
     * catches a free of stack storage). */
    freeMemoryJobSubReq(&c.s);
    // The pointer is cleared even though nothing was released, so the caller gets it back only
    // from the saved record.
    EXPECT_EQ(c.s.askedHosts, nullptr);
    c.s = saved;
}

TEST(SubmitCopy, NullArgumentsAreRefusedOrIgnored) {
    struct submit saved;
    EXPECT_EQ(saveAndChangeJobSubReq(nullptr, &saved), -1);
    // Returning without a crash is the whole check here.
    freeMemoryJobSubReq(nullptr);
    struct submit s = blankSubmit();
    // A record with no fields set is valid input, unlike a null one, and goes through the same
    // copy and free.
    ASSERT_EQ(saveAndChangeJobSubReq(&s, &saved), 0);
    freeMemoryJobSubReq(&s);
}

} // namespace
