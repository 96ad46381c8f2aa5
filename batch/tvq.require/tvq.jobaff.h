/* Job affinity requirements of -jobaff: a job bound to hosts that carry
 * host attributes, or to the host or compute unit where another job runs.
 *
 *   requirement:  attribute list | attribute( attribute list )
 *                 | [mark] samehost( job ID ) | [mark] samecu( job ID )
 *   attribute:    [mark] name   (1 to 39 characters: a letter, then
 *                 letters, digits, '=', '-', '_', '.'; not a keyword)
 *   job ID:       digits, optionally [ digits ]
 *   mark:         '#', '!' or '~'
 *
 * The reader keeps the text of its last error in a process-wide buffer;
 * single-threaded callers only. */
#ifndef TVQ_JOBAFF_H
#define TVQ_JOBAFF_H

#include <stdint.h>

/* Kinds of requirement. */
#define JOBAFF_ATTRIBUTE 0
#define JOBAFF_SAMEHOST 1
#define JOBAFF_SAMECU 2

/* Mark codes. */
#define JOBAFF_MARK_NONE 1
#define JOBAFF_MARK_HASH 2  /* '#' */
#define JOBAFF_MARK_BANG 4  /* '!' */
#define JOBAFF_MARK_TILDE 8 /* '~' */

/* parseJobAff flags. */
#define JOBAFF_STRICT 0x1 /* parentheses required, repeated names refused */
#define JOBAFF_STORE 0x2  /* hand the request back */

/* dumpJobAffReq masks. */
#define JOBAFF_DUMP_HASH_TILDE 0x1 /* terms marked '#' or '~' */
#define JOBAFF_DUMP_NONE_BANG 0x2  /* unmarked terms and terms marked '!' */

#define JOBAFF_NAME_MAX 39
#define JOBAFF_ERR_SIZE 81920

/* Attribute terms, in the walking order of the reader's name table (not
 * the order of the text). */
struct AttrReq {
    int count;
    char **names;
    int *marks;
};

struct SameHReq {
    int64_t jobId; /* array index in the high 32 bits */
    int mark;
};

struct JobAffReq {
    int type;  /* JOBAFF_ATTRIBUTE, JOBAFF_SAMEHOST or JOBAFF_SAMECU */
    void *req; /* AttrReq for attributes, SameHReq otherwise */
};

/* Reads a requirement.  0; -1 syntax error; -10 wrong form (a blank after
 * a leading mark; in strict mode a missing parenthesis); -5 no memory, or
 * JOBAFF_STORE without result (the only failure that leaves no error
 * text).  With JOBAFF_STORE a request already in *result is freed and
 * replaced.  The text is not changed. */
int parseJobAff(const char *text, struct JobAffReq **result, int flags);

/* The text of the last error. */
char *getJobaffReqSynErrMsg(void);
/* Replaces the error text (at most JOBAFF_ERR_SIZE - 1 characters). */
void setJobaffReqSynErrMsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* The terms whose marks the mask selects, as "attribute(a !b)" or
 * "!samehost(123[4])": a new text the caller frees; null when nothing is
 * selected, for a null request or an unknown type. */
char *dumpJobAffReq(const struct JobAffReq *req, int mask);

/* Each frees the record with what it owns; null is accepted. */
void freeupJobAffReq(struct JobAffReq *req);
void freeupAttrReq(struct AttrReq *req);
void freeupSameHReq(struct SameHReq *req);

#endif
