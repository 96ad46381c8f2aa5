/* Temporary stand-in for the self-describing codec until the real unit
 * (lib.xdrcomplex.h) lands and replaces this header and
 * standin.xdrcomplex.cpp.  It codes only structures whose fields are all
 * plain ints (the wire form of the real codec for such tables: metadata,
 * one record, the end mark); every other table fails. */
#ifndef TQ_STANDIN_XDRCOMPLEX_H
#define TQ_STANDIN_XDRCOMPLEX_H

#include <rpc/xdr.h>

#define FIELDTYPE_ELEM (-1)
#define FIELDTYPE_PTR (-2)
#define FIELDTYPE_END (-3)

typedef struct _xdr_primitive_ {
    const char *name;
    int size;
    bool_t (*xdrfunc)(XDR *, void *);
    int xdrsize_val;
} xdr_primitive_t;

typedef struct _xdr_structinfo_ {
    int fieldId;
    const char *name;
    long offset; /* in the end row: the size of the structure */
    int type;
    const xdr_primitive_t *primitive;
    const struct _xdr_structinfo_ *structinfo;
} xdr_structinfo_t;

extern const xdr_primitive_t xdr_prim_int;

bool_t xdr_complex(XDR *xdrs, void *data, const xdr_structinfo_t *table);
int xdrsize_complex(void *data, const xdr_structinfo_t *table);
void xdrfree_complex(void *data, const xdr_structinfo_t *table);

#endif
