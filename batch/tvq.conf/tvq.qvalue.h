/* Value parsers of queue keywords that the submission option checks share
 * with the queue file reader: job control actions, terminate causes,
 * warning actions and periods, exit values, slot reservation, dispatch
 * order relaxation and the CPU frequency.
 *
 * The parsers that take a file name log what they refuse through tq_syslog
 * (with the file, the section context and the line) only when the name is
 * not null; a caller without one gets the result alone. */
#ifndef TVQ_CONF_QVALUE_H
#define TVQ_CONF_QVALUE_H

#include "base/lib/lib.conf.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"

/* Bits of qAttrib set by getReserve. */
#define QUEUE_ATTR_BACKFILL 0x80
#define QUEUE_ATTR_RESOURCE_RESERVE 0x1000000

/* Marks a cause in sigMap as "terminate instead of suspending". */
#define QUEUE_SIGMAP_TERMINATE (-10)

/* Longest job control action kept. */
#define QUEUE_ACTCMD_MAXLEN 4094

/* Return codes of parseSigActCmd. */
#define SIGACT_NO_KEYWORD (-1)
#define SIGACT_BAD_KEYWORD (-2)
#define SIGACT_NO_OPEN (-3)
#define SIGACT_NO_CLOSE (-5)
#define SIGACT_CHKPNT_RESUME (-7)

/* Entries KEYWORD[action] separated by blanks, KEYWORD one of SUSPEND, RESUME
 * and TERMINATE, into the queue's action texts (a CHKPNT action is stored as
 * SIG_CHKPNT; a later entry of a keyword replaces the earlier).  0, or one of
 * the codes above; every code but SIGACT_CHKPNT_RESUME sets tvqerrno
 * TVQE_CONF_WARNING; -1 with tvqerrno TVQE_NO_MEM when storage runs out.
 * Entries stored before a failing one stay stored. */
int parseSigActCmd(struct queueInfoEnt *qp, const char *value, const char *fname, const int *lineNum,
                   const char *section);
/* Blank-separated causes USER, LOAD, WINDOW and PREEMPT: their entries of
 * sigMap (QUEUE_SIGMAP_LEN ints indexed by the negated batch signal) become
 * QUEUE_SIGMAP_TERMINATE.  0, or -1 with tvqerrno TVQE_CONF_WARNING at the
 * first other word (TVQE_NO_MEM when storage runs out). */
int terminateWhen(int *sigMap, const char *value, const char *fname, const int *lineNum, const char *section);
/* A new copy of the action, SIG_CHKPNT for exactly CHKPNT; null for a null
 * text or no memory. */
char *parseWarningAction(const char *text);
/* Minutes (1 to 35791393) or hours:minutes (hours 1 to 596522, minutes
 * from 0 while the sum fits an int) in seconds; -1 for anything else. */
int parseWarningPeriod(const char *text);

/* The requeue exit values of a queue into qp->requeueExitValues: 1 when
 * accepted, 0 when not. */
int checkRequeEValues(struct queueInfoEnt *qp, const char *value, const char *fname, const int *lineNum);
/* Modes of successEValuesCheck: what the messages name. */
#define SUCCESS_EVALUES_QUEUE 0
#define SUCCESS_EVALUES_APP 1
/* Exit values 0 to 255, each once; *result receives a new text of the
 * accepted ones, each followed by a blank (a single blank when none was
 * accepted).  0, or -1 with tvqerrno TVQE_CONF_WARNING when a word was
 * refused or none accepted (TVQE_NO_MEM when the copy failed).  Other modes
 * than the two above check without messages. */
int successEValuesCheck(char **result, const char *value, const char *fname, const char *owner, int lineNum,
                        int mode);
/* SLOT_RESERVE or RESOURCE_RESERVE (row->key) with MAX_RESERVE_TIME[n] in
 * row->val: reserveTime and the qAttrib bits.  0, or -1 with tvqerrno
 * TVQE_CONF_WARNING (logged; TVQE_NO_MEM when storage runs out). */
int getReserve(struct queueInfoEnt *qp, const char *fname, int lineNum, const struct keymap *row);
/* Size of the out buffers of checkRelaxJobDispatchOrderStr. */
#define RELAX_DISPATCH_TEXT_LEN 511
/* Y/N (0, outs untouched), or entries ALLOC_REUSE_DURATION[text] and
 * SHARE[text] (names in any case) copied into the outs.  0, or -1 for a
 * null argument, another name, a missing bracket or a text longer than
 * RELAX_DISPATCH_TEXT_LEN - 1. */
int checkRelaxJobDispatchOrderStr(const char *value, char *reuseDuration, char *share);
/* A frequency with an optional unit GHz (the default), MHz or KHz, into
 * kHz.  0 (a null text gives 0 kHz), -1 for no positive number, -2 outside
 * 1 to 1e9 kHz, -1 with tvqerrno TVQE_NO_MEM when storage runs out; *freq
 * is 0 unless the result is 0. */
int cpuFrequencyCheck(const char *text, int *freq);
/* The host-name pattern the hosts file's name ranges were compiled into
 * (re_hosts_pattern), or NULL; owned by the hosts reader. */
char *get_re_hosts_pattern(void);

#endif
