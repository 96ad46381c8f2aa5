/* The live-reconfiguration request client.
 *
 * tvq_liveconfig sends one request to the master batch daemon and
 * tvq_liveconfigPack several in one message.  Each request is first checked
 * locally with the daemon's own rules, so that a bad one is refused without
 * a round trip; the daemon's messages come back as one text in which
 * repeated messages are folded together. */
#ifndef TVQ_LCCLIENT_H
#define TVQ_LCCLIENT_H

#include "base/lib/lib.conf.h"
#include "base/lib/list.h"
#include "batch/tvq.proto/tvq.jobconf.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.svcrec.h"

#define TVQ_OP_LIVECONF 136
#define TVQ_OP_LIVECONF_PACK 137

/* Outcomes in tvqerrno: TVQE_LIC_PARTIAL, TVQE_LIC_REJECTED, TVQE_LIC_INFO,
 * TVQE_LIC_RESTARTING, or a refusal of the master. */

/* The requests of a pack: count, then that many contiguous records. */
typedef struct liveConfPackRequest liveConfPackReq;

/* -1 when the request could not be checked, sent or answered; 0 when the
 * master accepted it (or answered TVQE_LIC_INFO); else the number of messages
 * in *msg.  *msg must be null on entry: it receives a heap text (the local
 * messages, or the master's) that the caller frees.  tvqerrno holds the
 * outcome.  Leading ';' and white space are cut from key_value in place. */
int tvq_liveconfig(LiveConfReq *req, char **msg);
int tvq_liveconfigPack(liveConfPackReq *pack, char **msg);

/* Settles tvqerrno from the text and the key table (TVQE_LIC_PARTIAL when
 * some key kept its value, TVQE_LIC_REJECTED when none did) and frees the
 * table; null keys allowed. */
void LiC_setRetErrCode(keymap *keys, char *msg);

/* One message of a split text: the message with the text of its first
 * three <...> pairs replaced by %s, and those texts. */
typedef struct msgEntry {
    LIST_ENTRY_T links; /* first, so that the entry is its list entry */
    int length;         /* of format */
    char *format;
    char *args[4]; /* up to three, closed by null */
    int merged;    /* 0, or the 1-based argument later messages were merged into */
} msgEntry;

/* One row of the table of messages with a second wording for an argument
 * holding several names; the table ends with a row of length 0. */
struct msgFormatRow {
    int length;
    const char *format[4]; /* the format, the wording after merging into argument 1, two unused */
};

/* Splits msg at ';' into *out (which must be null), dropping repeated
 * messages and merging those that differ in one argument.  0 with *out
 * null when nothing was folded (the text stays as it is), 0 with the list
 * when something was, -1 for a null or empty text, a non-null *out or
 * exhausted memory. */
int LiC_msgStr2msgList(char *msg, LIST_T **out);
/* Writes the list back over msg (a LIC_MSG_LEN text), pieces joined by "; ". */
void LiC_msgList2msgStr(LIST_T *list, char *msg);
int LiC_sortMsgCmp(const void *a, const void *b);
int LiC_dupMsgCmp(const void *a, const void *b);
/* The list destroy callback of msgEntry. */
void LiC_destoryMsgList(LIST_ENTRY_T *entry);

/* Cuts every leading ';' and white space in place; null is ignored. */
void LiC_chockStartingSemicolon(char *s);
/* 0 when invoked at level 1; 2 when tvqerrno is TVQE_LIC_PARTIAL or msg holds
 * a text; else 1. */
int LiC_succeedPartiallyOrTotally(char *msg);
void LiC_setInvokeLevel(int level);
int LiC_getInvokeLevel(void);

/* Deletes of user groups, hosts and service classes: the requests the
 * command asks the user to confirm.  An enforced delete does not count. */
int LiC_isDelUGReq(LiveConfReq *req);
int LiC_isDelHostReq(LiveConfReq *req);
int LiC_isDelSLAReq(LiveConfReq *req);
int LiC_isConfirmNeededReq(LiveConfReq *req);
/* Frees identity, key_value and comments and clears them; null ignored. */
void LiC_clearLiveConfReq(LiveConfReq *req);

#endif
