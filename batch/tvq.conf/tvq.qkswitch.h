/* The queue keywords that say where and when a queue's jobs may go, who
 * may use the queue, and its yes/no switches. */
#ifndef TVQ_QKSWITCH_H
#define TVQ_QKSWITCH_H

struct keymap;
struct queueInfoEnt;

/* usePamCredsFlags bits. */
#define PAM_CREDS_YES 0x1
#define PAM_CREDS_LIMITS 0x2
#define PAM_CREDS_SESSION 0x4

/* A yes/no value (row->val; NULL changes nothing) setting or clearing bit
 * in qp->qAttrib (addBinaryAttributes) or qp->qAttribExt
 * (addBinaryAttributes2); refused on an NQS queue, and any other value
 * clears the bit, both with a message and tvqerrno TVQE_CONF_WARNING. */
void addBinaryAttributes(const char *fname, const int *lineNum, struct queueInfoEnt *qp,
                         const struct keymap *row, int bit, const char *keyName);
void addBinaryAttributes2(const char *fname, const int *lineNum, struct queueInfoEnt *qp,
                          const struct keymap *row, int bit, const char *keyName);
/* USE_PAM_CREDS: y/yes (1, flags 0x1), n/no (0, 0), or the words limits
 * and session, each at most once (limits: 1 and 0x2; session: 0x4 with use
 * -1).  0, or -1: NULL or empty (nothing changed), or refused (use -1,
 * flags 0). */
int parseUsePamCreds(const char *value, int *use, int *flags);

#endif
