/* CPU and run limits of a queue written in minutes of a reference host
 * ("[hours:]minutes[/host_spec]"), the choice of that host specification
 * and the scaling of the limits by its CPU factor. */
#ifndef TVQ_QKRUNTIME_H
#define TVQ_QKRUNTIME_H

#include <stdint.h>

struct queueInfoEnt;
struct tqInfo;

/* Largest number of minutes (and of hours) a limit word may give. */
#define RUNTIME_MAX_MINUTES 35791394

/* One limit word: *limit the seconds, or -1 when the number was refused;
 * *spec a new copy of the text after '/', or NULL (a text it held is freed
 * first), also when specSoFar is another spec (reported).  -1 for a NULL
 * word, or with tvqerrno TVQE_NO_MEM (*limit -1, *spec NULL) when storage
 * runs out; else 0. */
int parseLimitAndSpec(const char *word, int64_t *limit, char **spec, const char *specSoFar,
                      const char *keyword, struct queueInfoEnt *qp, const char *fname, const int *lineNum,
                      const char *func);
/* *factor points at the CPU factor of the host model or host *spec names
 * (in info or the working host records); a spec that names neither is
 * reported (isDefault: as the parameters' DEFAULT_HOST_SPEC, which is then
 * dropped so that later queues do not try it again), freed and cleared.
 * Does nothing for a NULL spec, a factor already found, or options 0. */
void checkCpuLimit(char **spec, float **factor, int isDefault, const char *fname, const int *lineNum,
                   const char *func, const struct tqInfo *info, int options);

#endif
