/* GPU data of hosts and jobs: releases that honour the reference count of
 * shared GPU entries, deep copies, the debug dump, tables of hosts and jobs
 * by name, the recount of shared GPUs in a job's allocation and a GPU's
 * socket lookup.
 *
 * A gpuData may be held by several tasks of one host; ref counts its
 * holders.  freeGPUData lowers ref and releases the contents when it drops
 * to 0 or below; the holder frees the record itself when ref is below 1. */
#ifndef TVQ_GPUDATA_H
#define TVQ_GPUDATA_H

#include <stdint.h>

#include "batch/tvq.proto/tvq.jobnested.h"
#include "kernel/modules/util/lib.table.h"

typedef struct gpuHostData GPUHostData;
typedef struct gpuJobData GPUJobData;
typedef struct gpuJobHostData GPUJobHostData;
typedef struct gpuTaskData GPUTaskData;

/* Pair key that holds a host's NVIDIA GPU count. */
#define GPU_HOST_NVIDIA_CNT "HOST_NVIDIA_CNT"

/* Brackets around every change of shared GPU data.  The programs of this
 * library are single-threaded, so they take no lock. */
void gpuDataLock(void);
void gpuDataUnlock(void);
void setGpuLibThreadsMode(int threaded);

void freeGPUData(struct gpuData *gpu);
/* Releases what the host entry holds (tasks, their GPU references, pairs);
 * the counts become 0. */
void freeGPUJobHostData(GPUJobHostData *host);
/* Every host, then the host array; the record itself stays. */
void freeGPUJobData1(GPUJobData *job);

/* Copies; 0 or -1 unless said otherwise. */
struct gpuBasicData *dupGpuBasicData(const struct gpuBasicData *basic);
/* dst's old contents are released; ref is not copied. */
int copyGPUData(struct gpuData *dst, const struct gpuData *src);
/* Every GPU reference becomes an entry of its own. */
int copyGPUJobHostData(GPUJobHostData *dst, const GPUJobHostData *src);
/* *dst (released first when set) becomes a new copy. */
int copyGPUJobData(GPUJobData **dst, const GPUJobData *src);
int copyGPUHostData(GPUHostData *dst, const GPUHostData *src);

/* Debug dump at level LOG_DEBUG2. */
void dumpGPUJobData(const GPUJobData *job, const char *jobIdText);
void dumpGPUJobHostData(const GPUJobHostData *host);
void dumpGPUData(const struct gpuData *gpu);

/* Tables by name.  add2GPUHDataTab registers an object whose first member
 * is a host name (char *) under the host's official name: 0, or -1 when
 * the name is already there or an argument is missing. */
int add2GPUHDataTab(void *object, hTab *table);
void *getGPUHDataFromTab(const char *hostName, hTab *table);
/* Job IDs as their text; -1 for an ID below 1 or no table. */
int addGPUJob2HostTab(int64_t jobId, hTab *table);
int removeGPUJobFromHostTab(int64_t jobId, hTab *table);

/* Sets the reference counts of a job's GPU entries from the tasks that
 * hold them.  0, or -1 for NULL. */
int mergeGpuData4Job(GPUJobData *job);
/* A new copy of the socket id of the first GPU with that id among the
 * tasks of the job's first host, or NULL. */
char *findSockid4Gpu(const char *gpuIdText, const GPUJobData *job);

#endif
