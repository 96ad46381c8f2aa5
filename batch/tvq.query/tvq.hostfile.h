/* Host files and host record helpers of the batch query client: the host
 * file a submission names (-hostfile), plain host name files, the texts of
 * batch host states, a copy of a host record under another name and the
 * order of host names by cluster. */
#ifndef TVQ_HOSTFILE_H
#define TVQ_HOSTFILE_H

#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* The hosts of a host file (one host per line, optionally its slot count; '#'
 * lines are comments; a host repeated on the next line adds its slots) into a
 * new *hosts the caller frees with freeAllocHostInfo.  The total of the
 * slots, or -1 with tvqerrno (TVQE_BAD_ARG, TVQE_HOSTFILE_ACCESS,
 * TVQE_HOSTFILE_FORMAT, TVQE_SYS_CALL, TVQE_NO_MEM); a format error puts its
 * line number into *badLine, which is -1 otherwise. */
int getAllocHosts(const char *path, allocHostInfo **hosts, int *badLine);
/* Total of the slots: 0 for an empty list, -1 for none. */
int getAllocSlotsNum(const allocHostInfo *hosts);
/* The first word of each non-empty line into a new *names (each word and the
 * array the caller's): the count, or -1 with tvqerrno (TVQE_BAD_ARG,
 * TVQE_SYS_CALL, TVQE_INTERNAL, TVQE_NO_MEM). */
int readHostFile(char ***names, const char *path);
/* The text of a batch host state ("ok", "closed_busy", ...), or null. */
const char *hStatusToStr(int status);
/* The record with its own name (a copy of name, or of the source's), load
 * threshold arrays and message text: 0, or -1 with tvqerrno TVQE_NO_MEM and
 * nothing left allocated. */
int copyHostInfo(struct hostInfoEnt *dst, const struct hostInfoEnt *src, const char *name);
/* Order for qsort of host names (char * elements): local names first, then
 * by cluster, then by name. */
int sortHostByCluster(const void *a, const void *b);

#endif
