/* Self-describing XDR codec.
 *
 * A structure is described by a field table (one row per field, closed by
 * an end row).  xdr_complex sends a description of every table reachable
 * from the root ahead of the data, then every block of memory reachable
 * through pointer and array fields as one record; the receiver maps the
 * sender's fields to its own by field id, skips what it does not know and
 * leaves at zero what the sender lacks.  The same tables drive the size
 * estimate, the release of decoded storage and a conversion to JSON.
 *
 * A field table row:
 *   fieldId    identity on the wire, never reused (-1 in the end row)
 *   name       JSON member name
 *   offset     offset of the field in the structure; in the end row, the
 *              size of the structure
 *   type       FIELDTYPE_ELEM   a value held in the structure (needs a
 *                               primitive)
 *              FIELDTYPE_PTR    a pointer to one value or structure
 *              0 or more        a pointer to an array whose element count
 *                               is the int field with that fieldId
 *              FIELDTYPE_END    end row
 *   primitive  the value's primitive, or NULL when structinfo is used
 *   structinfo field table of the pointed-to structure
 *
 * Tables are named _structinfo_<record>. */
#ifndef TQ_LIB_XDRCOMPLEX_H
#define TQ_LIB_XDRCOMPLEX_H

#include <cjson/cJSON.h>
#include "base/lib/lib.xdrmem.h"
#include <stddef.h>

#define FIELDTYPE_ELEM (-1)
#define FIELDTYPE_PTR (-2)
#define FIELDTYPE_END (-3)

/* Announced wire sizes besides byte counts. */
#define XDRSIZE_VARIABLE (-1)   /* a length word, then the value */
#define XDRSIZE_STRING (-2)     /* nullable string */
#define XDRSIZE_CHAR_ARRAY (-3) /* XDR string of at most the array length */

typedef bool_t (*xdrPrimFunc_t)(XDR *, void *);
typedef int (*xdrPrimSize_t)(void *);
typedef cJSON *(*xdrPrimJson_t)(void *);

typedef struct _xdr_primitive_ {
    const char *name;
    int size; /* bytes in memory */
    xdrPrimFunc_t xdrfunc;
    int xdrsize_val;            /* fixed wire size, XDRSIZE_VARIABLE or XDRSIZE_CHAR_ARRAY */
    xdrPrimSize_t xdrsize_func; /* wire size of a variable value */
    xdrPrimJson_t json_func;    /* NULL: no JSON member */
} xdr_primitive_t;

typedef struct _xdr_structinfo_ {
    int fieldId;
    const char *name;
    long offset;
    int type;
    const xdr_primitive_t *primitive;
    const struct _xdr_structinfo_ *structinfo;
} xdr_structinfo_t;

typedef struct {
    int size;
    char *data;
} opaqueData;

extern const xdr_primitive_t xdr_prim_int;
extern const xdr_primitive_t xdr_prim_long;
extern const xdr_primitive_t xdr_prim_time;
extern const xdr_primitive_t xdr_prim_float;
extern const xdr_primitive_t xdr_prim_double;
extern const xdr_primitive_t xdr_prim_string;
/* Character arrays of at most N characters, held as char[N + 1]; they
 * travel as XDR strings of at most N. */
extern const xdr_primitive_t xdr_prim_char_array;    /* N = 1024 */
extern const xdr_primitive_t xdr_prim_char_array256; /* N = 256 */
extern const xdr_primitive_t xdr_prim_char_array64;  /* N = 64 */
extern const xdr_primitive_t xdr_prim_opaque;
/* A topology tree node (xtree_t, lib.xtree.h) held in the structure. */
extern const xdr_primitive_t xdr_prim_xtree;

/* Rows of a field table. */
#define XDR_FIELD_ELEM(id, rec, member, prim)                                                                \
    { id, #member, (long)offsetof(rec, member), FIELDTYPE_ELEM, &(prim), NULL }
#define XDR_FIELD_PTR(id, rec, member, prim, info)                                                           \
    { id, #member, (long)offsetof(rec, member), FIELDTYPE_PTR, prim, info }
#define XDR_FIELD_ARRAY(id, rec, member, countId, prim, info)                                                \
    { id, #member, (long)offsetof(rec, member), countId, prim, info }
#define XDR_FIELD_END(rec)                                                                                   \
    { -1, NULL, (long)sizeof(rec), FIELDTYPE_END, NULL, NULL }

/* Encode, decode or release (by the stream's operation) the structure at
 * root and everything reachable from it.  A decode fills root (zeroed
 * first) and allocates every other block; on failure those are released. */
bool_t xdr_complex(XDR *xdrs, void *root, const xdr_structinfo_t *info);
bool_t xdrfree_complex(void *root, const xdr_structinfo_t *info);
/* Upper estimate of the encoded size, or -1. */
int xdrsize_complex(void *root, const xdr_structinfo_t *info);
/* The structure as a JSON item (*out, NULL when it yields no member). */
int convertCtoJSON(void *root, const xdr_structinfo_t *info, cJSON **out);
/* The same printed; the caller frees *out. */
int convertCtoJSON_string(void *root, const xdr_structinfo_t *info, char **out);

/* Primitives (xdr_STRING_ is in lib.xdr.h). */
int xdrsize_STRING_(char **s);
/* *addr holds len + 1 bytes; at most len characters travel. */
bool_t xdr_CHAR_ARRAY(XDR *xdrs, char **addr, int len);
bool_t xdr_OPAQUEDATA_(XDR *xdrs, opaqueData *od);
int xdrsize_OPAQUEDATA_(opaqueData *od);
cJSON *xdr_prim2json_int(void *v);
cJSON *xdr_prim2json_long(void *v);
cJSON *xdr_prim2json_time(void *v);
cJSON *xdr_prim2json_float(void *v);
cJSON *xdr_prim2json_double(void *v);
cJSON *xdr_prim2json_string(void *v);

/* The key-value list travels in this form (xdr_KVPair is declared with the
 * shared records in lib.xdr.h). */
extern const xdr_structinfo_t _structinfo_KVPair[];
extern const xdr_structinfo_t _structinfo_keyValue[];
/* A struct keyVal (lib.string.h) pair. */
extern const xdr_structinfo_t _structinfo_keyVal_[];
struct KVPair;
int xdrsize_KVPair(struct KVPair *list); /* 0 for NULL */
/* Buffer size for a usage record's list: room for the large memory pairs
 * the usage codec adds while it encodes. */
int xdrsize_jruKVP(struct KVPair *list);

/* ---- Container image inventories ---- */

typedef struct DockerImgVer {
    char *version;
    int bitMapLen;
    int *hostBitMap; /* bitMapLen words: the hosts holding this version */
} DockerImgVer;

typedef struct DockerImgInfo {
    char *imageName;
    int versionNum;
    DockerImgVer *versions;
} DockerImgInfo;

/* The images of a cluster, with the hosts the bit maps refer to. */
typedef struct clsDockerImgs {
    int hostNum;
    char **hosts;
    int imageNum;
    DockerImgInfo *images;
} clsDockerImgs;

/* The images of one host. */
typedef struct hostDockerImgs {
    int imageNum;
    DockerImgInfo *images;
} hostDockerImgs;

extern const xdr_structinfo_t _structinfo_clsDockerImgs[];
extern const xdr_structinfo_t _structinfo_hostDockerImgs[];
extern const xdr_structinfo_t _structinfo_DockerImgInfo[];
extern const xdr_structinfo_t _structinfo_DockerImgVer[];

struct TAVHeader;
bool_t xdr_clsDockerImgs(XDR *xdrs, clsDockerImgs *imgs, struct TAVHeader *hdr);
bool_t xdr_hostDockerImgs(XDR *xdrs, hostDockerImgs *imgs, struct TAVHeader *hdr);
int xdrsize_clsDockerImgs(clsDockerImgs *imgs);   /* 0 for NULL */
int xdrsize_hostDockerImgs(hostDockerImgs *imgs); /* 0 for NULL */

#endif
