/* Remote queue lists of a queue (the queue@cluster partners it sends jobs
 * to or receives them from) and the growing word list they are built in. */
#ifndef TVQ_REMOTEQ_H
#define TVQ_REMOTEQ_H

struct queueInfoEnt;

/* Starting capacity of a putIntoList list, in bytes. */
#define REMOTEQ_LIST_START 512

/* Appends word and a blank to *list (capacity *size bytes), doubling the
 * block while it is too small.  A word already in the list is reported with
 * what (the list's description) and left out.  The list (possibly moved); the
 * list unchanged for a NULL word; NULL for a NULL list pointer, or after a
 * failed growth (tvqerrno TVQE_NO_MEM, the list freed and *list cleared). */
char *putIntoList(char **list, int *size, const char *word, const char *what);

/* The queue@cluster items of value that name known remote clusters of sConf,
 * each followed by a blank, in the order written; a word without '@' names a
 * cluster of the queue's own name.  sending 1 (SNDJOBS_TO) allows a cluster
 * preference suffix ("+2", or a bare '+'); options bit 0x2 expands
 * "allclusters" into every cluster.  A new text, or NULL: no word, no
 * accepted item (tvqerrno TVQE_CONF_WARNING when words were refused), or no
 * memory (TVQE_NO_MEM).  Messages name context after the file name. */
char *parseRemoteQ(struct queueInfoEnt *qp, const char *value, const char *fname, int lineNum,
                   const char *context, int options, int sending);

/* 1 when a word of list is a host group that reaches "allremote" through
 * its members, else 0 (also for NULL). */
int searchAllRemoteGrp(const char *list);

#endif
