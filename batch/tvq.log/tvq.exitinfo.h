/* Texts of the reasons a job was terminated, and the request that asks the
 * master batch daemon to archive the accounting file. */
#ifndef TVQ_LOG_EXITINFO_H
#define TVQ_LOG_EXITINFO_H

#define TVQ_OP_ARCHIVE_ACCT 50

/* "TERM_<NAME>: <reason>" for an exit reason code; codes without a text of
 * their own (negative ones included) give TERM_UNKNOWN.  The text lies in
 * a static 512-byte buffer that the next call overwrites. */
const char *exitInfo2Str(int code);

/* 0 when the master batch daemon accepted the request; -1 with tvqerrno
 * set otherwise (the daemon's answer when it refused). */
int tvq_archiveAcct(void);

#endif
