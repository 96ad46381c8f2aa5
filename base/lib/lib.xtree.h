/* The typed host topology tree: every node has an object type, an id, a
 * list of typed attributes and a list of children, each child owned by its
 * parent.  Host and GPU information carry such trees (codec below), and the
 * affinity code reads their attributes.
 *
 * Storage is built on a growable array of fixed-size elements:
 *   count     elements in use
 *   capacity  elements allocated
 *   capdelta  growth step in elements
 *   datasz    size of one element
 *   data      the elements
 *   objInit   run on a new element; a negative result refuses it
 *   objKill   run on every element when the array is finalised
 * Operations that allocate return 0, or -12 when memory runs out. */
#ifndef TQ_LIB_XTREE_H
#define TQ_LIB_XTREE_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>

typedef int (*xarrayInit_t)(void *obj);
typedef void (*xarrayKill_t)(void *obj);

typedef struct xarray {
    int count;
    int capacity;
    int capdelta;
    int datasz;
    char *data;
    xarrayInit_t objInit;
    xarrayKill_t objKill;
} xarray_t;

void xarray_init(xarray_t *a, int capdelta, int datasz, xarrayInit_t init, xarrayKill_t kill);
/* A new element at the end (after objInit accepted it): *out is its address. */
int xarray_new_obj(xarray_t *a, void **out);
/* A copy of datasz bytes at value appended. */
int xarray_add_obj(xarray_t *a, const void *value);
void xarray_fini(xarray_t *a);

typedef enum {
    XTYPE_UNKNOWN = 0,
    XTYPE_INT = 1,
    XTYPE_UINT = 2,
    XTYPE_FLOAT = 3,
    XTYPE_LONG64 = 4,
    XTYPE_STRING = 5
} xtype_id_t;
#define XTYPE_MAX XTYPE_STRING

typedef struct xdata {
    xtype_id_t xtype;
    union {
        int intv;
        unsigned int uintv;
        float floatv;
        int64_t longv;
        char *stringv; /* owned by the attribute */
    } xvalue;
} xdata_t;

typedef struct xattr {
    unsigned int key;
    xdata_t data;
} xattr_t;

/* Object types. */
#define XOBJ_CLUSTER 1
#define XOBJ_HOST 2
#define XOBJ_NUMA 3
#define XOBJ_SOCKET 4
#define XOBJ_CACHE 5
#define XOBJ_CORE 6
#define XOBJ_PU 7
#define XOBJ_GROUP 8
#define XOBJ_BRIDGE 9
#define XOBJ_PCIDEV 10

/* Attribute keys. */
#define XATTR_NAME 1
#define XATTR_FLAGS 2
#define XATTR_CACHE_SIZE 3
#define XATTR_NODE_MEM 4      /* float, on Host and NUMA nodes */
#define XATTR_NODE_USED_MEM 5 /* float, on NUMA nodes */
#define XATTR_L 6
#define XATTR_BIND_ENABLE 7
#define XATTR_NODE_INUSE 8 /* int, 1 marks a processing unit in use */
#define XATTR_GPU_BUSID 11 /* string, on a GPU's PCI device */
#define XATTR_AVAIL_GPUS 12
#define XATTR_HOST_FLAG 14

typedef struct xtree {
    unsigned int xtype;
    unsigned int xid;  /* number of the object within its kind */
    xarray_t attrs;    /* xattr_t */
    xarray_t children; /* xtree_t *, each owned by this node */
} xtree_t;

/* A whole tree as host records hold it. */
typedef xtree_t *tav_topology_t;

/* Print options of xtree_print. */
#define XPRINT_HOSTNAME 0x1 /* cmdtype: print the host name */
#define XPRINT_DETAIL 0x4   /* cmdtype: ids, in-use marks and used memory */
typedef struct optST {
    int cmdtype;
    int options;     /* base indentation in columns */
    int unifiedunit; /* unit of memory figures: -1 unchecked, 0 undefined, 1 K ... 7 Z */
    char *hostName;
    void *opts;
} optST;

int xattr_init(xattr_t *attr);
void xattr_fini(xattr_t *attr);

int xtree_init(xtree_t *node);
int xtree_new(xtree_t **out);
void xtree_fini(xtree_t *node);
void xtree_kill(xtree_t **node);
void xtree_destroy(xtree_t *node);

xattr_t *xtree_get_attr(xtree_t *node, unsigned int key);
/* Sets attribute key to a value of the type (replacing one of the same key):
 * XTYPE_INT and XTYPE_UINT take an int, XTYPE_FLOAT a double, XTYPE_LONG64
 * an int64_t, XTYPE_STRING a string that is copied. */
int xtree_new_attr(xtree_t *node, unsigned int key, int type, ...);
xattr_t *xtree_nth_attr(xtree_t *node, int n);
int xtree_new_child(xtree_t *node, xtree_t **child);
/* The parent takes ownership of child. */
int xtree_add_child(xtree_t *node, xtree_t *child);
xtree_t *xtree_nth_child(xtree_t *node, int n);

const char *xtree_objType2Name(unsigned int type);
const char *xtree_attrKey2Name(unsigned int key);

xtree_t *xtree_getSpecificNode(xtree_t *tree, int index, unsigned int type);
void xtree_print(xtree_t *tree, int depth, optST *opt);
int xtree_setNode(xtree_t *parent, xtree_t *src);
xtree_t *xtree_filter(xtree_t *tree);
void xnode_copy(xtree_t *dst, xtree_t *src);
xtree_t *xtree_duplicate(xtree_t *tree);
int xtree_traverse(xtree_t *tree, int (*fn)(xtree_t *));
int xtree_traverse_backRoot(xtree_t *tree, void *arg, int (*fn)(xtree_t *, void *));
int xtree_getNodeAmt(xtree_t *tree, unsigned int type);
float xnode_get_mem(xtree_t *node);
/* 0 when equal, 1 when different. */
int xtree_compare(xtree_t *oldTree, xtree_t *newTree);
#define CPULIST_ALL 2147483647
int inCpuList(int id, const uint16_t *cpus, int count);
xtree_t *xtree_trim(xtree_t *tree, const uint16_t *cpus, int count);
int xnode_trim(xtree_t *dst, xtree_t *src, const uint16_t *cpus, int count);
void dumpHostTopology(xtree_t *tree, int depth);

/* ---- The tree on the wire ----
 * Node by node, depth first: type, id, the attribute count, per attribute
 * a word (value type << 20 | key) and the value, the child count and the
 * children.  Ints, unsigned ints and floats take one word; a string its
 * length and its bytes padded to a word.  Values of types 0 and 4 do not
 * travel. */
#define XTREE_MAX_DEPTH 64 /* deepest tree a decoder accepts */

typedef struct xtypeinfo {
    const char *name;
    void (*assign)(xdata_t *d, int type, ...); /* type: an xtype_id_t */
    void (*free)(xdata_t *d);
    int xdrsize; /* fixed wire size; 0 with a size function */
    int (*xdrsize_func)(xdata_t *d);
    bool_t (*xdr)(XDR *xdrs, xdata_t *d);
} xtypeinfo_t;
extern const xtypeinfo_t xtypeinfo[XTYPE_MAX + 1];

void default_assign(xdata_t *d, int type, ...);
void default_free(xdata_t *d);
bool_t default_xdr(XDR *xdrs, xdata_t *d);
bool_t xdata_xdr_string(XDR *xdrs, xdata_t *d);
int xdata_xdrsize_string(xdata_t *d);

/* Encode or decode (appending to tree, which may be zeroed storage); FALSE
 * for a NULL tree and on XDR_FREE streams. */
bool_t xtree_xdr(XDR *xdrs, xtree_t *tree);
bool_t xtree_encode(XDR *xdrs, xtree_t *node);
bool_t xtree_decode(XDR *xdrs, xtree_t *node);
int xtree_xdrsize(xtree_t *tree); /* 0 for NULL */

#endif
