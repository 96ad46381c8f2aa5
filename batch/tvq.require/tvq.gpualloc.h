/* A job's GPU allocation as text, for the event and accounting logs.
 *
 * The persistent allocation is five strings (each NULL or owned):
 *   GPU_ALLOC    hostA{0[0:0,1][1:2,3]}hostB{1024[0:0]}
 *                host{memrsv, then per task [taskid:GPU ids]} (with a
 *                cluster name: host@cluster{memrsv:...})
 *   GPU_MODELS   K80-12206{0[0,1]1[0]}   model-mtotal{host index[ids]...}
 *   GPU_FACTORS  3.7{0[0,1]}             major.minor{...}
 *   GPU_SOCKETS  0{0[0,1]}               socket id{...}
 *   GPU_NVLINK   0[0#0110,1#1010]        host index[id#mask,...]
 * Hosts of strings 1 to 4 are indices into string 0; a GPU is its id with
 * its host index.  The five are packed into one message
 *   GPU_ALLOC="..."GPU_SOCKETS="..."
 * stored under the key JOB_GPU_ALLOC of a job's GPU usage records. */
#ifndef TVQ_GPUALLOC_H
#define TVQ_GPUALLOC_H

#include <stdint.h>

#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.require/tvq.gpudata.h"

struct jobInfoEnt;

#define GPU_PERSIST_NUM 5
enum { GPU_PERSIST_ALLOC, GPU_PERSIST_MODELS, GPU_PERSIST_FACTORS, GPU_PERSIST_SOCKETS, GPU_PERSIST_NVLINK };
/* The key of each string, by index. */
extern const char *const gpuAllocHeader[GPU_PERSIST_NUM];

/* Key of the message among the pairs of a GPU usage record. */
#define GPU_JOB_ALLOC_KEY "JOB_GPU_ALLOC"

/* Writes the strings of job (mode 1: string 0 only) into a new array in
 * *out.  0 or more; negative with *out NULL. */
int generateGPUPersistAllocString(char ***out, const GPUJobData *job, int mode, const char *clusterName);
/* Reads the strings into job (its hosts are replaced; with a host name
 * only that host is read).  0 or more; -1, with job's hosts and the record
 * itself released: the caller must not release job again. */
int parseGPUPersistAllocString(char **persist, GPUJobData *job, const char *hostName);

int createGPUJobPersistAlloc(char ***out, const char *caller);
void freeGPUJobPersistAlloc(char ***persist);
void dumpGPUJobPersistAlloc(char **persist);

/* Appends len bytes of text to *str, which grows by 512 beyond what it
 * needs whenever it is full.  0 or -1. */
int addGPUPersistAllocString(char **str, int *capacity, const char *text, int len, const char *caller);
/* Splits text in place into items: level 1 "prefix{content}", level 2
 * "prefix[content]", level 3 "prefix:content," (an item without its
 * opening character has a NULL prefix).  The arrays point into text and
 * are the caller's to free.  0 (count 0 for an empty text) or -1. */
int parseGPUAllocSegment(char *text, char ***prefixes, char ***contents, int *count, int level);
/* "model-mtotal" and "major.minor", cut in place; 0 or -1. */
int parseGPUModelName(char *text, char **model, int *mtotal);
int parseGPUFactor(char *text, int *major, int *minor);

/* The message of the five strings (new storage), or NULL. */
char *encodeGPULogMessage(char **persist);
/* A new array of five strings in *out; 0, or -1 for a refused message. */
int decodeGPULogMessage(char ***out, const char *message);

/* The message of a job with at least one host, else NULL; scratch holds
 * the strings while it is built. */
char *convertGPUAlloc2Msg(char ***scratch, const GPUJobData *job, const char *jobIdText, int unused);
/* Puts the message into the first GPU usage record (made for the host
 * when there is none).  0, or negative. */
int fillGPUAllocForPersistenceLog(const char *hostName, int *numRecords, GPURusage **records,
                                  const GPUJobData *job, const char *jobIdText);
/* 0 when the record's message was read into the job record, -1 when it
 * was unusable, -2 when the record has none. */
int fillGPUAllocFromJobFinishLog(const GPURusage *record, struct jobInfoEnt *jobEnt);
/* Replaces the job record's GPU allocation by the message's, releasing
 * the previous one (so not for a record a query read hands out, whose
 * allocation belongs to the query); 0 (also for no message) or -1 (the job
 * record is then unchanged). */
int fillJobGpuAllocFromEventMsg(const char *message, struct jobInfoEnt *jobEnt);

/* An MPS shared allocation; its text is "%lld:%d:%ld:%d". */
typedef struct MPSSharedAlloc {
    int64_t value1;
    int value2;
    int64_t value3;
    int value4;
} MPSSharedAlloc;

/* An MPS environment list: name/value pairs owned by the list. */
typedef struct MPSEnvs {
    int numEnvs;
    keyValue *envs;
} MPSEnvs;

char *MPSSharedAlloc2Str(const MPSSharedAlloc *alloc);
/* NULL for NULL, fewer than four fields, a field that is not a number, or
 * no memory. */
MPSSharedAlloc *str2MPSSharedAlloc(const char *text);
void freeMPSEnvs(MPSEnvs *list);

#endif
