/* CPU and memory binding of a job's tasks on an execution host, and the
 * environment the parallel runtimes read: OpenMP places, the local index
 * of a task, and the GPUs each task may see. */
#ifndef TVQ_AFFBIND_H
#define TVQ_AFFBIND_H

#include <stddef.h>
#include <stdint.h>

/* Capacity of the binding masks. */
#define AFF_CPU_MASK_BITS 4096
#define AFF_NUMA_MASK_BITS 2048
#define AFF_CPU_MASK_WORDS (AFF_CPU_MASK_BITS / 64)
#define AFF_NUMA_MASK_WORDS (AFF_NUMA_MASK_BITS / 64)

/* Memory policies of a binding. */
#define AFF_MEM_NONE 0
#define AFF_MEM_LOCALONLY 1
#define AFF_MEM_LOCALPREFER 2

struct taskAffSpec;
struct fanoutHostSpec;

/* What a set of task specifications binds to.  The library holds one such
 * record, rebuilt by each getAffInfo. */
struct affBindInfo {
    int valid; /* built from at least one specification with CPUs */
    uint64_t cpuMask[AFF_CPU_MASK_WORDS];
    uint64_t numaMask[AFF_NUMA_MASK_WORDS];
    int memPolicy; /* the largest policy seen */
};

/* Bind the calling process (thread) to the CPUs of the list (blanks, tabs,
 * commas and semicolons between numbers below cpuCount).  0, or -1 when
 * the list gave nothing valid or its binding failed: the caller is then
 * bound to CPUs 0..cpuCount-1.  envName is not used. */
int setCPUAffinity(const char *cpuList, int cpuCount, const char *envName);
int setThreadCPUAffinity(const char *cpuList, int cpuCount, const char *envName, const char *caller);
/* The same with the list read from the environment variable envName. */
int doProcessCPUBind(const char *envName, int cpuCount, const char *caller);
int doThreadCPUBind(const char *envName, int cpuCount, const char *caller);

/* The summary of the specifications that have CPUs, or NULL when none
 * has; CPU and node numbers beyond the masks are left out. */
struct affBindInfo *getAffInfo(int count, const struct taskAffSpec *specs);
/* New lists of the summary: the CPUs always, the nodes only when a memory
 * policy is set (else *numaList is NULL).  0. */
int getCpusandNumasList(const struct affBindInfo *info, char **cpuList, char **numaList);
/* True when spec is for host and its tasks carry a binding. */
int isAffJobfromFanoutInfo(const struct fanoutHostSpec *spec, const char *host);

/* The set bits of a mask as a new "n,n,..." text, ascending; NULL for none. */
char *getAffBindList(const uint64_t *mask, int words);
/* Applies a CPU mask (AFF_CPU_MASK_WORDS words) and a NUMA mask
 * (AFF_NUMA_MASK_WORDS words) with a policy; either mask may be NULL.
 * The last system call's result, or -1 for an unknown policy. */
int doAffBind(const uint64_t *cpuMask, const uint64_t *numaMask, int policy);
/* Back to every configured CPU and the default memory policy. */
int resetAffBind(void);
/* Zeroed storage; ends the process when memory runs out. */
void *tvq_calloc(size_t count, size_t size, const char *caller);

/* TVQ_BIND_CPU_LIST, and with a memory policy TVQ_BIND_MEM_LIST and
 * TVQ_BIND_MEM_POLICY, from all specifications; the summary (a second
 * library-held copy) or NULL. */
struct affBindInfo *setTVQAffEnv(int count, const struct taskAffSpec *specs);
/* RM_CPUTASK<n> per specification with CPUs (n from 1), RM_MEM_AFFINITY,
 * and OMP_NUM_THREADS with TVQ_OMP_NUM_THREADS when not set already. */
void setMPIAffEnv(int count, const struct taskAffSpec *specs);

/* A new "{a},{b},..." list of threads places over the CPUs, or NULL. */
char *generateOmpPlaces(const int *cpus, int cpuCount, int threads);
/* Index of task (numbered from 1) among the tasks of this host, from
 * TVQ_MCPU_HOSTS and a task geometry; -1 when it cannot be told. */
int getLocalTaskId(int task);
/* "[suffix:gpus][suffix:gpus]...": the GPU visibility variables of each
 * task (vendor 1: the three AMD variables, else CUDA_VISIBLE_DEVICES).
 * 0, or -1 for no list. */
int setGPUEnvFromAlloc(const char *taskList, int vendor);
/* The same from the host specification's NGPUS_NEW_TASK_LIST (or
 * NGPUS_NEW_TASK_LIST_ORIG) and JOB_GPU_VENDOR pairs. */
int setGPUEnv4Tasks(const struct fanoutHostSpec *spec);
int setGPUEnv4OrigTasks(const struct fanoutHostSpec *spec);

#endif
