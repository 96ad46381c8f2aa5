/* Stand-in for the pieces of the readers of tvq.queues, tvq.users and
 * tvq.hosts that the Parameters section reader uses: the spool-directory
 * form checks.  The unit that
 * builds those readers replaces this one, keeping these names, and deletes
 * it. */
#ifndef TVQ_STANDIN_CONFOTHER_H
#define TVQ_STANDIN_CONFOTHER_H

#include <sys/types.h>

/* 0 when path has an acceptable spool-directory form: empty, absolute, a
 * "%" pattern, a drive path (X:) or a network path (\\), or a unix path, a
 * "|" and a windows path whose halves are acceptable; -1 otherwise, also
 * for a text longer than 4094 characters or with more than one "|".
 * Leading white space is removed in place when the path holds no "|". */
int checkSpoolDir(char *path);
/* 1 when checkSpoolDir accepts path and it names an existing directory,
 * else 0.  A trailing "/" or "\" is cut in place first. */
int checkJobAttaDir(char *path);

#endif
