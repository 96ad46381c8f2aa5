/* State of one value check, shared by the scanner, the parser and
 * LiC_checkValue (and read by the tests). */
#ifndef TVQ_LCVALUE_INT_H
#define TVQ_LCVALUE_INT_H

#include "base/lib/list.h"
#include "batch/tvq.liveconf/tvq.lcvalue.h"

/* One distinct item of a value and how often it occurred. */
struct LiC_item {
    char *item;
    int count;
    int spare; /* always -1 */
};

struct LiC_valueState {
    struct LiC_item *items;
    int numItems;
    int valType;          /* LIC_VT_ bits found in the value */
    int reqValType;       /* the key's mask */
    int valueFormat;      /* 1: a plain list; 2: bracketed items; 0: neither */
    int failed;           /* any fault of scanner, parser or items */
    int debug;            /* rule trace; once on, on for the process */
    LIST_T *yyValMemList; /* token texts handed to the parser */
};
extern struct LiC_valueState LiC_vs;

/* Heap copy of the last token's text (kept on yyValMemList), or null. */
extern char *LiC_lval;

/* Makes the value the current input with a clean state: no items, no type,
 * not failed, and the key's mask. */
void LiC_beginValue(const char *value, int reqValType);
/* Releases the items, the token texts and the value's buffer. */
void LiC_endValue(void);

#endif
