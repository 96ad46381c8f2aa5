/*
 * Checks the text form of affinity allocations and the tree it is parsed into. A text holds
 * requirements, which hold hosts, tasks, subtasks and unit paths; most tests parse one, inspect
 * the tree and often write it back to compare it letter for letter. Other tests cover refusals
 * with their log messages, deep copies, and the per-host records that a job record gains and loses
 * from a tree. The last one reads and sets integer attributes on topology nodes. Parsed trees are
 * held by a small owner that releases them at the end of the scope.
 */
#include "batch/tvq.require/tvq.affalloc.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.query/tvq.jobquery.h"
#include "tests/standins/testutil.h"

namespace {

// Read from the left: bind letter c, memory policy 1, then one host with memory 16.70 and the name
// hostA. Each pair of parentheses is a task: a NUMA id of 0, then a subtask made of a unit path, a
// unit type, an exclusive type and a value. So (0;/0/1/0:c:o:0;) is a task on path 0, 1, 0.
const char *kExample = "{c;1;[16.70;hostA(0;/0/0/0:c:o:0;)(0;/0/1/0:c:o:0;)]}";

/* Owns a parsed tree. */
struct Tree {
    // Null when the parser refused the text, so tests check it before looking inside. A Tree must
    // not be copied, as both destructors would free the same pointer.
    AffinityJobData *job;
    explicit Tree(const char *text) : job(parseAffinityAllocField(text)) {}
    ~Tree() {
        // Two steps are needed: the first releases what the job data holds, the second the job
        // data itself. Refused texts bring a null pointer through here as well.
        freeupAffinityJobData(job);
        free(job);
    }
};

// Turns the writer's heap text into a std::string and frees the original. A null result becomes a
// visible marker, because a std::string cannot be built from a null pointer.
std::string write(const AffinityJobData *job) {
    char *t = convertAffinityAlloc2Str(job);
    std::string s = t != nullptr ? t : "<null>";
    free(t);
    return s;
}

TEST(AffinityText, ExampleReadsIntoTheTreeAndWritesBack) {
    Tree t(kExample);
    ASSERT_NE(t.job, nullptr);
    ASSERT_EQ(t.job->numRequirements, 1);
    const AffinityResReqData *r = t.job->requirements[0];
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bindLevel, AFF_PU_CORE);
    EXPECT_EQ(r->memPolicy, 1);
    ASSERT_EQ(r->numHosts, 1);
    const AffinityHostData *h = &r->hosts[0];
    EXPECT_STREQ(h->hostName, "hostA");
    EXPECT_FLOAT_EQ(h->memSize, 16.7f);
    ASSERT_EQ(h->numTasks, 2);
    // One row for each task, holding the ids of its path: /0/0/0 and /0/1/0 differ only in the
    // middle.
    const uint16_t want[2][3] = {{0, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 2; i++) {
        const AffinityTaskData *tk = &h->tasks[i];
        EXPECT_EQ(tk->numaId, 0);
        ASSERT_EQ(tk->numSubtasks, 1);
        const AffinitySubtaskData *st = &tk->subtasks[0];
        EXPECT_EQ(st->puType, AFF_PU_CORE);
        EXPECT_EQ(st->exclType, AFF_PU_NONE);
        EXPECT_EQ(st->subtaskValue, 0);
        ASSERT_EQ(st->numPuLists, 1);
        ASSERT_EQ(st->puLists[0].numIds, 3);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(st->puLists[0].ids[k], want[i][k]);
    }
    EXPECT_EQ(write(t.job), kExample);
}

TEST(AffinityText, RoundTripsOfRicherTexts) {
    // The texts must be spelled just as the writer spells them, such as memory with two decimals,
    // or the comparison would fail on form alone. They cover empty requirements, a NUMA id of -1,
    // a subtask with two paths, a negative subtask value and 65535, the largest id that fits in 16
    // bits.
    const char *texts[] = {
        "{}",
        "{}{}",
        "{n;2;[0.00;h1(-1;/1,/2/3:n:n:7;/4:t:s:-2;)][1024.50;h2(3;/65535:s:c:1;)]}{}{t;0;[1.00;h3(0;/"
        "0:t:t:0;)]}",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        Tree t(text);
        ASSERT_NE(t.job, nullptr);
        EXPECT_EQ(write(t.job), text);
    }
    // An empty group still counts as a requirement and keeps its position as a null pointer. Code
    // that walks requirements must therefore check each entry.
    Tree two("{}{}");
    ASSERT_EQ(two.job->numRequirements, 2);
    EXPECT_EQ(two.job->requirements[0], nullptr);
    EXPECT_EQ(two.job->requirements[1], nullptr);

    // No requirements and one null requirement are different states: the first writes an empty
    // text, the second writes "{}".
    AffinityJobData none = {0, nullptr};
    EXPECT_EQ(write(&none), "");
    AffinityResReqData *onlyNull = nullptr;
    AffinityJobData oneNull = {1, &onlyNull};
    EXPECT_EQ(write(&oneNull), "{}");
}

TEST(AffinityText, MalformedTextsAreRefused) {
    // Apart from the empty text, these are near misses of a valid allocation. The last one starts
    // with a good group, which must be discarded too: a text is accepted whole or not at all.
    const char *bad[] = {
        "",
        "c;1;[1.00;h(0;/0:c:o:0;)]",          /* no "{" */
        "{c;1;[1.00;h(0;/0:c:o:0;)]",         /* no "}" */
        "{c;1;}",                             /* no "[" */
        "{x;1;[1.00;h(0;/0:c:o:0;)]}",        /* bad bind letter */
        "{c;1[1.00;h(0;/0:c:o:0;)]}",         /* no ";" after the policy */
        "{c;1;[1.00;h(0;/0//1:c:o:0;)]}",     /* empty id */
        "{c;1;[1.00;h(0;/:c:o:0;)]}",         /* empty path */
        "{c;1;[1.00;h(0;/0:o:o:0;)]}",        /* o is no unit type */
        "{c;1;[1.00;h(0;/0:c:x:0;)]}",        /* bad exclusive letter */
        "{c;1;[1.00;h]}",                     /* host without tasks */
        "{c;1;[1.00;h(0;)]}",                 /* task without subtask */
        "{c;1;[1.00;h(0;/0c:o:0;)]}",         /* no ":" */
        "{c;1;[1.00;h(0;/0:c:o:;)]}",         /* no value */
        "{c;1;[1.00;h(0;/0:c:o:0;]}",         /* no ")" */
        "{c;1;[1.00;h(0;/0:c:o:0;)}",         /* no "]" */
        "{c;1;[abc;h(0;/0:c:o:0;)]}",         /* memory not a number */
        "{c;1;[1.00;h(0;/0:c",                /* cut inside a subtask */
        "{c;1;[1.00;h(0;/0:c:o:0;)]}{c;1;[}", /* a bad second group */
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        Tree t(text);
        EXPECT_EQ(t.job, nullptr);
    }
    EXPECT_EQ(parseAffinityAllocField(nullptr), nullptr);
    /* o as the exclusive type is fine. */
    Tree ok("{c;1;[1.00;h(0;/0:c:o:0;)]}");
    EXPECT_NE(ok.job, nullptr);
}

/* A refusal logs its reason and then names the requirement it stopped in. */
TEST(AffinityText, RefusalsNameTheirReasonAndTheRequirement) {
    // The reason quotes the piece the failing parser was given, while the requirement is the group
    // without its closing or opening brace. For "{c;1;[1.00;h]}" the host parser quotes 1.00;h and
    // the outer message quotes c;1;[1.00;h].
    struct Case {
        const char *text;
        const char *reason;
        const char *requirement;
    } cases[] = {
        {"{c;1;[1.00;h(0;/0:c:o:0;)]",
         "parseAffinityAllocField: cannot find the matching '}' in the affinity "
         "allocation string <{c;1;[1.00;h(0;/0:c:o:0;)]>.",
         "c;1;[1.00;h(0;/0:c:o:0;)]"},
        {"{}{c;1;}", "parseAffinityAlloc4Resreq: cannot find the delimiter '[' in the string <c;1;>.",
         "c;1;"},
        {"{x;1;[1.00;h(0;/0:c:o:0;)]}",
         "parseAffinityAlloc4Resreq: the first character <x> in the string <x;1;[1.00;h(0;/0:c:o:0;)]> must "
         "be "
         "one of 'n', 's', 'c' or 't'.",
         "x;1;[1.00;h(0;/0:c:o:0;)]"},
        {"{c;1;[1.00;h]}", "parseAffinityAlloc4Host: cannot find the delimiter '(' in the string <1.00;h>.",
         "c;1;[1.00;h]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The capture has to exist before the Tree, since parsing and its logging happen in the
        // Tree's constructor.
        tqtest::LogCapture log;
        Tree t(c.text);
        EXPECT_EQ(t.job, nullptr);
        EXPECT_TRUE(log.has(c.reason)) << log.text();
        EXPECT_TRUE(log.has(std::string("parseAffinityAllocField: parsing failed for the substring <") +
                            c.requirement + "> in the affinity allocation."))
            << log.text();
    }
}

TEST(AffinityText, UnitPathsAndTheirIds) {
    // Left uninitialized on purpose of the check: the parser has to set the list itself, both on
    // success and on failure.
    AffinityPuList pu;
    ASSERT_EQ(parseAffinityAlloc4PU("/3/65536/7", &pu), 0);
    ASSERT_EQ(pu.numIds, 3);
    EXPECT_EQ(pu.ids[0], 3);
    EXPECT_EQ(pu.ids[1], 0); /* the low 16 bits */
    EXPECT_EQ(pu.ids[2], 7);
    free(pu.ids);
    /* More ids than the first capacity. */
    ASSERT_EQ(parseAffinityAlloc4PU("/1/2/3/4/5/6/7/8/9", &pu), 0);
    EXPECT_EQ(pu.numIds, 9);
    EXPECT_EQ(pu.ids[8], 9);
    free(pu.ids);
    for (const char *bad : {"", "/", "/1/", "//1", "/1/x"}) {
        EXPECT_EQ(parseAffinityAlloc4PU(bad, &pu), -1) << bad;
        // A failed parse leaves a null pointer, so there is nothing for the caller to free, even
        // for "/1/x", where a valid id came before the bad one.
        EXPECT_EQ(pu.ids, nullptr);
    }
}

TEST(AffinityText, ManyHostsTasksAndRequirementsGrowTheArrays) {
    std::string text;
    // Builds 6 requirements of 20 hosts with 10 tasks each, 1200 tasks in all, every one with two
    // subtasks. Comparing the whole text at the end shows that entries stored before an array grew
    // are still intact.
    for (int r = 0; r < 6; r++) {
        text += "{s;0;";
        for (int h = 0; h < 20; h++) {
            text += "[2.00;h" + std::to_string(h);
            for (int t = 0; t < 10; t++)
                text += "(" + std::to_string(t) + ";/" + std::to_string(t) + ":s:o:0;/1,/2:c:c:1;)";
            text += "]";
        }
        text += "}";
    }
    Tree t(text.c_str());
    ASSERT_NE(t.job, nullptr);
    EXPECT_EQ(t.job->numRequirements, 6);
    EXPECT_EQ(t.job->requirements[5]->numHosts, 20);
    EXPECT_EQ(t.job->requirements[5]->hosts[19].numTasks, 10);
    EXPECT_EQ(write(t.job), text);
}

TEST(AffinityCopies, DeepCopyKeepsSparesButNotTheTaskPointer) {
    Tree t("{c;1;[16.70;hostA(0;/0/0/0:c:o:0;)]}{}");
    ASSERT_NE(t.job, nullptr);
    AffinityHostData *h = &t.job->requirements[0]->hosts[0];
    h->hostSpare = 42;
    h->tasks[0].taskSpareInt = 9;
    // Nothing else in the test frees this block; it is left to the tree's release. Had the copy
    // taken over the pointer, two releases would meet the same block.
    h->tasks[0].taskSparePtr = malloc(8);

    AffinityJobData *copy = dupAffinityJobData(t.job);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(write(copy), write(t.job));
    ASSERT_EQ(copy->numRequirements, 2);
    EXPECT_EQ(copy->requirements[1], nullptr);
    const AffinityHostData *ch = &copy->requirements[0]->hosts[0];
    EXPECT_NE(ch->hostName, h->hostName);
    EXPECT_EQ(ch->hostSpare, 42);
    EXPECT_EQ(ch->tasks[0].taskSpareInt, 9);
    EXPECT_EQ(ch->tasks[0].taskSparePtr, nullptr);
    EXPECT_NE(ch->tasks[0].subtasks[0].puLists[0].ids, h->tasks[0].subtasks[0].puLists[0].ids);
    // The release empties the record but leaves it allocated, so the count and pointer can be
    // checked before the final free.
    freeupAffinityJobData(copy);
    EXPECT_EQ(copy->numRequirements, 0);
    EXPECT_EQ(copy->requirements, nullptr);
    free(copy);

    AffinityJobData empty = {0, nullptr};
    // Duplicating an empty tree gives null just as a null source does, so a null result does not
    // by itself mean failure.
    EXPECT_EQ(dupAffinityJobData(&empty), nullptr);
    EXPECT_EQ(dupAffinityJobData(nullptr), nullptr);
    // The starting count of 5 shows that copying from a null source succeeds and empties the
    // destination. A null destination, by contrast, is an error.
    AffinityJobData dst = {5, nullptr};
    EXPECT_EQ(cpAffinityJobData(&dst, nullptr), 0);
    EXPECT_EQ(dst.numRequirements, 0);
    EXPECT_EQ(cpAffinityJobData(nullptr, t.job), -1);
}

TEST(AffinityJobRecord, PerHostRecordsAreAppendedAndRemoved) {
    // The null requirement in the middle adds no record. The hosts A, B and C give three, which
    // with the one already present makes four.
    Tree t("{c;1;[16.00;hostA(0;/0/0:c:o:0;/0/1:c:o:0;)]}{}{s;2;[8.00;hostB(1;/1:s:s:0;)][4.00;hostC(-1;/"
           "2:t:o:3;)]}");
    ASSERT_NE(t.job, nullptr);
    struct jobInfoEnt ent;
    memset(&ent, 0, sizeof ent);
    /* One record is there already. */
    ent.numAffinityAlloc = 1;
    // The array and the name are on the heap because filling extends the array and removal frees
    // its contents.
    ent.affinityAlloc = (struct hostAffinityAlloc *)calloc(1, sizeof *ent.affinityAlloc);
    ent.affinityAlloc[0].hostName = strdup("old");

    ASSERT_EQ(fillAffinity4JobEntInfo(&ent, t.job), 0);
    ASSERT_EQ(ent.numAffinityAlloc, 4);
    EXPECT_STREQ(ent.affinityAlloc[0].hostName, "old");
    const struct hostAffinityAlloc *a = &ent.affinityAlloc[1];
    EXPECT_STREQ(a->hostName, "hostA");
    EXPECT_FLOAT_EQ(a->memSize, 16.0f);
    ASSERT_EQ(a->numTasks, 1);
    // The task's two subtasks become one record, with their paths joined by a comma.
    EXPECT_STREQ(a->tasks[0].puIds, "/0/0,/0/1");
    EXPECT_EQ(a->tasks[0].bindLevel, AFF_PU_CORE);
    EXPECT_EQ(a->tasks[0].memPolicy, 1);
    EXPECT_EQ(a->tasks[0].puType, AFF_PU_CORE);
    EXPECT_EQ(a->tasks[0].exclType, AFF_PU_NONE);
    const struct hostAffinityAlloc *c = &ent.affinityAlloc[3];
    EXPECT_STREQ(c->hostName, "hostC");
    EXPECT_EQ(c->tasks[0].numaId, -1);
    // Bind level and memory policy come from the requirement, "s;2", while the unit type comes
    // from the subtask, "t". That is why one record can name both a socket and a thread.
    EXPECT_EQ(c->tasks[0].bindLevel, AFF_PU_SOCKET);
    EXPECT_EQ(c->tasks[0].memPolicy, 2);
    EXPECT_EQ(c->tasks[0].puType, AFF_PU_THREAD);

    /* Removing the hosts of the first requirement leaves the others. */
    Tree first("{c;1;[16.00;hostA(0;/0/0:c:o:0;)]}");
    // The entry is cleared in place: the count stays 4 and the later hosts keep their indexes.
    // Readers must skip entries whose host name is null.
    removeAffinity4JobEntInfo(&ent, first.job);
    ASSERT_EQ(ent.numAffinityAlloc, 4);
    EXPECT_EQ(ent.affinityAlloc[1].hostName, nullptr);
    EXPECT_EQ(ent.affinityAlloc[1].tasks, nullptr);
    EXPECT_STREQ(ent.affinityAlloc[2].hostName, "hostB");

    /* Removing all that is left releases the array. */
    Tree rest("{c;1;[1.00;old(0;/0:c:o:0;)][1.00;hostB(0;/0:c:o:0;)][1.00;hostC(0;/0:c:o:0;)]}");
    // Memory and paths in this text differ from those recorded for hostB and hostC, yet the
    // entries go, so removal matches on the host name. Once no named entry is left, the array is
    // freed and the count drops from 4 to 0.
    removeAffinity4JobEntInfo(&ent, rest.job);
    EXPECT_EQ(ent.numAffinityAlloc, 0);
    EXPECT_EQ(ent.affinityAlloc, nullptr);

    /* Nothing to add leaves the record alone. */
    Tree nulls("{}{}");
    ASSERT_EQ(fillAffinity4JobEntInfo(&ent, nulls.job), 0);
    EXPECT_EQ(ent.affinityAlloc, nullptr);
    // Filling starts from an empty record this time, giving 0 + 3 entries. The tree can be used
    // again because removal changed only the job record.
    ASSERT_EQ(fillAffinity4JobEntInfo(&ent, t.job), 0);
    EXPECT_EQ(ent.numAffinityAlloc, 3);
    freeAllHostsAffinityInfo(&ent);
    EXPECT_EQ(ent.numAffinityAlloc, 0);
    EXPECT_EQ(ent.affinityAlloc, nullptr);
}

TEST(AffinityTopology, AttributesOnlyOnHostNodes) {
    xtree_t *host = nullptr, *core = nullptr;
    ASSERT_EQ(xtree_new(&host), 0);
    ASSERT_EQ(xtree_new(&core), 0);
    host->xtype = XOBJ_HOST;
    core->xtype = XOBJ_CORE;
    // A missing attribute reads as 0, so the result cannot be told apart from a stored zero.
    EXPECT_EQ(checkAffinityAttribute(host, XATTR_BIND_ENABLE), 0);
    setAffinityAttribute(host, XATTR_BIND_ENABLE, 3);
    EXPECT_EQ(checkAffinityAttribute(host, XATTR_BIND_ENABLE), 3);
    // The second call replaces the value set by the first, so the read gives 5 and not the earlier
    // 3.
    setAffinityAttribute(host, XATTR_BIND_ENABLE, 5);
    EXPECT_EQ(checkAffinityAttribute(host, XATTR_BIND_ENABLE), 5);
    /* A float attribute is not an integer one. */
    xtree_new_attr(host, XATTR_NODE_MEM, XTYPE_FLOAT, 2.5);
    EXPECT_EQ(checkAffinityAttribute(host, XATTR_NODE_MEM), 0);
    setAffinityAttribute(core, XATTR_BIND_ENABLE, 3);
    // The zero shows only that a core node yields no value; it does not tell whether the setter or
    // the check passed the node over.
    EXPECT_EQ(checkAffinityAttribute(core, XATTR_BIND_ENABLE), 0);
    EXPECT_EQ(checkAffinityAttribute(nullptr, XATTR_BIND_ENABLE), 0);
    xtree_kill(&host);
    xtree_kill(&core);
}

} // namespace
