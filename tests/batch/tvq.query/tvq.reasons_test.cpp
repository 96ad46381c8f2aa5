/* Pending and suspending reason texts: the built-in table and its look-ups,
 * the old form over reason words (code families, host grouping with and
 * without a head, remote hosts), the master's custom texts, the detailed
 * form at levels 1 to 3 with its cache, and the suspend precedence.
 *
 * The query's tables (string tables, custom texts) are filled here the way
 * the open of a classic query fills them. */
#include "batch/tvq.query/tvq.reasons.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "kernel/modules/util/lib.table.h"

namespace {

// Packs a reason word: the code in the low 16 bits, the host number above them. word(1303, 2) is 2
// * 65536 + 1303 = 132375. Host 0 marks a reason that concerns the job and not a host, and real
// hosts count from 1.
int word(int code, int host = 0) {
    return (host << 16) | code;
}

/* Adds key -> text to a table of the query, creating the table. */
void put(hTab *t, const std::string &key, const char *text) {
    // A null slotPtr means that the table was never set up, so the first entry initializes it. The
    // entry keeps the text pointer itself and no copy, so the text must outlive the table's use;
    // the tests pass string literals.
    if (t->slotPtr == nullptr) h_initTab_(t, 16);
    int isNew = 0;
    h_addEnt_(t, key.c_str(), &isNew)->hData = (int *)const_cast<char *>(text);
}

/* String number id of string table 7. */
void putString(int id, const char *text) {
    // Strings are found in two steps: strRefTab maps the table number "7" to an inner table, which
    // maps the decimal string number to its text. The inner table is made only when the outer
    // entry is new, so later calls add to it.
    int isNew = 0;
    if (strRefTab.slotPtr == nullptr) h_initTab_(&strRefTab, 4);
    hEnt *e = h_addEnt_(&strRefTab, "7", &isNew);
    if (isNew) {
        hTab *inner = static_cast<hTab *>(calloc(1, sizeof(hTab)));
        h_initTab_(inner, 16);
        e->hData = (int *)inner;
    }
    put(reinterpret_cast<hTab *>(e->hData), std::to_string(id), text);
}

/* A head with local host names and, optionally, one remote cluster. */
struct Head {
    // The vectors own the names, and the pointer arrays and h point into them and into this
    // object. A copied Head would still point into the one it was copied from, and changing the
    // names after construction would leave stale pointers.
    std::vector<std::string> local, remote;
    std::vector<char *> localPtr, remotePtr;
    char **remoteTabs[1];
    int remoteCounts[1];
    struct jobInfoHead h;
    Head(std::vector<std::string> l, std::vector<std::string> r = {})
        : local(std::move(l)), remote(std::move(r)) {
        memset(&h, 0, sizeof h);
        for (std::string &s : local)
            localPtr.push_back(s.data());
        for (std::string &s : remote)
            remotePtr.push_back(s.data());
        h.numHosts = (int)local.size();
        h.hostNames = localPtr.data();
        // Without remote names the cluster count stays 0 from the memset, and the remote pointers
        // stay null.
        if (!remote.empty()) {
            remoteTabs[0] = remotePtr.data();
            remoteCounts[0] = (int)remote.size();
            h.numClusters = 1;
            h.remoteHosts = remoteTabs;
            h.numRemoteHosts = remoteCounts;
        }
    }
};

// The position is the load index number, so the order matters: code 2005 is base 2001 plus 4 and
// must name pg.
char *builtInNames[] = {(char *)"r15s", (char *)"r1m", (char *)"r15m", (char *)"ut",
                        (char *)"pg",   (char *)"io",  (char *)"ls",   (char *)"it",
                        (char *)"tmp",  (char *)"swp", (char *)"mem"};
struct loadIndexLog builtInLd = {11, builtInNames};

// The words are taken by value, so a call that writes to its word list cannot alter a case table.
// The returned text is copied into a std::string at once, so that it no longer depends on the
// library's storage.
std::string oldForm(std::vector<int> words, struct jobInfoHead *head = nullptr, int clusterIdx = -1,
                    struct loadIndexLog *ld = &builtInLd) {
    return tvq_pendreason((int)words.size(), words.data(), head, ld, clusterIdx);
}

/* ---- The table ---- */

TEST(PendMsg, TableEndsWithItsEndRowAndKeepsTextsVerbatim) {
    const struct pendMsgEnt *tab = nullptr;
    // The count of 480 includes the end row, whose null message stops a scan. That leaves 479 rows
    // with text, at indexes 0 to 478.
    ASSERT_EQ(getPendingReasonMsg(&tab), 480);
    EXPECT_EQ(tab[479].message, nullptr);
    EXPECT_EQ(getPendingReasonMsg(nullptr), -1);
    std::map<int, int> firstRow;
    for (int i = 0; i < 479; i++) {
        ASSERT_NE(tab[i].message, nullptr) << i;
        EXPECT_TRUE(tab[i].category == -2 || (tab[i].category >= 0 && tab[i].category <= 4))
            << tab[i].reasonCode;
        EXPECT_TRUE(tab[i].schedObjCnt >= 0 && tab[i].schedObjCnt <= 4) << tab[i].reasonCode;
        EXPECT_FALSE(tab[i].reasonCode >= 20001 && tab[i].reasonCode <= 25000)
            << "site-defined codes have no row";
        // emplace ignores a code that is already present, so the map counts distinct codes: 479
        // rows with one repeated code give 478.
        firstRow.emplace(tab[i].reasonCode, i);
    }
    EXPECT_EQ(firstRow.size(), 478u) << "one code, 6701, occurs twice";
    // These texts are compared character for character, including leading and trailing blanks and
    // their spelling, so tidying a table text changes the result.
    struct {
        int code;
        const char *text;
    } verbatim[] = {
        {44, "No hosts are available from KEP "},
        {5650, " Cannot create/confirm a reservation by apbasil/catnip"},
        {5551, "Not enough resource to satisfy SLURM nodes requirment"},
        {2933, "Required RUNLIMIT for job exceeds RUNTIME * JOB_RUNLIMIT_RATIO of the remote cluste"},
        {4914, "Not enough slots to satisfy manditory contiguous requirement"},
        {6018, "Morphpool host has been reserved by a job with different physical machine templates"},
        {1346, "Job cannot run on hosts with \"vnode\""},
    };
    for (const auto &v : verbatim) {
        const struct pendMsgEnt *row = getPendReasonEntry(v.code);
        ASSERT_NE(row, nullptr) << v.code;
        EXPECT_STREQ(row->message, v.text);
    }
}

TEST(PendMsg, CategoriesObjectCountsAndCandidateHostReasons) {
    // A category of -2 is a value stored in a row, while -1 means that no row exists. The object
    // count gives no such signal: it is 0 for an unknown code, and 0 is also a valid count.
    EXPECT_EQ(getPendReasonCategory(1303), 4);
    EXPECT_EQ(getPendReasonCategory(303), 0);
    EXPECT_EQ(getPendReasonSchedObjCnt(303), 3);
    EXPECT_EQ(getPendReasonCategory(5918), -2);
    EXPECT_EQ(getPendReasonCategory(9999), -1);
    EXPECT_EQ(getPendReasonSchedObjCnt(9999), 0);
    EXPECT_EQ(getPendReasonEntry(-1), nullptr);
    // The second argument widens the test: 1305 counts as a candidate host reason only when it is
    // 1, while 1301 is refused even then.
    EXPECT_EQ(isCandidateHostReason(1305, 0), 0);
    EXPECT_EQ(isCandidateHostReason(1305, 1), 1);
    EXPECT_EQ(isCandidateHostReason(1301, 1), 0) << "category 1";
    EXPECT_EQ(isCandidateHostReason(0, 0), 0);
}

TEST(PendMsg, TheRepeatedCodeKeepsItsFirstRow) {
    const struct pendMsgEnt *tab = nullptr;
    getPendingReasonMsg(&tab);
    // The first row is found by a plain scan and compared by address, because both rows carry the
    // same code and a look-up that ended at the later one would otherwise go unnoticed.
    int first = -1;
    for (int i = 0; tab[i].message != nullptr && first < 0; i++)
        if (tab[i].reasonCode == 6701) first = i;
    ASSERT_GE(first, 0);
    EXPECT_EQ(getPendReasonEntry(6701), &tab[first]);
    // The look-up table holds one entry per distinct code, so the second 6701 row adds none.
    EXPECT_EQ(getPendingReasonMsgTab()->numEnts, 478);
    EXPECT_EQ(oldForm({6701}), " The preemptive job is allowing a grace period before preemption;\n");
}

/* ---- Old form ---- */

TEST(OldForm, CodesGiveTheirFamilyTexts) {
    // Codes of the computed families are a base plus a load index. 2306 is 2301 + 5, which names
    // io, and 2611 is 2601 + 10, which names mem. 2012 is 2001 + 11, one past the 11 built-in
    // names, so no name is shown. The blank before the semicolon for 2301 belongs to that index's
    // own wording: 2306 has none.
    struct {
        int word;
        const char *line;
    } cases[] = {
        {word(1), " New job is waiting for scheduling;\n"},
        {word(2005), " The paging rate (pg) is beyond threshold;\n"},
        {word(2009), " The available /tmp space (tmp) is low;\n"},
        {word(2301), " Queue requirements for reserving resource (r15s) not satisfied ;\n"},
        {word(2306), " Queue requirements for reserving resource (io) not satisfied;\n"},
        {word(2611), " Job requirements for reserving resource (mem) not satisfied;\n"},
        {word(7101), " Job requirements for threshold of resource (r15s) not satisfied;\n"},
        {word(3201), " Resource (slot) limit defined on user or user group has been reached;\n"},
        {word(4111), " Resource (mem) limit defined cluster-wide has been reached;\n"},
        {word(7709), " Resource (swp) limit defined on application has been reached;\n"},
        {word(2012), " External load index is beyond threshold;\n"},
        {word(10001), " External load index is beyond threshold;\n"},
        {word(4701), " JOBS limit defined for the user or user group has been reached;\n"},
        {word(4805), " FWD_TASKS limit defined for the application has been reached;\n"},
        {word(4751), " ELIGIBLE_PEND_JOBS defined for the user or user group has been reached;\n"},
        {word(4752), " ELIGIBLE_PEND_JOBS defined for the queue has been reached;\n"},
        {word(20005), " Customized pending reason number 20005;\n"},
        {word(1999), " Unknown pending reason code <1999>;\n"},
        {word(9999), " External load index is beyond threshold;\n"},
        /* computed families without wording fall back to the table */
        {word(6000), " Resource reserved for SLA guarantees, or not enough resources available;\n"},
        {word(3202), " Unknown pending reason code <3202>;\n"},
        /* host reasons of these ranges take the table's text */
        {word(6001, 1), " Unknown pending reason code <6001>: 1 host;\n"},
        {word(4707, 1), " JOBS limit defined for the application has been reached: 1 host;\n"},
        /* a host reason of a computed family without wording names the
         * code as unknown, whatever the table holds for it */
        {word(3505, 1), " Unknown pending reason code <3505>: 1 host;\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(oldForm({c.word}), c.line) << (c.word & 0xffff);
}

TEST(OldForm, ExtraLoadIndexNamesNameTheExternalIndex) {
    // The names are created at full size before any pointer is taken, since growing the vector
    // would move the strings and leave the pointers stale.
    std::vector<std::string> names(301);
    std::vector<char *> ptrs;
    for (int i = 0; i < 301; i++) {
        names[i] = i < 11 ? builtInNames[i] : "res" + std::to_string(i);
        ptrs.push_back(names[i].data());
    }
    struct loadIndexLog ld = {301, ptrs.data()};
    // The last of the 301 names has index 300, so 10001 maps to res300, an offset of 9701. With
    // the 11 built-in names the same code has no name to show.
    EXPECT_EQ(oldForm({word(10001)}, nullptr, -1, &ld),
              " External load index (res300) is beyond threshold;\n");
    // The bases do not all end in 1: 2612 - 2601 gives res11, but 6412 - 6400 gives res12 in the
    // next check.
    EXPECT_EQ(oldForm({word(2612)}, nullptr, -1, &ld),
              " Job's requirements for reserving resource (res11) not satisfied;\n");
    EXPECT_EQ(oldForm({word(6412)}, nullptr, -1, &ld),
              " Resource (res12) limit defined on license project has been reached;\n");
    // A missing name table yields an error sentence in the shape of an ordinary reason line, not
    // an empty result.
    EXPECT_EQ(oldForm({word(2005)}, nullptr, -1, nullptr),
              " Invalid argument (loadIndexLog) specified for tqlib call (tvq_pendreason);\n");
}

TEST(OldForm, HostReasonsGroupByCode) {
    // Three local hosts, and a second head whose remote cluster 0 has two. Host numbers are
    // one-based, so word(1303, 2) means h2 in the first and r2 in remote cluster 0.
    Head head({"h1", "h2", "h3"});
    Head remote({"h1"}, {"r1", "r2"});
    const char *slots = " Not enough job slot(s)";
    // Lines come in the order in which each code first appears: 1302, 1303, 1302 gives one line
    // for h1 and h3, then one for h2. With a head, a number past the end of the host table is
    // counted as remoteHost. With no head, or with cluster index 1 where only one cluster exists,
    // the line gives a plain host count instead.
    struct {
        std::vector<int> words;
        struct jobInfoHead *head;
        int clusterIdx;
        std::string text;
    } cases[] = {
        {{word(1303, 1), word(1303, 2)}, &head.h, -1, std::string(slots) + ": h1, h2;\n"},
        {{word(1303, 1), word(1303, 2)}, nullptr, -1, std::string(slots) + ": 2 hosts;\n"},
        {{word(1303, 3)}, nullptr, -1, std::string(slots) + ": 1 host;\n"},
        /* codes 0 and 1014 are passed over; a job reason keeps its place */
        {{0, word(1303, 1), word(1014, 2), word(1), word(1303, 3)},
         &head.h,
         -1,
         std::string(slots) + ": h1, h3;\n New job is waiting for scheduling;\n"},
        /* a consumed word without a host adds nothing */
        {{word(1303, 2), word(1303)}, &head.h, -1, std::string(slots) + ": h2;\n"},
        /* numbers beyond the table are counted as remote hosts */
        {{word(1303, 1), word(1303, 9), word(1303, 8)},
         &head.h,
         -1,
         std::string(slots) + ": h1, 2 remoteHost;\n"},
        {{word(1303, 9)}, &head.h, -1, std::string(slots) + ": 1 remoteHost;\n"},
        /* a remote cluster's table */
        {{word(1303, 2), word(1303, 3)}, &remote.h, 0, std::string(slots) + ": r2, 1 remoteHost;\n"},
        {{word(1303, 1)}, &remote.h, 1, std::string(slots) + ": 1 host;\n"},
        {{word(1302, 1), word(1303, 2), word(1302, 3)},
         &head.h,
         -1,
         " Host is locked by TAV administrator: h1, h3;\n" + std::string(slots) + ": h2;\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(oldForm(c.words, c.head, c.clusterIdx), c.text) << c.text;
}

TEST(OldForm, ResourceTextsByIndexAndBase) {
    std::vector<std::string> names(13);
    std::vector<char *> ptrs;
    for (int i = 0; i < 13; i++) {
        names[i] = i < 11 ? builtInNames[i] : "lic" + std::to_string(i);
        ptrs.push_back(names[i].data());
    }
    struct loadIndexLog ld = {13, ptrs.data()};
    // Index 0 reads as slot under the limit bases but as r15s under 2301. Indexes 45 and 46 do not
    // stand for names in the table: 46 gives the ELIGIBLE_PEND_JOBS text even under base 2001.
    // Index 20 is past the 13 names, so the external index stays unnamed.
    struct {
        int index, base;
        const char *text;
    } byRes[] = {
        {4, 2001, "The paging rate (pg) is beyond threshold"},
        {0, 2301, "Queue requirements for reserving resource (r15s) not satisfied "},
        {10, 2601, "Job requirements for reserving resource (mem) not satisfied"},
        {9, 7101, "Job requirements for threshold of resource (swp) not satisfied"},
        {0, 4401, "Resource (slot) limit defined on host(s) and/or host group has been reached"},
        {8, 6400, "Resource (tmp) limit defined on license project has been reached"},
        {45, 4751, "ELIGIBLE_PEND_JOBS defined for the user or user group has been reached"},
        {46, 2001, "ELIGIBLE_PEND_JOBS defined for the queue has been reached"},
        {11, 6000, "Resource (lic11) reserved for SLA guarantees, or not enough resources available"},
        {12, 3801, "Resource (lic12) limit defined on project has been reached"},
        {20, 2001, "External load index is beyond threshold"},
        /* no wording for these indexes under these bases */
        {3, 3501, ""},
        {0, 6000, ""},
        {5, 4751, ""},
    };
    char text[160];
    for (const auto &c : byRes) {
        // The old content shows that a pair without wording empties the buffer and does not leave
        // it untouched.
        strcpy(text, "stale");
        getMsgByRes(c.index, c.base, text, sizeof text, &ld);
        EXPECT_STREQ(text, c.text) << c.index << " " << c.base;
    }
    getMsgByRes(4, 2001, text, sizeof text, nullptr);
    EXPECT_STREQ(text, "Invalid argument (loadIndexLog) specified for tqlib call (tvq_pendreason)");

    // userIndexReasons covers the indexes after the 11 built-in ones. Its arguments come in
    // another order than those of getMsgByRes: buffer and size first, then index and base.
    struct {
        int index, base;
        const char *text;
    } byUser[] = {
        {11, 2001, "External load index (lic11) is beyond threshold"},
        {12, 2301, "Queue requirements for reserving resource (lic12) not satisfied"},
        {11, 7700, "Resource (lic11) limit defined on application has been reached"},
        {11, 4751, ""},
        {40, 2001, "External load index is beyond threshold"},
    };
    for (const auto &c : byUser) {
        strcpy(text, "stale");
        userIndexReasons(text, sizeof text, c.index, c.base, &ld);
        EXPECT_STREQ(text, c.text) << c.index << " " << c.base;
    }
}

TEST(OldForm, GroupedHostReasonsSortMostHostsFirst) {
    // The texts must come from strdup, because freeSortReasonMsg frees each one and sets it to
    // null. The array itself is on the stack and is not freed.
    struct sortReasonMsg msgs[] = {
        {1, strdup("one")}, {5, strdup("five")}, {3, strdup("three")}, {5, strdup("five again")}};
    qsort(msgs, 4, sizeof msgs[0], compareHostReason);
    // qsort keeps no order among equals, so for the two groups of 5 only the counts are checked,
    // not which text comes first.
    EXPECT_EQ(msgs[0].numHosts, 5);
    EXPECT_EQ(msgs[1].numHosts, 5);
    EXPECT_STREQ(msgs[2].reasonMsg, "three");
    EXPECT_STREQ(msgs[3].reasonMsg, "one");
    freeSortReasonMsg(msgs, 4);
    for (const auto &m : msgs)
        EXPECT_EQ(m.reasonMsg, nullptr);
}

TEST(OldForm, AnEmptyListIsABadArgument) {
    // Cleared first, so that a value left by an earlier call cannot satisfy the check on the error
    // number. The call itself returns an empty string, not null.
    tvqerrno = 0;
    EXPECT_STREQ(tvq_pendreason(0, nullptr, nullptr, &builtInLd, -1), "");
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

/* ---- Custom texts ---- */

TEST(CustomTexts, TheMastersTextsComeFirst) {
    put(&reasonMsgTab, "1", "Site: new job");
    put(&reasonMsgTab, "2601", "Site: reservation");
    put(&reasonMsgTab, "4702", "Site: queue JOBS");
    put(&reasonMsgTab, "20005", "Site: reason five");
    put(&rsrcMsgTab, "mem", "Site: memory is short");

    // Starting from null, the first call allocates the buffer, later calls reuse it, and the
    // caller frees it.
    char *objects = nullptr;
    // The resource's own text wins over the text for the code, and the objects stay empty, because
    // that text already speaks of the resource. swp has no text of its own, so the text for 2601
    // is used and the objects name swp.
    EXPECT_STREQ(getCustomReasonMsg(2601, "mem", &objects), "Site: memory is short");
    ASSERT_NE(objects, nullptr);
    EXPECT_STREQ(objects, "");
    EXPECT_STREQ(getCustomReasonMsg(2601, "swp", &objects), "Site: reservation");
    EXPECT_STREQ(objects, "Resource: swp");
    EXPECT_EQ(getCustomReasonMsg(2, "swp", &objects), nullptr);
    EXPECT_STREQ(objects, "") << "a given buffer is cleared first";
    free(objects);
    EXPECT_STREQ(getCustomReasonMsg(2601, nullptr, nullptr), "Site: reservation");

    char text[128];
    // 4701 has no custom entry and falls back to the built-in wording, 4702 has one, and 4900 has
    // neither and gives an empty string.
    getMsgForJobLimit(4701, text, sizeof text);
    EXPECT_STREQ(text, "JOBS limit defined for the user or user group has been reached");
    getMsgForJobLimit(4702, text, sizeof text);
    EXPECT_STREQ(text, "Site: queue JOBS");
    getMsgForJobLimit(4900, text, sizeof text);
    EXPECT_STREQ(text, "");
    // The size counts the terminating zero, so 5 bytes hold the four letters of JOBS.
    getMsgForJobLimit(4701, text, 5);
    EXPECT_STREQ(text, "JOBS");

    EXPECT_EQ(oldForm({word(1)}), " Site: new job;\n");
    EXPECT_EQ(oldForm({word(20005)}), " Site: reason five;\n");
    /* under the reservation base the resource's own text, else the base's
     * with the resource it names */
    EXPECT_EQ(oldForm({word(2611)}), " Site: memory is short;\n");
    // 2610 is 2601 + 9, which is swp. The custom text is found under the base 2601, not under
    // 2610, so one entry serves the whole family.
    EXPECT_EQ(oldForm({word(2610)}), " Site: reservation (Resource: swp);\n");
}

/* ---- Detailed form ---- */

int infoCalls = 0;
struct tqInfo fakeInfo;
// Counts its calls, so that a test can tell whether the names were built again or kept.
struct tqInfo *fakeClusterInfo() {
    infoCalls++;
    return &fakeInfo;
}
// Plays the case where no cluster information can be had. The call still counts.
struct tqInfo *noClusterInfo() {
    infoCalls++;
    return nullptr;
}

// A fixture for the detailed form. entries and objects run in parallel: add appends to both, and
// render joins them into info. A test that removes elements must therefore shorten both.
struct Detailed : ::testing::Test {
    std::vector<struct reasonRefEntry> entries;
    std::vector<std::vector<int>> objects;
    struct pendingReasonInfo info;
    struct jobInfoEnt job;
    Head head{{"h1"}};
    Detailed() {
        memset(&info, 0, sizeof info);
        memset(&job, 0, sizeof job);
        putString(1, "hostA");
        putString(2, "hostB");
        putString(3, "hostC");
        putString(4, "hostD");
        putString(10, "mem");
        putString(11, "normal");
        // String 12 is used as a resource that is not shown: reasons that carry it are printed
        // without any resource.
        putString(12, "-job-");
        job.jobId = 42;
        job.pendReasonInfo = &info;
        tvqReasonClusterInfo_ = noClusterInfo;
        // Must match the table number that putString fills, or the host and resource strings would
        // not be found.
        info.strTableId = 7;
    }
    // Only the cached text is released here, since the entries and object lists belong to the
    // vectors.
    ~Detailed() override { free(info.reasonMsg); }
    // The object pointer stays null here, because render fills it in just before use. A rsrc of -1
    // means that the reason has no resource.
    void add(int code, int host, int rsrc = -1, std::vector<int> objs = {}) {
        entries.push_back({nullptr, 0, rsrc, host, code});
        objects.push_back(std::move(objs));
    }
    /* Entries below candidates concern candidate hosts. */
    std::string render(int level, int candidates, int selector, struct jobInfoHead *h = nullptr) {
        // The pointers are set again on every call, as tests add and remove entries between calls.
        // An empty object list becomes a null pointer with count 0.
        for (size_t i = 0; i < entries.size(); i++) {
            entries[i].refs = objects[i].empty() ? nullptr : objects[i].data();
            entries[i].numRefs = (int)objects[i].size();
        }
        info.numRefEntries = (int)entries.size();
        info.refEntries = entries.data();
        info.numCandidates = candidates;
        info.selector = selector;
        // Drops the text cached by an earlier call, which would otherwise be returned whatever the
        // new level, candidate count or selector.
        free(info.reasonMsg);
        info.reasonMsg = nullptr;
        return tvq_pendreason_ex(level, &job, h != nullptr ? h : &head.h, -1);
    }
};

TEST_F(Detailed, LevelsShowLinesAndSections) {
    // With 3 candidates, entries 0 to 2 are the candidate ones. hostD is in entry 3, yet the
    // expected text lists it beside hostC among the candidates: a group stands whole in the
    // section where its code first appears. The titles count entries, not groups, hence 3 of 5 and
    // 2 of 5.
    add(1303, 1);
    add(1302, 3);
    add(1303, 2);
    add(1302, 4);
    add(1305, 2);
    EXPECT_EQ(render(1, 3, 0), " Not enough job slot(s): hostA, hostB;\n"
                               " Host is locked by TAV administrator: hostC, hostD;\n"
                               " Job slot limit reached: hostB;\n");
    EXPECT_EQ(render(2, 3, 0), " Candidate host pending reasons (3 of 5 hosts):\n"
                               "   Not enough job slot(s): hostA, hostB;\n"
                               "   Host is locked by TAV administrator: hostC, hostD;\n");
    EXPECT_EQ(render(3, 3, 0), " Candidate host pending reasons (3 of 5 hosts):\n"
                               "   Not enough job slot(s): hostA, hostB;\n"
                               "   Host is locked by TAV administrator: hostC, hostD;\n"
                               "\n Non-candidate host pending reasons (2 of 5 hosts):\n"
                               "   Job slot limit reached: hostB;\n");
    /* a section lists its largest groups first */
    EXPECT_EQ(render(2, 5, 0), " Candidate host pending reasons (5 of 5 hosts):\n"
                               "   Not enough job slot(s): hostA, hostB;\n"
                               "   Host is locked by TAV administrator: hostC, hostD;\n"
                               "   Job slot limit reached: hostB;\n");
    entries.clear();
    objects.clear();
    // The single-host reason is added first, so the expected order can only come from sorting by
    // group size, not from the order of entry.
    add(1305, 2);
    add(1303, 1);
    add(1303, 2);
    EXPECT_EQ(render(2, 3, 0), " Candidate host pending reasons (3 of 3 hosts):\n"
                               "   Not enough job slot(s): hostA, hostB;\n"
                               "   Job slot limit reached: hostB;\n");
}

TEST_F(Detailed, SectionEdges) {
    add(1303, 1);
    add(1302, 3);
    // An empty section ends its title with a period instead of a colon. The total in the title
    // covers all entries, here 2.
    EXPECT_EQ(render(2, 0, -1), " Candidate host pending reasons (0 of 2 hosts).\n");
    EXPECT_EQ(info.reasonMsg, nullptr) << "the title alone is not cached";
    EXPECT_EQ(render(3, 0, -1), " Candidate host pending reasons (0 of 2 hosts).\n"
                                "\n Non-candidate host pending reasons (2 of 2 hosts):\n"
                                "   Not enough job slot(s): hostA;\n"
                                "   Host is locked by TAV administrator: hostC;\n");
    EXPECT_EQ(render(3, 2, 0), " Candidate host pending reasons (2 of 2 hosts):\n"
                               "   Not enough job slot(s): hostA;\n"
                               "   Host is locked by TAV administrator: hostC;\n"
                               "\n Non-candidate host pending reasons (0 of 2 hosts).\n");
    // Down to one entry, the titles say "1 host", in the singular. Both vectors lose their last
    // element, so that they stay in step.
    entries.pop_back();
    objects.pop_back();
    EXPECT_EQ(render(3, 1, 0), " Candidate host pending reasons (1 of 1 host):\n"
                               "   Not enough job slot(s): hostA;\n"
                               "\n Non-candidate host pending reasons (0 of 1 host).\n");
    /* without a candidate count the lines stand alone */
    EXPECT_EQ(render(3, -1, 0), " Not enough job slot(s): hostA;\n");
    // Level 1 with no candidates and selector -1 gives the reason without its host, although the
    // entry still carries one.
    EXPECT_EQ(render(1, 0, -1), " Not enough job slot(s);\n");
}

TEST_F(Detailed, ObjectsResourcesAndHostCounts) {
    // Code, resource and objects together form the group: the third entry has the same code and
    // resource as the first two, but no object, so it gets a line of its own.
    add(2601, 1, 10, {11});
    add(2601, 2, 10, {11});
    add(2601, 3, 10, {});
    add(20002, 1, 12);
    // The detailed form calls 9999 unknown, whereas the old form counts the same code among the
    // external load indexes.
    add(9999, 1);
    EXPECT_EQ(render(1, 5, 0),
              " Job's requirements for resource reservation not satisfied (Resource: mem, normal): "
              "hostA, hostB;\n"
              " Job's requirements for resource reservation not satisfied (Resource: mem): hostC;\n"
              " Customized pending reason number 20002: hostA;\n"
              " Unknown pending reason code <9999>: hostA;\n");
    // With no host names in the head the lines give counts, although the string table could still
    // name the hosts.
    Head noHosts({});
    EXPECT_EQ(render(1, 5, 0, &noHosts.h),
              " Job's requirements for resource reservation not satisfied (Resource: mem, normal): 2 hosts;\n"
              " Job's requirements for resource reservation not satisfied (Resource: mem): 1 host;\n"
              " Customized pending reason number 20002: 1 host;\n"
              " Unknown pending reason code <9999>: 1 host;\n");
}

// Selector -2 drops the section titles even at level 2 and moves the host into the parentheses,
// after the resource and before the other objects.
TEST_F(Detailed, OneHostsReasonsNameTheHostAmongTheObjects) {
    add(1303, 1);
    add(2601, 2, 10, {11});
    EXPECT_EQ(render(2, 2, -2),
              " Not enough job slot(s) (Host: hostA);\n"
              " Job's requirements for resource reservation not satisfied (Resource: mem, Host: "
              "hostB, normal);\n");
}

TEST_F(Detailed, CustomTextsOfResources) {
    put(&rsrcMsgTab, "mem", "Site: memory is short");
    put(&reasonMsgTab, "1303", "Site: slots");
    // The text for mem replaces the message only under the reservation code 2601. Entry 1 has the
    // same resource under 1303, so it takes the text for 1303 and names mem as an object. Entry 2
    // has the resource string that is not shown.
    add(2601, 1, 10);
    add(1303, 2, 10);
    add(1303, 3, 12);
    EXPECT_EQ(render(1, 3, 0), " Site: memory is short: hostA;\n"
                               " Site: slots (Resource: mem): hostB;\n"
                               " Site: slots: hostC;\n");
}

TEST_F(Detailed, TheTextIsCachedOncePerRecordUnderTheCap) {
    add(1303, 1);
    // The total of cached text is a global count, so it is set to 0 to make the later comparison
    // with one text's length exact. The terminating zero is not counted.
    curSizeForReasonMsg = 0;
    std::string first = render(3, 1, 0);
    ASSERT_NE(info.reasonMsg, nullptr);
    EXPECT_EQ(first, info.reasonMsg);
    EXPECT_EQ(curSizeForReasonMsg, (int)first.size());
    // Changing the entry behind the cached text makes a new rendering visible. The next call goes
    // straight to tvq_pendreason_ex, because render would drop the cache first.
    entries[0].reasonId = 1302;
    const char *again = tvq_pendreason_ex(3, &job, &head.h, -1);
    // Both sides are character pointers, so this compares addresses: an equal text in another
    // buffer would fail.
    EXPECT_EQ(again, info.reasonMsg) << "the cached copy, not a new rendering";

    // Leaves room for exactly the first text. The new one is 13 characters longer, since the lock
    // message has 35 characters against 22, so storing it would pass the limit of 104857600. The
    // text is still returned, but neither the record nor the count changes.
    curSizeForReasonMsg = 104857600 - (int)first.size();
    EXPECT_NE(render(3, 1, 0).find("Host is locked"), std::string::npos);
    EXPECT_EQ(info.reasonMsg, nullptr) << "the cap is reached";
    EXPECT_EQ(curSizeForReasonMsg, 104857600 - (int)first.size());
}

TEST_F(Detailed, OtherLevelsAndHeadlessCallsUseTheOldForm) {
    add(1303, 1);
    // The old words carry code 1 and the detailed entry carries 1303, so the returned text shows
    // which form was used.
    int codes[] = {word(1)};
    job.pendReasonCodes = codes;
    job.numPendReasons = 1;
    // Filled in by hand, because these calls do not go through render. The entry has no objects,
    // so its null pointer from add is already right.
    info.numRefEntries = 1;
    info.refEntries = entries.data();
    info.numCandidates = 1;
    EXPECT_STREQ(tvq_pendreason_ex(0, &job, &head.h, -1), " New job is waiting for scheduling;\n");
    EXPECT_STREQ(tvq_pendreason_ex(2, &job, nullptr, -1), " New job is waiting for scheduling;\n");
    // A first entry with reason 0 means that there is no usable detail, and level 2 then falls
    // back to the old words.
    entries[0].reasonId = 0;
    EXPECT_STREQ(tvq_pendreason_ex(2, &job, &head.h, -1), " New job is waiting for scheduling;\n");
    // Levels run from 0 to 3. Outside that range, or without a job, the result is an empty string
    // and not the old form.
    EXPECT_STREQ(tvq_pendreason_ex(4, &job, &head.h, -1), "");
    EXPECT_STREQ(tvq_pendreason_ex(-1, &job, &head.h, -1), "");
    EXPECT_STREQ(tvq_pendreason_ex(1, nullptr, &head.h, -1), "");
    job.numPendReasons = 0;
    tvqerrno = 0;
    EXPECT_STREQ(tvq_pendreason_ex(0, &job, &head.h, -1), "");
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
}

TEST_F(Detailed, AllLevelsOneByOne) {
    add(1303, 1);
    add(2601, 2, 10, {11});
    add(1302, 3);
    int codes[] = {word(1), word(1303, 1)};
    job.pendReasonCodes = codes;
    job.numPendReasons = 2;
    // Called only to fill info, so its text is ignored. Two of the three entries are candidates,
    // and selector 1 picks entry 1, code 2601, as the main reason.
    render(1, 2, 1);
    struct allLevelReasons *all = tvq_getAllLevelReason(&job, &head.h);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->numOldReasons, 2);
    EXPECT_EQ(all->oldReasons[0].reasonCode, 1);
    EXPECT_STREQ(all->oldReasons[0].message, "New job is waiting for scheduling");
    // A job reason has a null host. The host of an old word is looked up in the head and gives h1,
    // while the detailed entries take theirs from the string table and give hostB.
    EXPECT_EQ(all->oldReasons[0].host, nullptr);
    EXPECT_STREQ(all->oldReasons[1].host, "h1");
    EXPECT_EQ(all->mainReason.reasonCode, 2601);
    EXPECT_STREQ(all->mainReason.message, "Job's requirements for resource reservation not satisfied");
    EXPECT_STREQ(all->mainReason.objects, "Resource: mem, normal");
    EXPECT_STREQ(all->mainReason.host, "hostB");
    ASSERT_EQ(all->numCandidates, 2);
    ASSERT_EQ(all->numNonCandidates, 1);
    EXPECT_EQ(all->candidates[0].reasonCode, 1303);
    EXPECT_STREQ(all->candidates[0].objects, "");
    EXPECT_STREQ(all->nonCandidates[0].host, "hostC");

    // Negative selectors do not index an entry. -1 gives the fixed reason 62, and a value of
    // -(code + 10) carries the code itself: -20013 gives 20003 and -2009 gives 1999. -2 takes the
    // reason of entry 0, here 1303.
    struct {
        int selector, code;
        const char *message;
    } mains[] = {
        {-1, 62, "There are no suitable hosts for the job"},
        {-(20003 + 10), 20003, "Customized pending reason number 20003"},
        {-(1999 + 10), 1999, "Unknown pending reason code <1999>"},
        {-2, 1303, "Not enough job slot(s)"},
    };
    for (const auto &m : mains) {
        info.selector = m.selector;
        all = tvq_getAllLevelReason(&job, &head.h);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->mainReason.reasonCode, m.code);
        EXPECT_STREQ(all->mainReason.message, m.message);
    }
    // Three entries make 0 to 2 the valid indexes, and 3 gives null.
    EXPECT_EQ(tvq_getOneReason(&head.h, &info, 3), nullptr);
    struct pendReasonMsg copy;
    EXPECT_EQ(copyReasonMessage(&copy, nullptr), -1);
    // The copy is taken from entry 2 before entry 0 is fetched, so a copy that merely pointed at
    // the fetched message's storage could show the wrong text. ASSERT is needed here, because a
    // failed copy would leave the pointers freed below unset.
    ASSERT_EQ(copyReasonMessage(&copy, tvq_getOneReason(&head.h, &info, 2)), 0);
    EXPECT_STREQ(tvq_getOneReason(&head.h, &info, 0)->message, "Not enough job slot(s)");
    EXPECT_STREQ(copy.message, "Host is locked by TAV administrator") << "a copy of its own";
    free(copy.message);
    free(copy.objects);
    free(copy.host);
}

/* ---- Load index names of the entry points ---- */

TEST(LoadIndexNames, BuiltOnceFromTheClusterAndTheFirstRecord) {
    memset(&fakeInfo, 0, sizeof fakeInfo);
    fakeInfo.nRes = 12;
    // Allocated on the heap because the call adds two resources to this table. The free at the end
    // goes through fakeInfo, which holds the current pointer even if the table has moved.
    fakeInfo.resTable = static_cast<struct resItem *>(calloc(12, sizeof(struct resItem)));
    for (int i = 0; i < 12; i++)
        snprintf(fakeInfo.resTable[i].name, sizeof fakeInfo.resTable[i].name, "%s",
                 i < 11 ? builtInNames[i] : "gpu");
    tvqReasonClusterInfo_ = fakeClusterInfo;
    char extra[] = "licence";
    char *aux[] = {extra};
    // These codes are indexes 11, 13 and 14 above base 2001. gpu is the 12th cluster resource,
    // maxslots is the second of the two added ones, and the record's own extra name follows
    // directly after those 14.
    int codes[] = {word(2012), word(2014), word(2015)};
    struct jobInfoEnt job;
    memset(&job, 0, sizeof job);
    job.pendReasonCodes = codes;
    job.numPendReasons = 3;
    job.numAuxNames = 1;
    job.auxNames = aux;
    EXPECT_STREQ(tvq_pendreason_ex(0, &job, nullptr, -1),
                 " External load index (gpu) is beyond threshold;\n"
                 " External load index (maxslots) is beyond threshold;\n"
                 " External load index (licence) is beyond threshold;\n");
    EXPECT_EQ(fakeInfo.nRes, 14) << "the batch built-in resources were added";
    // Without the extra name a second build would give a different list. The call count staying at
    // 1 shows that the first list was kept.
    job.numAuxNames = 0;
    tvq_pendreason_ex(0, &job, nullptr, -1);
    EXPECT_EQ(infoCalls, 1);
    free(fakeInfo.resTable);
}

TEST(LoadIndexNames, WithoutTheClusterTheBuiltInNamesServe) {
    tvqReasonClusterInfo_ = noClusterInfo;
    // The custom reservation text makes the index name visible: 2610 is index 9 and must read swp
    // even without cluster information. Code 2012 is index 11, past the built-in names, and stays
    // unnamed.
    put(&reasonMsgTab, "2601", "Site: reservation");
    /* named in the order of the index numbers */
    int codes[] = {word(2610), word(2012)};
    struct jobInfoEnt job;
    memset(&job, 0, sizeof job);
    job.pendReasonCodes = codes;
    job.numPendReasons = 2;
    EXPECT_STREQ(tvq_pendreason_ex(0, &job, nullptr, -1),
                 " Site: reservation (Resource: swp);\n External load index is beyond threshold;\n");
}

TEST(LoadIndexNames, TheHubFormTakesTheCallersClusterInformation) {
    tvqReasonClusterInfo_ = noClusterInfo;
    struct resItem res[12];
    memset(res, 0, sizeof res);
    for (int i = 0; i < 12; i++)
        snprintf(res[i].name, sizeof res[i].name, "%s", i < 11 ? builtInNames[i] : "gpu");
    struct tqInfo info;
    memset(&info, 0, sizeof info);
    info.nRes = 12;
    // The table is the caller's own array, and gpu at index 11 can only come from it, as the
    // callback gives nothing.
    info.resTable = res;
    int codes[] = {word(2012)};
    struct jobInfoEnt job;
    memset(&job, 0, sizeof job);
    job.pendReasonCodes = codes;
    job.numPendReasons = 1;
    EXPECT_STREQ(tvq_pendreason_ex_hub(0, &job, nullptr, -1, &info),
                 " External load index (gpu) is beyond threshold;\n");
    // infoCalls is never set back, and another test needs it to be exactly 1 while this one needs
    // 0. The tests therefore hold only when each runs in a process of its own, which also starts
    // with empty custom text tables and no kept index names.
    EXPECT_EQ(infoCalls, 0);
}

/* ---- Suspending reasons ---- */

TEST(SuspReason, TheFirstReasonInPrecedenceDecides) {
    char gpuName[] = "gpu";
    // Copies the 11 built-in names and adds gpu as index 11, so that the load cases can show a
    // named external index as well as one past the end, 40.
    std::vector<char *> names(builtInNames, builtInNames + 11);
    names.push_back(gpuName);
    struct loadIndexLog ld = {12, names.data()};
    // Rows with two bits show which one wins, and precedence does not follow the bit values:
    // 0x400000 beats 0x2, and 0x4000 beats 0x8. The meaning of sub depends on the winner: for 0x40
    // it is a load index, so 6 names ls; for 0x200000 it is a pending reason word, so 2004 is 2001
    // + 3 and names ut; for 0x20000 and 0x800000 it is a set of bits. An empty detail counts as
    // none.
    struct {
        int reasons, sub;
        const char *detail;
        const char *text;
    } cases[] = {
        {0x400000 | 0x2, 0, nullptr, "The job was preempted by the Quotarch;\n"},
        {0x2 | 0x8, 0, nullptr, " Job was suspended by user;\n"},
        {0x4000 | 0x8, 0, nullptr, " Job was suspended by an administrator or root;\n"},
        {0x8 | 0x80, 0, nullptr, " The run windows of the queue are closed;\n"},
        {0x80, 0, "1234", " Job was preempted by a higher priority job <1234>;\n"},
        {0x80 | 0x100, 0, "", " Job was preempted by a higher priority job;\n"},
        {0x80 | 0x100000, 0, "1234", " Job was suspended to yield slots to an advance reservation\n"},
        {0x80 | 0x1000000 | 0x100, 0, nullptr, " Job limit of the host/user has been reached;\n"},
        {0x10 | 0x20, 0, nullptr, " The system needs to re-allocate CPU by job priority;\n"},
        {0x20 | 0x80000, 0, nullptr, " The execution host is locked by TAV administrator now;\n"},
        {0x80000 | 0x1, 0, nullptr, " The execution host is locked by master VUK now;\n"},
        {0x1 | 0x200, 0, nullptr,
         " Waiting for rescheduling after being resumed by the administrator or the user;\n"},
        {0x200 | 0x400, 0, nullptr, " STOP_COND is true with current host load;\n"},
        {0x400 | 0x8000, 0, nullptr, " RESUME_COND is false with current host load;\n"},
        {0x8000 | 0x800, 0, nullptr, " Job's requirements for resource reservation not satisfied;\n"},
        {0x8000 | 0x200000, 1, nullptr, " New job is waiting for scheduling;\n"},
        {0x800 | 0x2000, 0, nullptr,
         " Job was suspended due to paging rate (pg) and the host is not idle yet\n"},
        {0x2000 | 0x40, 0, nullptr, " Load information on execution host(s) is unavailable\n"},
        {0x40, 6, nullptr, " Host load exceeded threshold:  Number of login sessions (ls)\n"},
        {0x40, 0, nullptr, " Host load exceeded threshold:  15-second CPU run queue length (r15s)\n"},
        {0x40 | 0x20000, 10, nullptr, " Host load exceeded threshold:  Available memory (mem)\n"},
        {0x40, 11, nullptr,
         " Host load exceeded threshold:   External load index (gpu) is beyond threshold\n"},
        {0x40, 40, nullptr, " Host load exceeded threshold:   External load index is beyond threshold\n"},
        {0x20000, 0x3, nullptr, " RUNLIMIT was reached;\n"},
        {0x20000, 0x28, nullptr, " THREADLIMIT was reached;\n"},
        {0x20000, 0x50, nullptr, " MEMLIMIT was reached;\n"},
        {0x20000, 0, nullptr, ""},
        {0x100000 | 0x200000, 0, nullptr, " Job was suspended to yield slots to an advance reservation\n"},
        {0x200000, word(2004), nullptr, " The CPU utilization (ut) is beyond threshold;\n"},
        {0x200000 | 0x800000, word(1303, 2), nullptr, " Not enough job slot(s): 1 host;\n"},
        {0x800000, 0x8 | 0x10, nullptr,
         " Cray X1 job 'posted', application is in the process of being restarted and it is under the "
         "control of "
         "CPR;\n"},
        {0x800000, 0x4000, nullptr,
         " Cray X1 job 'posted', width does not match those allowed by the gate;\n"},
        {0x800000 | 0x1000000, 0, nullptr, " Cray X1 job 'posted', unknown reason;\n"},
        {0x1000000, 0, nullptr, " Job was suspended when its advance reservation expired or was deleted;\n"},
        {0, 0, nullptr, " Unknown suspending reason code: 0\n"},
        {0x4, 0, nullptr, " Unknown suspending reason code: 4\n"},
    };
    // std::hex affects only the message of a failed check, where the reason bits are easier to
    // read.
    for (const auto &c : cases)
        EXPECT_STREQ(tvq_suspreason_ex(c.reasons, c.sub, c.detail, &ld), c.text) << std::hex << c.reasons;
    EXPECT_STREQ(tvq_suspreason(0x80, 0, &ld), " Job was preempted by a higher priority job;\n");
}

TEST(SuspReason, ALoadIndexTableIsRequired) {
    // The table is required even for a reason that names no load index, such as 0x2. Without it
    // the result is an empty string, not the error sentence of tvq_pendreason.
    EXPECT_STREQ(tvq_suspreason_ex(0x2, 0, nullptr, nullptr), "");
    EXPECT_STREQ(tvq_suspreason(0x2, 0, nullptr), "");
}

} // namespace
