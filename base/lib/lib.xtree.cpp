/* The topology tree and its growable arrays. */
#include "base/lib/lib.xtree.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.unit.h"

/* The self-describing codec announces a node as 88 bytes of memory. */
static_assert(sizeof(void *) != 8 || sizeof(xtree_t) == 88, "a tree node is 88 bytes");

// Shared failure code of the allocating functions below; callers test for a negative result.
#define XTREE_ENOMEM (-12)
#define XTREE_STEP 5

/* ---- Growable arrays ---- */

void xarray_init(xarray_t *a, int capdelta, int datasz, xarrayInit_t init, xarrayKill_t kill) {
    // Overwrites every field without freeing data, so call it only on an array that holds no
    // storage. A step of zero or less is raised to 1, otherwise the array could never grow.
    a->count = 0;
    a->capacity = 0;
    a->capdelta = capdelta > 0 ? capdelta : 1;
    a->datasz = datasz;
    a->data = nullptr;
    a->objInit = init;
    a->objKill = kill;
}

// Makes room for one more element and leaves count alone. With a step of 5 the capacity runs 0, 5,
// 10, so the sixth element triggers the second realloc. That may move the block, so addresses of
// elements taken earlier must not be used after an append.
static int xarrayGrow(xarray_t *a) {
    if (a->count < a->capacity) return 0;
    // Zeroed storage that never went through xarray_init has an element size of 0 and is turned
    // away here.
    if (a->datasz < 1) return XTREE_ENOMEM;
    int step = a->capdelta > 0 ? a->capdelta : 1;
    // Tested before the addition, because capacity + step must not overflow an int.
    if (a->capacity > INT32_MAX - step) return XTREE_ENOMEM;
    int cap = a->capacity + step;
    // The result goes into a local first: when realloc fails the old block is still valid and
    // stays owned by the array.
    char *d = (char *)realloc(a->data, (size_t)cap * (size_t)a->datasz);
    if (d == nullptr) return XTREE_ENOMEM;
    a->data = d;
    a->capacity = cap;
    return 0;
}

int xarray_new_obj(xarray_t *a, void **out) {
    int rc = xarrayGrow(a);
    if (rc < 0) return rc;
    char *obj = a->data + (size_t)a->count * (size_t)a->datasz;
    // The bytes may be left over from realloc, so they are cleared before objInit sees them.
    memset(obj, 0, (size_t)a->datasz);
    // count rises only after objInit succeeds. A refused element is therefore never visited by
    // objKill, and its slot is used again by the next append.
    if (a->objInit != nullptr && (rc = a->objInit(obj)) < 0) return rc;
    a->count++;
    if (out != nullptr) *out = obj;
    return 0;
}

// Skips objInit and copies the bytes as they are. Whatever the value points to now belongs to the
// array, since objKill will run on this element too.
int xarray_add_obj(xarray_t *a, const void *value) {
    int rc = xarrayGrow(a);
    if (rc < 0) return rc;
    memcpy(a->data + (size_t)a->count * (size_t)a->datasz, value, (size_t)a->datasz);
    a->count++;
    return 0;
}

// Kills the elements, then frees the block. The step, element size and callbacks stay set, so the
// array is empty but usable again, and a second call finds nothing to release.
void xarray_fini(xarray_t *a) {
    if (a == nullptr) return;
    if (a->objKill != nullptr)
        for (int i = 0; i < a->count; i++)
            a->objKill(a->data + (size_t)i * (size_t)a->datasz);
    free(a->data);
    a->data = nullptr;
    a->count = 0;
    a->capacity = 0;
}

/* ---- Attributes and nodes ---- */

int xattr_init(xattr_t *attr) {
    // The unknown type matters: default_free acts on strings alone, so the first real value can
    // replace this one without freeing a garbage pointer.
    attr->key = 0;
    attr->data.xtype = XTYPE_UNKNOWN;
    attr->data.xvalue.longv = 0;
    return 0;
}

void xattr_fini(xattr_t *attr) {
    if (attr != nullptr) default_free(&attr->data);
}

namespace {

int attrInit(void *p) {
    return xattr_init((xattr_t *)p);
}
void attrKill(void *p) {
    xattr_fini((xattr_t *)p);
}
// Elements of a children array are pointers, so the callbacks receive the address of a slot. A new
// slot gets its own heap node, and killing the slot frees that node with its whole subtree.
int childInit(void *p) {
    return xtree_new((xtree_t **)p);
}
void childKill(void *p) {
    xtree_kill((xtree_t **)p);
}

} // namespace

// Sets up both arrays without allocating; the first attribute or child does that. Anything the
// node already held would be lost, so this is for nodes that own nothing.
int xtree_init(xtree_t *node) {
    node->xtype = 0;
    node->xid = 0;
    xarray_init(&node->attrs, XTREE_STEP, (int)sizeof(xattr_t), attrInit, attrKill);
    xarray_init(&node->children, XTREE_STEP, (int)sizeof(xtree_t *), childInit, childKill);
    return 0;
}

// On failure *out is left untouched, which is why callers start with a null pointer.
int xtree_new(xtree_t **out) {
    xtree_t *n = (xtree_t *)calloc(1, sizeof *n);
    if (n == nullptr) return XTREE_ENOMEM;
    xtree_init(n);
    *out = n;
    return 0;
}

// Releases what the node owns but not the node itself, so it also suits nodes that were not
// allocated by xtree_new. The recursion over the subtree runs through childKill.
void xtree_fini(xtree_t *node) {
    if (node == nullptr) return;
    xarray_fini(&node->children);
    xarray_fini(&node->attrs);
}

// Frees a heap node and its subtree and clears the caller's pointer, so a repeated call does
// nothing. A node still listed in a parent must not be passed, as the parent would free it again.
void xtree_kill(xtree_t **node) {
    if (node == nullptr || *node == nullptr) return;
    xtree_fini(*node);
    free(*node);
    *node = nullptr;
}

// Takes the pointer by value, so only the local copy is cleared; the caller must not use its own
// pointer afterwards.
void xtree_destroy(xtree_t *node) {
    xtree_kill(&node);
}

// Linear search in which the first match wins. The address points into the attribute array and
// holds only until an attribute is added to the node.
xattr_t *xtree_get_attr(xtree_t *node, unsigned int key) {
    if (node == nullptr) return nullptr;
    for (int i = 0; i < node->attrs.count; i++) {
        xattr_t *a = xtree_nth_attr(node, i);
        if (a->key == key) return a;
    }
    return nullptr;
}

// Builds the complete value before touching the node, so when memory runs out the node keeps its
// old attribute. The type must match the argument really passed, since va_arg reads by it.
static int newAttrV(xtree_t *node, unsigned int key, int type, va_list ap) {
    /* The new value first: it may be a copy of the value it replaces. */
    xdata_t v;
    v.xtype = (xtype_id_t)type;
    v.xvalue.longv = 0;
    switch (type) {
    case XTYPE_INT: v.xvalue.intv = va_arg(ap, int); break;
    case XTYPE_UINT: v.xvalue.uintv = va_arg(ap, unsigned int); break;
    // A float passed through variable arguments arrives as a double.
    case XTYPE_FLOAT: v.xvalue.floatv = (float)va_arg(ap, double); break;
    case XTYPE_LONG64: v.xvalue.longv = va_arg(ap, int64_t); break;
    case XTYPE_STRING: {
        const char *s = va_arg(ap, const char *);
        v.xvalue.stringv = nullptr;
        // A null string is accepted and stored as null; only a failed strdup of a real string is
        // an error.
        if (s != nullptr && (v.xvalue.stringv = strdup(s)) == nullptr) return XTREE_ENOMEM;
        break;
    }
    // For other types no argument is read, and the attribute carries just its type.
    default: break;
    }
    xattr_t *a = xtree_get_attr(node, key);
    if (a == nullptr) {
        void *obj = nullptr;
        int rc = xarray_new_obj(&node->attrs, &obj);
        if (rc < 0) {
            // The string copied above has no owner yet, so it is released here.
            default_free(&v);
            return rc;
        }
        a = (xattr_t *)obj;
        a->key = key;
    }
    // Frees the string being replaced. On a fresh attribute the type is still unknown, so nothing
    // happens. The assignment that follows hands ownership of the new string to the node.
    default_free(&a->data);
    a->data = v;
    return 0;
}

int xtree_new_attr(xtree_t *node, unsigned int key, int type, ...) {
    if (node == nullptr) return -1;
    va_list ap;
    va_start(ap, type);
    int rc = newAttrV(node, key, type, ap);
    va_end(ap);
    return rc;
}

xattr_t *xtree_nth_attr(xtree_t *node, int n) {
    if (node == nullptr || n < 0 || n >= node->attrs.count) return nullptr;
    return (xattr_t *)(node->attrs.data + (size_t)n * sizeof(xattr_t));
}

// The child arrives initialised and empty and belongs to node. Its address survives later growth
// of the array, because only the array of pointers moves, not the nodes.
int xtree_new_child(xtree_t *node, xtree_t **child) {
    void *slot = nullptr;
    int rc = xarray_new_obj(&node->children, &slot);
    if (rc < 0) return rc;
    if (child != nullptr) *child = *(xtree_t **)slot;
    return 0;
}

// Stores the pointer itself. Ownership passes only when the result is 0; on failure the caller
// still has to free the child, as xnode_trim does.
int xtree_add_child(xtree_t *node, xtree_t *child) {
    return xarray_add_obj(&node->children, &child);
}

xtree_t *xtree_nth_child(xtree_t *node, int n) {
    if (node == nullptr || n < 0 || n >= node->children.count) return nullptr;
    return ((xtree_t **)node->children.data)[n];
}

const char *xtree_objType2Name(unsigned int type) {
    static const char *const names[] = {"Cluster", "Host", "NUMA",  "Socket", "Cache",
                                        "core",    "PU",   "Group", "Bridge", "PCI Device"};
    // Types start at 1 and the table at 0: type 2 reads names[1], "Host". Type 0, which a new node
    // has, gives "UNKNOWN".
    return type >= 1 && type <= 10 ? names[type - 1] : "UNKNOWN";
}

const char *xtree_attrKey2Name(unsigned int key) {
    static const char *const names[] = {
        "Name", "Flags", "Cache Size", "Node Memory", "Node Used Memory", "L", "Bind Enable", "Node in-use"};
    // Only keys 1 to 8 have names, so the GPU keys 11 and 12 come out as "UNKNOWN".
    return key >= 1 && key <= 8 ? names[key - 1] : "UNKNOWN";
}

/* ---- Copies ---- */

/* Type, id and the attributes of src (which dst does not have yet). */
static void copyNodeOnly(xtree_t *dst, xtree_t *src) {
    dst->xtype = src->xtype;
    dst->xid = src->xid;
    for (int i = 0; i < src->attrs.count; i++) {
        xattr_t *a = xtree_nth_attr(src, i);
        int rc = 0;
        // Each case passes the union member that belongs to the type, because newAttrV reads the
        // argument by that type. Strings are duplicated there, so the two nodes never share one.
        switch (a->data.xtype) {
        case XTYPE_INT: rc = xtree_new_attr(dst, a->key, XTYPE_INT, a->data.xvalue.intv); break;
        case XTYPE_UINT: rc = xtree_new_attr(dst, a->key, XTYPE_UINT, a->data.xvalue.uintv); break;
        case XTYPE_FLOAT: rc = xtree_new_attr(dst, a->key, XTYPE_FLOAT, (double)a->data.xvalue.floatv); break;
        case XTYPE_LONG64: rc = xtree_new_attr(dst, a->key, XTYPE_LONG64, a->data.xvalue.longv); break;
        case XTYPE_STRING: rc = xtree_new_attr(dst, a->key, XTYPE_STRING, a->data.xvalue.stringv); break;
        default: rc = xtree_new_attr(dst, a->key, a->data.xtype); break;
        }
        if (rc < 0) return;
    }
}

// Deep copy into an existing node: attributes with the same key are replaced, while children are
// appended to those dst already has. Running out of memory ends the copy early and leaves dst
// valid but incomplete.
void xnode_copy(xtree_t *dst, xtree_t *src) {
    if (dst == nullptr || src == nullptr) return;
    copyNodeOnly(dst, src);
    for (int i = 0; i < src->children.count; i++) {
        xtree_t *c = nullptr;
        if (xtree_new_child(dst, &c) < 0) return;
        xnode_copy(c, xtree_nth_child(src, i));
    }
}

xtree_t *xtree_duplicate(xtree_t *tree) {
    xtree_t *n = nullptr;
    if (tree == nullptr || xtree_new(&n) < 0) return nullptr;
    xnode_copy(n, tree);
    return n;
}

// The object types that survive xtree_filter below its root.
static bool keptByFilter(unsigned int type) {
    return type == XOBJ_NUMA || type == XOBJ_SOCKET || type == XOBJ_CORE || type == XOBJ_PU;
}

// Copies the kept nodes of src's subtree under parent. A node of another type vanishes, but its
// children move up to the nearest kept ancestor: Socket > Cache > Core becomes Socket > Core.
int xtree_setNode(xtree_t *parent, xtree_t *src) {
    if (parent == nullptr || src == nullptr) return -1;
    if (keptByFilter(src->xtype)) {
        xtree_t *c = nullptr;
        if (xtree_new_child(parent, &c) < 0) return -1;
        copyNodeOnly(c, src);
        // From here on the new copy is the parent, so the descendants hang below it.
        parent = c;
    }
    for (int i = 0; i < src->children.count; i++)
        if (xtree_setNode(parent, xtree_nth_child(src, i)) < 0) return -1;
    return 0;
}

// The root is copied whatever its type, so a Host or Cluster stays on top although keptByFilter
// would drop it. The result is a separate tree that the caller frees.
xtree_t *xtree_filter(xtree_t *tree) {
    xtree_t *root = nullptr;
    if (tree == nullptr || xtree_new(&root) < 0) return nullptr;
    copyNodeOnly(root, tree);
    for (int i = 0; i < tree->children.count; i++)
        if (xtree_setNode(root, xtree_nth_child(tree, i)) < 0) break;
    return root;
}

int inCpuList(int id, const uint16_t *cpus, int count) {
    // Tested before the pointer, so CPULIST_ALL works with a null list.
    if (count == CPULIST_ALL) return 1;
    if (count <= 0 || cpus == nullptr) return 0;
    for (int i = 0; i < count; i++)
        if (cpus[i] == id) return 1;
    return 0;
}

// Copies into dst the branches of src that lead to a listed processing unit. The result counts the
// direct children kept, plus one if src is itself a processing unit; 0 means the branch holds none
// and can be dropped. Even with CPULIST_ALL, branches without any processing unit, such as a lone
// PCI device, disappear.
int xnode_trim(xtree_t *dst, xtree_t *src, const uint16_t *cpus, int count) {
    if (dst == nullptr || src == nullptr) return 0;
    int kept = 0;
    for (int i = 0; i < src->children.count; i++) {
        xtree_t *sc = xtree_nth_child(src, i);
        // The list is checked here, from the parent, so a processing unit given as the top node is
        // not compared with it.
        if (sc->xtype == XOBJ_PU && !inCpuList((int)sc->xid, cpus, count)) continue;
        xtree_t *dc = nullptr;
        // The child is built detached and joined to dst only once it is known to keep something;
        // otherwise it is destroyed.
        if (xtree_new(&dc) < 0) break;
        if (xnode_trim(dc, sc, cpus, count) > 0 && xtree_add_child(dst, dc) == 0)
            kept++;
        else
            xtree_destroy(dc);
    }
    // This makes a leaf processing unit count as kept, and that count then carries its ancestors
    // along.
    if (src->xtype == XOBJ_PU) kept++;
    if (kept > 0) copyNodeOnly(dst, src);
    return kept;
}

// Returns a root even when no processing unit matched, so a null result means no input or no
// memory, not an empty selection. The caller owns the tree.
xtree_t *xtree_trim(xtree_t *tree, const uint16_t *cpus, int count) {
    xtree_t *root = nullptr;
    if (tree == nullptr || xtree_new(&root) < 0) return nullptr;
    /* The root takes its type, id and attributes once, whatever it kept. */
    if (xnode_trim(root, tree, cpus, count) == 0) copyNodeOnly(root, tree);
    return root;
}

/* ---- Walks ---- */

int xtree_traverse(xtree_t *tree, int (*fn)(xtree_t *)) {
    if (tree == nullptr) return -1;
    if (fn != nullptr) fn(tree);
    for (int i = 0; i < tree->children.count; i++)
        xtree_traverse(xtree_nth_child(tree, i), fn);
    return 0;
}

// Visits the children before their parent, so fn can build a node's figures from those already
// worked out below it. Its result is ignored here too.
int xtree_traverse_backRoot(xtree_t *tree, void *arg, int (*fn)(xtree_t *, void *)) {
    if (tree == nullptr) return -1;
    for (int i = 0; i < tree->children.count; i++)
        xtree_traverse_backRoot(xtree_nth_child(tree, i), arg, fn);
    if (fn != nullptr) fn(tree, arg);
    return 0;
}

// The top node itself is not counted, and a matching node is not searched further, so nested nodes
// of the same type, such as a Group within a Group, count once.
int xtree_getNodeAmt(xtree_t *tree, unsigned int type) {
    if (tree == nullptr) return 0;
    int n = 0;
    for (int i = 0; i < tree->children.count; i++) {
        xtree_t *c = xtree_nth_child(tree, i);
        n += c->xtype == type ? 1 : xtree_getNodeAmt(c, type);
    }
    return n;
}

// A missing attribute and one of another type both read as 0, so callers cannot tell them from a
// real zero.
float xnode_get_mem(xtree_t *node) {
    xattr_t *a = xtree_get_attr(node, XATTR_NODE_MEM);
    return a != nullptr && a->data.xtype == XTYPE_FLOAT ? a->data.xvalue.floatv : 0.0f;
}

// Children are compared by position, so the same children in another order count as a difference.
// Of the attributes only the node memory of Host and NUMA nodes matters; a changed in-use mark
// goes unnoticed.
int xtree_compare(xtree_t *oldTree, xtree_t *newTree) {
    if (oldTree == nullptr && newTree == nullptr) return 0;
    if (oldTree == nullptr || newTree == nullptr) return 1;
    if (oldTree->xtype != newTree->xtype || oldTree->xid != newTree->xid ||
        oldTree->children.count != newTree->children.count)
        return 1;
    if (newTree->xtype == XOBJ_HOST || newTree->xtype == XOBJ_NUMA) {
        double o = xnode_get_mem(oldTree), n = xnode_get_mem(newTree);
        // Small drift is tolerated relative to the new figure: at 200000 a change of up to 2 is
        // equal. With a new figure of 0 the tolerance is 0 as well, so two zeros match and
        // anything else differs.
        if (fabs(n - o) > fabs(n) * 0.00001) return 1;
    }
    for (int i = 0; i < newTree->children.count; i++)
        if (xtree_compare(xtree_nth_child(oldTree, i), xtree_nth_child(newTree, i)) != 0) return 1;
    return 0;
}

// index is the position among the siblings, not the xid. Each level is searched depth first, and
// the first node of the type at that position wins.
xtree_t *xtree_getSpecificNode(xtree_t *tree, int index, unsigned int type) {
    if (tree == nullptr) return nullptr;
    for (int i = 0; i < tree->children.count; i++) {
        xtree_t *c = xtree_nth_child(tree, i);
        if (c->xtype == type && i == index) return c;
        // Relies on types growing from the top of the tree down: once a sibling's type is beyond
        // the wanted one, the rest of this level is given up.
        if (c->xtype > type) return nullptr;
        xtree_t *found = xtree_getSpecificNode(c, index, type);
        if (found != nullptr) return found;
    }
    return nullptr;
}

/* ---- Printing ---- */

namespace {

/* The memory text of attribute key: "-" when there is none. */
std::string memText(xtree_t *node, unsigned int key, int unit) {
    xattr_t *a = xtree_get_attr(node, key);
    if (a == nullptr || a->data.xtype != XTYPE_FLOAT) return "-";
    double v = a->data.xvalue.floatv;
    int u = unit >= 0 && unit <= 7 ? unit : 0;
    char buf[64];
    // The negated test also catches NaN. The upper bound is 2 to the 63rd, beyond which the cast
    // to long below would be undefined.
    if (!(v > 0) || v >= 9223372036854775808.0) {
        snprintf(buf, sizeof buf, "0%c", TAV_UNIT_C[u]);
    } else if (unit >= 1) {
        float out = 0;
        int outUnit = unit;
        adjScaledFloat2Float((float)v, unit, &out, &outUnit);
        snprintf(buf, sizeof buf, "%g%c", out, TAV_UNIT_C[outUnit >= 0 && outUnit <= 7 ? outUnit : 0]);
    } else {
        // Without a chosen unit the figure is cut to a whole number and labelled M: 1536.7 prints
        // as "1536M".
        snprintf(buf, sizeof buf, "%ldM", (long)v);
    }
    return buf[0] != '\0' ? buf : "-";
}

// Prints the line of one node without descending, except that processing units directly below it
// are listed on the same line. Types without a line of their own return early.
void printAttr(xtree_t *node, int depth, optST *opt) {
    if (opt == nullptr) return;
    unsigned int t = node->xtype;
    if (t == XOBJ_CACHE || t == XOBJ_PU || t == XOBJ_CLUSTER || t == XOBJ_GROUP || t == XOBJ_BRIDGE ||
        t == XOBJ_PCIDEV)
        return;
    bool detail = (opt->cmdtype & XPRINT_DETAIL) != 0;
    std::string pus;
    bool hasPus = false;
    xtree_t *first = xtree_nth_child(node, 0);
    // The first child alone decides whether there is a list.
    if (first != nullptr && first->xtype == XOBJ_PU) {
        hasPus = true;
        for (int i = 0; i < node->children.count; i++) {
            xtree_t *c = xtree_nth_child(node, i);
            if (c->xtype != XOBJ_PU) continue;
            xattr_t *inuse = xtree_get_attr(c, XATTR_NODE_INUSE);
            // With details on, units in use get a star: units 0, 1 and 2 with the last in use give
            // "0 1 *2".
            if (detail && inuse != nullptr && inuse->data.xtype == XTYPE_INT && inuse->data.xvalue.intv == 1)
                pus += "*";
            pus += std::to_string(c->xid);
            if (i != node->children.count - 1) pus += " ";
        }
    }
    // Used as the width of an empty string in the formats below: a base of 2 at depth 3 indents by
    // 14 columns.
    int ind = opt->options + 4 * depth;
    const char *name = xtree_objType2Name(t);
    std::string m = memText(node, XATTR_NODE_MEM, opt->unifiedunit);
    switch (t) {
    case XOBJ_HOST: {
        const char *host = (opt->cmdtype & XPRINT_HOSTNAME) && opt->hostName != nullptr ? opt->hostName : "";
        if (hasPus)
            printf("%*s%s[%s](%s) %s\n", ind, "", name, m.c_str(), pus.c_str(), host);
        else
            printf("%*s%s[%s] %s\n", ind, "", name, m.c_str(), host);
        break;
    }
    case XOBJ_NUMA: {
        std::string u = memText(node, XATTR_NODE_USED_MEM, opt->unifiedunit);
        if (detail && hasPus)
            printf("%*s%s[%d: %s / %s] (%s)\n", ind, "", name, (int)node->xid, u.c_str(), m.c_str(),
                   pus.c_str());
        else if (detail)
            printf("%*s%s[%d: %s / %s]\n", ind, "", name, (int)node->xid, u.c_str(), m.c_str());
        else if (hasPus)
            printf("%*s%s[%d: %s] (%s)\n", ind, "", name, (int)node->xid, m.c_str(), pus.c_str());
        else
            printf("%*s%s[%d: %s]\n", ind, "", name, (int)node->xid, m.c_str());
        break;
    }
    case XOBJ_SOCKET:
    case XOBJ_CORE: {
        std::string id = detail ? std::to_string(node->xid) : "";
        if (!hasPus)
            printf("%*s%s%s\n", ind, "", name, id.c_str());
        else if (t == XOBJ_SOCKET)
            printf("%*s%s%s (%s)\n", ind, "", name, id.c_str(), pus.c_str());
        else
            printf("%*s%s%s(%s)\n", ind, "", name, id.c_str(), pus.c_str());
        break;
    }
    default: break;
    }
}

} // namespace

void xtree_print(xtree_t *tree, int depth, optST *opt) {
    if (tree == nullptr) return;
    printAttr(tree, depth, opt);
    for (int i = 0; i < tree->children.count; i++) {
        xtree_t *c = xtree_nth_child(tree, i);
        // printAttr has already put the processing units on the parent's line.
        if (c->xtype == XOBJ_PU) break;
        // A core ends the descent, as its line already lists the units below it. A cache prints
        // nothing, so its children keep the current depth and no empty indentation level shows.
        if (c->xtype == XOBJ_CORE)
            printAttr(c, depth + 1, opt);
        else
            xtree_print(c, c->xtype == XOBJ_CACHE ? depth : depth + 1, opt);
    }
}

void dumpHostTopology(xtree_t *tree, int depth) {
    if (tree == nullptr) return;
    const char *name = xtree_objType2Name(tree->xtype);
    xattr_t *gpus = xtree_get_attr(tree, XATTR_AVAIL_GPUS);
    // Checked first, so a PCI device is logged with its bus id even if it also carries a GPU
    // count.
    if (tree->xtype == XOBJ_PCIDEV) {
        xattr_t *bus = xtree_get_attr(tree, XATTR_GPU_BUSID);
        const char *id =
            bus != nullptr && bus->data.xtype == XTYPE_STRING && bus->data.xvalue.stringv != nullptr
                ? bus->data.xvalue.stringv
                : "UNKOWN";
        tq_syslog(LOG_DEBUG2, "%s: level-%d %s, GPU busid = %s", "dumpHostTopology", depth, name, id);
    } else if (gpus != nullptr) {
        tq_syslog(LOG_DEBUG2, "%s: level-%d %s, avail gpus = %d", "dumpHostTopology", depth, name,
                  gpus->data.xvalue.intv);
    } else {
        tq_syslog(LOG_DEBUG2, "%s: level-%d %s", "dumpHostTopology", depth, name);
    }
    for (int i = 0; i < tree->children.count; i++)
        dumpHostTopology(xtree_nth_child(tree, i), depth + 1);
}
