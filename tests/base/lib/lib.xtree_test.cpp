/*
 * Checks the topology tree: attributes, copying, filtering, trimming, comparing, walking, printing
 * and the XDR form. Several tests build the same small host with buildHost and compare results
 * through shape, which renders a tree as one line of text. The codec tests compare encodings with
 * stored golden bytes, decode those bytes again, and then feed in damaged or endless input that
 * must be refused. Tree holds a root and destroys it at scope end, while nodes below the root are
 * reached through plain pointers.
 */
#include "base/lib/lib.xtree.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.xdr.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;

namespace {

/* A tree freed at the end of the test. */
struct Tree {
    xtree_t *t = nullptr;
    Tree() { EXPECT_EQ(xtree_new(&t), 0); }
    // Takes over a tree that a call such as xtree_duplicate or xtree_trim returned, so the caller
    // must not destroy it as well.
    explicit Tree(xtree_t *p) : t(p) {}
    ~Tree() { xtree_destroy(t); }
};

// The new node is linked into parent, and the pointer returned is only for further building; do
// not wrap it in a Tree.
xtree_t *child(xtree_t *parent, unsigned type, unsigned id) {
    xtree_t *c = nullptr;
    EXPECT_EQ(xtree_new_child(parent, &c), 0);
    c->xtype = type;
    c->xid = id;
    return c;
}

/* A host with two cores of two PUs each (PUs 0, 1 and 2, 3), under one
 * socket and a cache level. */
void buildHost(xtree_t *host) {
    // In the texts below the types appear as numbers: host 2, NUMA 3, socket 4, cache 5, core 6
    // and PU 7.
    host->xtype = XOBJ_HOST;
    xtree_new_attr(host, XATTR_NODE_MEM, XTYPE_FLOAT, 1000.0);
    xtree_t *numa = child(host, XOBJ_NUMA, 0);
    xtree_new_attr(numa, XATTR_NODE_MEM, XTYPE_FLOAT, 1000.0);
    xtree_t *sock = child(numa, XOBJ_SOCKET, 0);
    xtree_t *cache = child(sock, XOBJ_CACHE, 0);
    for (unsigned c = 0; c < 2; c++) {
        xtree_t *core = child(cache, XOBJ_CORE, c);
        // PU ids run on across the cores: core 1 gets 2 * 1 + 0 = 2 and 2 * 1 + 1 = 3.
        for (unsigned p = 0; p < 2; p++)
            child(core, XOBJ_PU, 2 * c + p);
    }
}

/* The tree as text: type:id(children), for comparisons of shapes. */
std::string shape(xtree_t *t) {
    // Recurses depth first, with siblings separated by a space. Core 0 of the test host becomes
    // "6:0(7:0 7:1)", and a node without children has no brackets.
    std::string s = std::to_string(t->xtype) + ":" + std::to_string(t->xid);
    if (t->children.count == 0) return s;
    s += "(";
    for (int i = 0; i < t->children.count; i++)
        s += (i ? " " : "") + shape(xtree_nth_child(t, i));
    return s + ")";
}

TEST(Xtree, AttributesReplaceByKeyAndIndexesStopAtTheCount) {
    Tree n;
    ASSERT_EQ(xtree_new_attr(n.t, 1, XTYPE_STRING, "first"), 0);
    // Key 4 is the one xnode_get_mem reads, as the check for 2.5 below shows.
    ASSERT_EQ(xtree_new_attr(n.t, 4, XTYPE_FLOAT, 2.5), 0);
    /* The same key again: type and value replaced, no second attribute;
     * a string may be replaced by a copy of itself. */
    ASSERT_EQ(xtree_new_attr(n.t, 1, XTYPE_STRING, xtree_get_attr(n.t, 1)->data.xvalue.stringv), 0);
    // The source string belonged to the attribute being replaced, so it has to be copied before
    // the old value is released.
    EXPECT_STREQ(xtree_get_attr(n.t, 1)->data.xvalue.stringv, "first");
    ASSERT_EQ(xtree_new_attr(n.t, 1, XTYPE_INT, 7), 0);
    EXPECT_EQ(n.t->attrs.count, 2);
    EXPECT_EQ(xtree_get_attr(n.t, 1)->data.xtype, XTYPE_INT);
    EXPECT_EQ(xtree_get_attr(n.t, 1)->data.xvalue.intv, 7);
    EXPECT_EQ(xnode_get_mem(n.t), 2.5f);
    EXPECT_EQ(xtree_get_attr(n.t, 9), nullptr);

    // Two attributes are present, so index 1 is the last valid one and index 2 gives null. The
    // child lookup follows the same rule and also refuses a negative index.
    EXPECT_NE(xtree_nth_attr(n.t, 1), nullptr);
    EXPECT_EQ(xtree_nth_attr(n.t, 2), nullptr);
    child(n.t, XOBJ_CORE, 0);
    EXPECT_NE(xtree_nth_child(n.t, 0), nullptr);
    EXPECT_EQ(xtree_nth_child(n.t, 1), nullptr);
    EXPECT_EQ(xtree_nth_child(n.t, -1), nullptr);
}

TEST(Xtree, Names) {
    // Each number is looked up in both tables, which end at different places: 8 is known to both,
    // 9 and 10 only as object types, and 11 to neither.
    struct {
        unsigned v;
        const char *type, *key;
    } cases[] = {{0, "UNKNOWN", "UNKNOWN"},   {1, "Cluster", "Name"},   {4, "Socket", "Node Memory"},
                 {8, "Group", "Node in-use"}, {9, "Bridge", "UNKNOWN"}, {10, "PCI Device", "UNKNOWN"},
                 {11, "UNKNOWN", "UNKNOWN"}};
    for (auto &c : cases) {
        EXPECT_STREQ(xtree_objType2Name(c.v), c.type) << c.v;
        EXPECT_STREQ(xtree_attrKey2Name(c.v), c.key) << c.v;
    }
}

TEST(Xtree, CopyFilterAndTrim) {
    Tree host;
    buildHost(host.t);
    xtree_new_attr(xtree_nth_child(host.t, 0), 11, XTYPE_STRING, "bus");

    Tree dup(xtree_duplicate(host.t));
    EXPECT_EQ(shape(dup.t), shape(host.t));
    EXPECT_EQ(xtree_compare(host.t, dup.t), 0);
    /* The copy owns its strings. */
    xattr_t *a = xtree_get_attr(xtree_nth_child(dup.t, 0), 11);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->data.xvalue.stringv, xtree_get_attr(xtree_nth_child(host.t, 0), 11)->data.xvalue.stringv);
    EXPECT_EQ(xtree_duplicate(nullptr), nullptr);

    Tree filtered(xtree_filter(host.t));
    // Filtering drops the cache level (type 5) and hangs both cores directly under the socket; the
    // rest keeps its order and ids.
    EXPECT_EQ(shape(filtered.t), "2:0(3:0(4:0(6:0(7:0 7:1) 6:1(7:2 7:3))))");
    EXPECT_EQ(xnode_get_mem(filtered.t), 1000.0f);

    // Trimming keeps only the branches that lead to a listed PU. With {3} core 0 disappears and
    // core 1 keeps one PU.
    uint16_t three[] = {3};
    Tree trimmed(xtree_trim(host.t, three, 1));
    EXPECT_EQ(shape(trimmed.t), "2:0(3:0(4:0(5:0(6:1(7:3)))))");
    // The same array with a count of 0 selects nothing, which leaves the bare root and not a null
    // tree.
    Tree none(xtree_trim(host.t, three, 0));
    EXPECT_EQ(shape(none.t), "2:0");
    EXPECT_EQ(xtree_getNodeAmt(host.t, XOBJ_PU), 4);
    EXPECT_EQ(xtree_getNodeAmt(host.t, XOBJ_CORE), 2);
    EXPECT_EQ(xtree_getNodeAmt(trimmed.t, XOBJ_PU), 1);
}

TEST(Xtree, CpuListAndSearch) {
    uint16_t cpus[] = {1, 5};
    // The last argument is the number of entries to look at: with 1 only the value 1 is compared,
    // so 5 is not found. CPULIST_ALL matches without a list, which is why a null pointer is fine
    // there.
    EXPECT_EQ(inCpuList(5, cpus, 2), 1);
    EXPECT_EQ(inCpuList(5, cpus, 1), 0);
    EXPECT_EQ(inCpuList(1, cpus, 0), 0);
    EXPECT_EQ(inCpuList(12345, nullptr, CPULIST_ALL), 1);

    Tree host;
    buildHost(host.t);
    // The id alone is ambiguous, since a PU with id 1 comes earlier in the tree; the type must
    // match too.
    xtree_t *core1 = xtree_getSpecificNode(host.t, 1, XOBJ_CORE);
    ASSERT_NE(core1, nullptr);
    EXPECT_EQ(core1->xid, 1u);
    EXPECT_EQ(xtree_getSpecificNode(host.t, 2, XOBJ_CORE), nullptr);
}

TEST(Xtree, CompareUsesARelativeMemoryTolerance) {
    struct {
        // The tolerance is relative: 0.005 on 1000 is 5 millionths and passes, while 0.02 is 20
        // millionths and counts as a difference. Two zeros must compare equal although there is
        // nothing to divide by.
        double oldMem, newMem;
        int diff;
    } cases[] = {{1000.0, 1000.0, 0}, {1000.0, 1000.005, 0}, {1000.0, 1000.02, 1}, {0.0, 0.0, 0}};
    for (auto &c : cases) {
        Tree a, b;
        a.t->xtype = b.t->xtype = XOBJ_HOST;
        xtree_new_attr(a.t, XATTR_NODE_MEM, XTYPE_FLOAT, c.oldMem);
        xtree_new_attr(b.t, XATTR_NODE_MEM, XTYPE_FLOAT, c.newMem);
        EXPECT_EQ(xtree_compare(a.t, b.t), c.diff) << c.newMem;
    }
    Tree a, b;
    EXPECT_EQ(xtree_compare(nullptr, nullptr), 0);
    EXPECT_EQ(xtree_compare(a.t, nullptr), 1);
    // First only the number of children differs, then after the next insertion only the id does;
    // either makes the trees different.
    child(b.t, XOBJ_PU, 0);
    EXPECT_EQ(xtree_compare(a.t, b.t), 1);
    child(a.t, XOBJ_PU, 1);
    EXPECT_EQ(xtree_compare(a.t, b.t), 1);
}

int visits;
std::string order;
// Returns a growing nonzero number on purpose: the walk must still reach each node and return 0,
// so this result does not stop it.
int visit(xtree_t *t) {
    order += std::to_string(t->xtype);
    return ++visits;
}
// Collects into the string passed as arg, where visit has no such argument and needs the global.
int visitBack(xtree_t *t, void *arg) {
    *(std::string *)arg += std::to_string(t->xtype);
    return 0;
}

TEST(Xtree, TraversalOrders) {
    Tree host;
    buildHost(host.t);
    order.clear();
    EXPECT_EQ(xtree_traverse(host.t, visit), 0);
    // A parent comes before its children: 2 3 4 5, then 6 7 7 for each core. The walk from the
    // back gives 7 7 6 for each core, then 5 4 3 2.
    EXPECT_EQ(order, "2345677677");
    std::string back;
    EXPECT_EQ(xtree_traverse_backRoot(host.t, &back, visitBack), 0);
    EXPECT_EQ(back, "7767765432");
    EXPECT_EQ(xtree_traverse(nullptr, visit), -1);
}

TEST(Xtree, PrintShowsLevelsAndPus) {
    Tree host;
    buildHost(host.t);
    xtree_t *pu1 = xtree_getSpecificNode(host.t, 1, XOBJ_PU);
    ASSERT_NE(pu1, nullptr);
    xtree_new_attr(pu1, XATTR_NODE_INUSE, XTYPE_INT, 1);
    // Each printed level is indented four more columns. The cache gets no line of its own, PUs are
    // listed inside their core's brackets, and the one marked in use carries a star.
    optST opt = {XPRINT_HOSTNAME | XPRINT_DETAIL, 2, 0, (char *)"hostA", nullptr};
    testing::internal::CaptureStdout();
    xtree_print(host.t, 0, &opt);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "  Host[1000M] hostA\n"
                   "      NUMA[0: - / 1000M]\n"
                   "          Socket0\n"
                   "              core0(0 *1)\n"
                   "              core1(2 3)\n");
    testing::internal::CaptureStdout();
    xtree_print(host.t, 0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

/* ---- The codec ---- */

TEST(XtreeCodec, GoldenEncodings) {
    Tree host;
    host.t->xtype = XOBJ_HOST;
    xtree_t *numa = child(host.t, XOBJ_NUMA, 1);
    xtree_new_attr(numa, XATTR_NODE_MEM, XTYPE_FLOAT, 1024.0);

    Tree pci;
    pci.t->xtype = XOBJ_PCIDEV;
    pci.t->xid = 1;
    // Two characters do not fill an XDR unit of four bytes, so this case covers the padding as
    // well.
    xtree_new_attr(pci.t, XATTR_GPU_BUSID, XTYPE_STRING, "ab");

    Tree pu;
    pu.t->xtype = XOBJ_PU;
    pu.t->xid = 3;
    xtree_new_attr(pu.t, XATTR_NODE_INUSE, XTYPE_INT, 1);
    // The top bit is set, so the value only survives if it is carried as a full unsigned word.
    xtree_new_attr(pu.t, XATTR_FLAGS, XTYPE_UINT, 0xFFFFFFF0u);

    struct {
        const char *vec;
        xtree_t *t;
    } cases[] = {{"tree_host_numa", host.t}, {"tree_string_attr", pci.t}, {"tree_int_uint", pu.t}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.vec);
        auto want = golden("topology.hex", c.vec);
        EncBuf e;
        ASSERT_TRUE(xtree_xdr(&e.x, c.t));
        EXPECT_EQ(e.bytes(), want);
        // The size computed in advance must agree with the bytes really written.
        EXPECT_EQ(xtree_xdrsize(c.t), (int)want.size());

        DecBuf d(want);
        xtree_t back;
        memset(&back, 0, sizeof back); /* zeroed storage is enough */
        ASSERT_TRUE(xtree_xdr(&d.x, &back));
        EXPECT_EQ(d.pos(), want.size());
        EXPECT_EQ(shape(&back), shape(c.t));
        EXPECT_EQ(xtree_compare(c.t, &back), 0);
        // Only the root's attributes are walked. The host case has none there, so its NUMA memory
        // is covered by the byte comparison instead.
        for (int i = 0; i < c.t->attrs.count; i++) {
            xattr_t *a = xtree_nth_attr(c.t, i), *b = xtree_nth_attr(&back, i);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(a->key, b->key);
            EXPECT_EQ(a->data.xtype, b->data.xtype);
            if (a->data.xtype == XTYPE_STRING)
                EXPECT_STREQ(a->data.xvalue.stringv, b->data.xvalue.stringv);
            else
                EXPECT_EQ(a->data.xvalue.uintv, b->data.xvalue.uintv);
        }
        // The node itself is on the stack, so only its contents may be released; xtree_destroy is
        // for nodes from xtree_new.
        xtree_fini(&back);
    }
    EXPECT_EQ(xtree_xdrsize(nullptr), 0);
}

TEST(XtreeCodec, RefusedTypesAndHostileInput) {
    /* Types 0 and 4 have no wire form; a key over 20 bits is cut. */
    for (xtype_id_t t : {XTYPE_UNKNOWN, XTYPE_LONG64}) {
        Tree n;
        // The value is read according to the type, so XTYPE_LONG64 needs a real 64-bit argument
        // while XTYPE_UNKNOWN is passed none.
        if (t == XTYPE_LONG64)
            xtree_new_attr(n.t, 1, t, (int64_t)5);
        else
            xtree_new_attr(n.t, 1, t);
        EncBuf e;
        EXPECT_FALSE(xtree_xdr(&e.x, n.t)) << t;
    }
    Tree wide;
    xtree_new_attr(wide.t, 0x100001u, XTYPE_INT, 1);
    EncBuf e;
    ASSERT_TRUE(xtree_xdr(&e.x, wide.t));
    // Bytes 12 to 15 are the fourth word, after type, id and attribute count. It holds the value
    // type from bit 20 up and the key below: type 1 with key 1 gives 0x00100001.
    EXPECT_EQ(e.bytes()[12], 0x00);
    EXPECT_EQ(e.bytes()[13], 0x10);
    EXPECT_EQ(e.bytes()[15], 0x01);
    EXPECT_FALSE(xtree_xdr(&e.x, nullptr));
    // A stream that neither encodes nor decodes is refused.
    XDR f;
    tq_xdrMemCreate(&f, nullptr, 0, XDR_FREE);
    EXPECT_FALSE(xtree_xdr(&f, wide.t));

    // Writes each word as four bytes, highest first, as XDR does: 0x00400001 becomes 00 40 00 01.
    auto words = [](std::vector<uint32_t> w) {
        std::vector<unsigned char> b;
        for (uint32_t v : w)
            for (int s = 24; s >= 0; s -= 8)
                b.push_back((unsigned char)(v >> s));
        return b;
    };
    // The words of a node are type, id, attribute count, the attributes, child count and then the
    // children. Each entry breaks one of these, and large counts must fail against the input that
    // is really there.
    std::vector<std::vector<unsigned char>> bad = {
        golden("topology.hex", "tree_bad_type"),
        words({7, 0, 1, 0x00000001, 5, 0}),             /* value type 0 */
        words({7, 0, 1, 0x00400001, 0, 5, 0}),          /* value type 4 */
        words({2, 0, 0x7FFFFFFF}),                      /* attribute count beyond the input */
        words({2, 0, 0, 0x10000000}),                   /* child count beyond the input */
        words({7, 0, 1, 0x00500001, 0x7FFFFFF0, 0, 0}), /* string longer than the input */
        words({2, 0, 0, 1, 3, 0, 0}),                   /* child count read fails */
    };
    /* A chain deeper than any topology. */
    std::vector<uint32_t> deep;
    // Each round adds a node with exactly one child, and a proper leaf ends the chain. The input
    // is otherwise well formed, so depth is the only reason to refuse it.
    for (int i = 0; i < XTREE_MAX_DEPTH + 2; i++)
        deep.insert(deep.end(), {2, 0, 0, 1});
    deep.insert(deep.end(), {7, 0, 0, 0});
    bad.push_back(words(deep));
    for (size_t i = 0; i < bad.size(); i++) {
        DecBuf d(bad[i]);
        xtree_t t;
        // Initialised first so that xtree_fini can release whatever part was decoded before the
        // failure.
        xtree_init(&t);
        EXPECT_FALSE(xtree_xdr(&d.x, &t)) << i;
        xtree_fini(&t);
    }
    /* Every cut of a good tree fails. */
    auto good = golden("topology.hex", "tree_host_numa");
    // Cuts fall on XDR's four-byte units, from no input at all up to one word short of the full
    // tree.
    for (size_t n = 0; n < good.size(); n += 4) {
        DecBuf d(std::vector<unsigned char>(good.begin(), good.begin() + (long)n));
        xtree_t t;
        xtree_init(&t);
        EXPECT_FALSE(xtree_xdr(&d.x, &t)) << n;
        xtree_fini(&t);
    }
}

} // namespace
