/* The option bits of a submission record that put a field on its line,
 * shared by the readers and writers of the submission and modification
 * records. */
#ifndef TVQ_EVJOBOPT_INT_H
#define TVQ_EVJOBOPT_INT_H

#include <stdint.h>

namespace tvqlog::jobopt {

constexpr int kOptIowellPort = 0x04000000;
/* The job's limits are already in the configured unit: not scaled. */
constexpr int kOptNoLimitScaling = (int)0x80000000u;
constexpr int kOpt2IowellPort = 0x4;
constexpr int kOpt2RsvId = 0x8000;
constexpr int kOpt2JobGroup = 0x40000;
constexpr int kOpt2Sla = 0x80000;
constexpr int kOpt2Extsched = 0x100000;
constexpr int kOpt2WarningAction = 0x4000;
constexpr int kOpt2WarningTime = 0x2000;
constexpr int kOpt2LicenseProject = 0x200000;
constexpr int kOpt4AskedClusters = 0x80;
constexpr int kOpt4StageIn = 0x200000;
constexpr int kOpt4DataGroup = 0x800000;
constexpr int kOpt4ExcludeGroups = 0x1000;

/* Values too long for a record line's own fields ride in its extension
 * list: the whole project name under 1062, the twelve limits in 64 bits
 * under 1086. */
constexpr int kExtProjectName = 1062;
constexpr int kExtLimits64 = 1086;

} // namespace tvqlog::jobopt

struct submit_ext;

namespace tvqlog {

/* Completes a submission or modification record from its extension list:
 * *projectName becomes a copy of the 1062 value when there is one; lim64
 * takes the numbers of the 1086 value in order (0 where the value runs out),
 * or -1 each without the key, and then every entry still -1 takes the line's
 * 32-bit limit when that is 0 or more.  0, or TVQE_NO_MEM when memory runs
 * out. */
int completeFromExt(const submit_ext *ext, char **projectName, const int *lim32, int64_t *lim64);

} // namespace tvqlog

#endif
