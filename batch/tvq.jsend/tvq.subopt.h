/* The submission command's option parser, the request filler that runs it
 * once per source of options, and the small helpers both share.
 *
 * setOption_ reads one argument vector against an option template: a
 * sequence of names each followed by ':' (takes a value) or '|' (a flag).
 * An exact name wins over a name that is only a prefix of the word; a
 * value option given as a prefix takes the rest of the word as its value.
 * Every option is gated by a mask per option word, so a later pass (job
 * script directives, a JSDL description) never overrides what an earlier
 * one set.
 *
 * fillReq builds a whole record: defaults from the environment and the
 * configuration, the command line, the job command or script, the
 * directive passes and the whole-record adjustments.
 *
 * In modify mode (the record's options word has the modify bit) a reset
 * form clears what the job has: a reset bit, or -2 in a limit or a time.
 * An option and its own reset form in one record are refused.
 *
 * Messages are written to the standard error stream, or into the caller's
 * error buffer (at least SUBOPT_ERRMSG_LEN bytes) when one is given; a
 * message never writes past that size.  The refusal of an option together
 * with its reset form always goes to the standard error stream, except for
 * the times and the task counts.  A usage error throws
 * TVQ_BAD_JSENDARGS (tvq.except.h), whose handler prints the usage and
 * ends the process. */
#ifndef TVQ_SUBOPT_H
#define TVQ_SUBOPT_H

#include <time.h>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.submit/tvq.submit.h"

/* ---- templates ---- */

/* The vocabulary of a job submission, longer names before their
 * prefixes.  -p and -alloc_flags appear twice; the first entry decides. */
#define SUBMIT_TEMPLATE                                                                                      \
    "stage:nnodes:ln_slots:ln_mem:cn_cu:hostfile:help|hl|Ep:E:T:env:zq_tmpln|zq_tmpl:zq_mtype:zq_vmactionn|" \
    "zq_vmaction:zq_chkpntvm:zq_livemigvmn|zq_livemigvm:alloc_flags:notify:jobaffn|jobaff:ar|app:a:datachk|" \
    "datagrp:data:user:k8s:wa:wt:w:ti|freq:fid:f:k:R:mig:m:Jd:J:Lp:L:ul|u:is:i:outdir:oo:o:eptl:extsched:"   \
    "ext:"                                                                                                   \
    "smt:network:vak:kuz:step_cgroup:alloc_flags:core_isolation:cn_mem:eo:e:Zs|ns:n:q:Q:b:tty|t:sla:sp:s:"   \
    "clusters:gpu:cwd:c:v:ptl:pack:p:We:W:F:D:S:C:M:U:P:p|ISp|ISs|Ip|Is|IS|IX|I|rcacctn|rcacct:rnc:rn|r|H|"  \
    "XF|"                                                                                                    \
    "x|Ne|N|B|h|V|G:K|g:jsdl_strict:jsdl:"

/* The vocabulary of a job modification (the record's options word carries
 * the modify bit): the submission options except the ones that only make
 * sense for a new job, the options that replace a job's command, priority
 * or estimate, and the reset forms ("-qn", "-Mn", ...), which clear what
 * the job has.  An exact name is read before any prefix, so the reset
 * flags can follow the options whose names prefix them. */
#define MODIFY_TEMPLATE                                                                                      \
    "stage:hostfile:hl|Ep:E:T:zq_tmpl:zq_mtype:zq_vmaction:zq_chkpntvm:zq_livemigvm:alloc_flags:notify:"     \
    "jobaff:ar|app:aps:a:datachk|datagrp:data:wa:wt:w:ti|freq:f:k:R:mig:m:Jd:J:Lp:L:ul|u:is:i:outdir:oo:o:"  \
    "eptl:extsched:ext:smt:network:kuz:step_cgroup:core_isolation:cn_mem:eo:e:Zs:Z:n:q:Q:b:t:sla:sp:s:"      \
    "clusters:gpu:cwd:c:v:ptl:p:We+:Wep:We:W:F:D:S:C:M:U:P:rcacct:rnc:r|XF|X:x|Ne|N|B|h|V|G:g:O|"            \
    "Jn|Jdn|qn|Pn|Lpn|Gn|gn|slan|spn|Un|appn|apsn|Bn|xn|un|Nn|notifyn|bn|tn|wn|tin|wtn|wan|kn|mign|Qn|arn|"  \
    "rn|rncn|En|Epn|Ln|uln|cwdn|sn|Xn|Rn|mn|nn|hostfilen|clustersn|Cn|Dn|Fn|Mn|Sn|vn|pn|Tn|cn|Wn|Wen|hln|"   \
    "in|isn|on|en|fn|outdirn|Zsn|gpun|networkn|datan|datagrpn|stagen|jobaffn|freqn|ptln|eptln|zq_tmpln|"     \
    "zq_vmactionn|zq_livemigvmn|kuzn|core_isolationn|cn_memn|step_cgroupn|alloc_flagsn|smtn|rcacctn|"

/* The vocabulary of a restart of a checkpointed job (the restart bit is in
 * the record's options word); -f is a flag there: force the restart. */
#define RESTART_TEMPLATE "E:w:ti|B|f|x|Ne|N|h|m:q:b:t:c:W:F:D:S:C:M:V|G:a:g:R:"

/* The mode word of fillReq for a job submission. */
#define FILLREQ_SUBMIT 1

/* Size of the error buffer the caller of setOption_ passes. */
#define SUBOPT_ERRMSG_LEN 16384

/* Name of the usage exception. */
#define TVQ_BAD_JSENDARGS_NAME "TVQ_BAD_JSENDARGS"

/* ---- option parser ---- */

/* Reads argv from the global option index (optind, which the caller sets
 * to 1) against tmpl and fills req.  mask1..mask6 gate the options of
 * option words 1 to 6 (all ones on the first pass, the complement of the
 * record's words on a later one).  errMsg: null for messages on the
 * standard error, else a buffer of SUBOPT_ERRMSG_LEN bytes.  0 when the
 * options are read and the closing checks pass; -1 at the first refusal.
 * On return optind points behind the last option word. */
int setOption_(int argc, char **argv, const char *tmpl, struct submit *req, int mask1, int mask2, int mask3,
               int mask4, int mask5, int mask6, char *errMsg);

/* ---- request filler ---- */

/* Fills req from the command line and every other source.  mode is
 * FILLREQ_SUBMIT.  1 when the record is complete (also when a pack file was
 * named and no command is present); -1 after a message (on the standard
 * error, or in pack mode in packErrBuf). */
int fillReq(int argc, char **argv, int mode, struct submit *req);
/* Releases what the option parser and the filler gave the record of its
 * own, after fillReq failed as well as after the submission: the texts
 * they build (the resource requirement, the data requirement and group,
 * the warning action, the exception handlers), the asked host and cluster
 * lists, the excluded user groups and the extension list.  The record's
 * other texts point into the words it was filled from or into storage of
 * the parser. */
void freeFilledReq(struct submit *req);
/* The version banner of -V, wherever the option stands: two variants,
 * chosen by the compatibility setting of the parameter file. */
const char *jsendVersionBanner(void);

/* Process-wide state the driver reads after fillReq. */
extern int subQuietAbort;   /* TVQ_MUTE_XSEND=y: TVQE_XSEND_ABORTED is silent */
extern int subDisableSpool; /* TAV_DISABLE_SPOOL_DIR=y */
/* The option file named by -O outside modify mode, and its flag. */
#define SUBOPT_OPTFILE_LEN 40
extern char subOptFileName[SUBOPT_OPTFILE_LEN];
extern int subOptFileFlag;

/* ---- helpers ---- */

/* Resource requirement sections, in keyword order. */
enum {
    RESREQ_SELECT = 0,
    RESREQ_ORDER,
    RESREQ_RUSAGE,
    RESREQ_FILTER,
    RESREQ_SPAN,
    RESREQ_SAME,
    RESREQ_CU,
    RESREQ_AFFINITY,
    RESREQ_NSECTIONS
};
/* Splits a requirement into its sections; the texts point into a working
 * copy that the next call replaces.  counts[i] gains 1 per present
 * section; an empty present section is " ".  0; -1 without a requirement
 * or for a "[" without "]"; -5 when the copy cannot be made. */
int getSections(const char *resReq, char *sections[RESREQ_NSECTIONS], int counts[RESREQ_NSECTIONS]);

/* "[[[year:]month:]day:]hour:minute" to a calendar time, rolled forward
 * when it lies in the past.  0; -1 bad text; -2 out of the positive 32-bit
 * range. */
int gettimeforTodayNew(const char *text, time_t *t);
/* "[[month:]day:]hour:minute" to a calendar time; 0 or -1. */
int gettimefortoday(const char *text, time_t *t);
/* gettimefortoday, one day later when the result lies before now. */
int gettimefor(const char *text, time_t *t);

/* Trims text in place; a new text: "select[]" for an empty one, "type ==
 * any" for "-", else a copy (with room to grow).  Null on no memory. */
char *replaceDashwithTypeEqualAny(char *text);
/* 1 when the text holds both "{" and "}", else 0. */
int chkCompoundResReq(const char *text);
/* The queue-group check of a resource requirement: every requirement
 * passes it (1); kept for callers of the library that still ask. */
int checkQgResReq(const char *resReq);

/* Option words kept as "%u" text in the extension list: the word under
 * the key, 0 when absent or empty. */
unsigned getvalue4key(const submit_ext *ext, int key);
unsigned getvalue4options5(const submit_ext *ext);
/* ORs bits into the word under the key.  0; -1 without a list address or
 * when storage runs out. */
int setbit4key(submit_ext **ext, unsigned bits, int key);
int setbit4options5(submit_ext **ext, unsigned bits);

/* A new normalised notification list ("start", "exit", "done",
 * "suspend", lower case, once each, first-seen order), or null for an
 * unknown word, no word or no memory. */
char *checkNotificationStatus(const char *text);

#endif
