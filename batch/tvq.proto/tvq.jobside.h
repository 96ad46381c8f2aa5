/* Helpers of the side of a job that runs it and of a few requests:
 * supplementary groups named by the submission side, removal of a
 * directory tree, the user of the Kerberos ticket, container image names,
 * host-factory policy steps and the allocator's figures in the log. */
#ifndef TVQ_JOBSIDE_H
#define TVQ_JOBSIDE_H

#include <sys/types.h>

#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.ext.h"

/* Sets the supplementary groups to those of groups (blank-separated IDs)
 * that the process may keep: its current supplementary groups and, with
 * useEgid non-zero, egid, else its own real and effective group IDs.  A
 * refused group is logged (with jobId when given) and skipped.  Becomes
 * root for the change and then goes back to the effective user it found.
 * 0, or -1. */
int setSpecifiedGroups(const char *groups, gid_t egid, int useEgid, const char *jobId);
/* The group text under key in a key-value array, with the process's own
 * group IDs; 0 when the key is absent or has no value. */
int setSupplementaryGroups_forKvs(int count, keyValue *kvs, const char *key, const char *jobId);
/* The group text under key in an extension list, with egid; 0 when absent. */
int setSupplementaryGroups(submit_ext *ext, int key, gid_t egid, const char *jobId);

/* Removes the directory tree at path without following links; with
 * deleteFiles 0 files are kept, and so are the directories that hold them.
 * "/" and the empty path are refused.  0, or -1. */
int deleteDir_r(const char *path, int deleteFiles);

/* The user of the default Kerberos cache, realm cut off, who must be a user
 * of the cluster.  Loads the libraries from TVQ_KRB_LIB_PATH and unloads them
 * again.  0, or -1 with tvqerrno set (TVQE_EXT_LIBRARY no library,
 * TVQE_TQ_CALL no ticket user, TVQE_PERMISSION not a cluster user). */
int krb5GetUserFromTicket(char *user, int size);

/* Image text to name and tag, with each reference to TVQ_CONTAINER_IMAGE
 * (braced or plain) replaced by value when one is given.  *name and *tag
 * are new strings or null. */
void parseDockerImgFmt(const char *image, const char *value, char **name, char **tag);
/* "first[:second]", each from 1 to 2147483646; absent parts and an empty
 * text give 2147483647.  0, or -1. */
int parseHostFactoryPolicyStep(const char *step, int *first, int *second);
/* Logs the allocator's figures and their change since the last dump when
 * the memory debug class is on. */
void tvq_dump_mallinfo(const char *label);

#endif
