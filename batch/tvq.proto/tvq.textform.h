/* Pieces of job information that travel or are stored as one text: the
 * forwarding and forced-run information, the provisioning record, a job's
 * network allocation, arrays of numbers, words and small records, and a
 * few helpers of job size lists and host names. */
#ifndef TVQ_TEXTFORM_H
#define TVQ_TEXTFORM_H

#include <stdint.h>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.jobnested.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.objects/tvq.xdrjob.h"
#include "batch/tvq.objects/tvq.xdrqueue.h"

/* "GB[time=<t>:cluster=<name>]"; a new text, null for a null cluster. */
char *convert_fwdInfo2str(int64_t fwdTime, const char *cluster);
/* Reads "time" and "cluster" of a forwarding text (with or without its
 * "GB[...]" frame); *cluster becomes a new text.  A null or empty text
 * sets both to 0; otherwise each is set only by its key. */
void convert_str2fwdInfo(const char *text, int64_t *fwdTime, char **cluster);
/* The same for the forced-run text: "time" and "user". */
void convert_str2runJobInfo(const char *text, int64_t *runTime, char **user);
/* "QG[flag=..:provStartTime=..:provEndTime=..:reqId=..:numVmHosts=..:vmHosts=h1 h2 ]";
 * a new text, null for a null record or one with neither a request nor
 * hosts.  The actions are not written. */
char *convert_qgjobinfo2str(const struct qgInfo *qg);
/* A new record from the text (with or without its "QG[...]" frame); the
 * hosts are taken only after "numVmHosts".  Null for a null or empty text
 * or no storage. */
struct qgInfo *convert_str2qgjobinfo(const char *text);

/* "<count>:name,number:name,number..." in a buffer the next call replaces;
 * "" for no entries, null for a null array or no storage. */
char *getNetworkAllocAsString(int count, const struct networkAlloc *allocs);
/* The entries of such a text into a new array (names are new texts); the
 * text is left as it was.  0 (count 0 and no array for an empty text), or
 * -1 with *count 0 and *allocs null. */
int getNetworkAllocFromString(char *text, int *count, struct networkAlloc **allocs);

/* Array converters: num items of text (cut in place at the separators)
 * into a new array.  A num of 0 gives no array; too few items or one that
 * does not convert frees everything and gives -1.  count may be null. */
int intStringToArray(int *count, int **array, int num, char *text);
int floatStringToArray(int *count, float **array, int num, char *text);
int stringToArray(int *count, char ***array, int num, char *text);
/* One line "pid ppid pgid jobid" per entry. */
int pidInfoStringToArray(int *count, struct pidInfo **array, int num, char *text);
/* One line "kind value valid" per entry. */
int requeueValuesStringToArray(int *count, struct requeueExitValue **array, int num, char *text);
/* One line "options subFn execFn" per entry. */
int xfileStringToArray(int *count, struct xFile **array, int num, char *text);
/* One line "msgIdx userId dataSize postTime dataStatus word description"
 * per message of job jobId; the word becomes the entry's msg.userName. */
int extMsgStringToArray(int64_t jobId, int *count, struct jobExternalMsgReply **array, int num, char *text);
/* One line "k v1 .. vk option name" per entry. */
int reserveItemStringToArray(int *count, struct reserveItem **array, int num, char *text);
/* One line "shares priority starts cpu reserved runTime adjustment path"
 * per share account. */
int shareAcctInfoEntToArray(int *count, struct shareAcctInfoEnt **array, int num, char *text);
/* One line "weight limit grace name" per factor. */
int apsFactorInfoToArray(int *count, struct apsFactorInfo **array, int num, char *text);
/* One line "word rest" per pair. */
int apsFactorMapToArray(int *count, struct apsFactorMap **array, int num, char *text);
int apsLongNameMapToArray(int *count, struct apsLongNameMap **array, int num, char *text);

/* strcmp of the names, the second without its "@cluster" unless the first
 * carries one too. */
int cmpHost(const char *host, const char *hostAtCluster);
/* Later repeats removed in place; 1 when the count changed, else 0. */
int removeDuplicateJobSize(int *sizes, int *count);
/* 1 when a request of min to max slots suits the ascending size list (no
 * list suits everything), else 0. */
int chkJobSizeList(int minSlots, int maxSlots, int count, const int *sizes);
/* 1 when *a > *b, else 0. */
int cmp_params_key_jobSizeList(const void *a, const void *b);

#endif
