/* Configuration-change audit: when the sudoers key TAV_AUDIT_ENABLE is
 * "Y", administration tools keep an audit log per category and host and
 * snapshots of the cluster's configuration files, taken whenever one has
 * changed since the last snapshot. */
#ifndef TQ_LIB_AUDIT_H
#define TQ_LIB_AUDIT_H

#include <sys/types.h>

#include "base/lib/lib.clusterconf.h"

#define AUDIT_ON 1
#define AUDIT_OFF 2

/* Flag bits of createFile. */
#define CREATE_REGULAR 1
#define CREATE_DIRECTORY 2
#define CREATE_KEEP_OWNER 4

/* Decides once per process whether auditing is on: AUDIT_ON or AUDIT_OFF. */
int tq_CC_openAudit(void);
/* Copies the tracked files that changed into a new snapshot directory;
 * 0 (also when auditing is off) or -1. */
int tq_CC_bkConfig(void);
/* One line in the audit log of a category (the first argument after
 * format).  eventType tells the arguments format takes: 1 the category;
 * 2, 3 an int; 4, 5, 7, 9 a text and an int; 6 the category and an int;
 * 8 two texts and an int.  0, or -1. */
int tq_CC_logEvent(int eventType, const char *format, ...);
struct clusterConf *findMyTavCluster(const char *clusterFile, struct sharedConf *mySharedConf);
/* 0; -1 null name; -2 no kind asked; -3 creation failed; -4 owner change
 * failed.  An existing file or directory is accepted; links are not
 * followed. */
int createFile(const char *name, uid_t uid, gid_t gid, mode_t mode, int flag);
/* 0, or -1. */
int localCopyFile(const char *ifile, const char *ofile);

#endif
