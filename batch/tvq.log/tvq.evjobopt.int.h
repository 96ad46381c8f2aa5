/* The option bits of a submission record that put a field on its line,
 * shared by the JOB_NEW / JOB_MODIFY reader and writer. */
#ifndef TVQ_EVJOBOPT_INT_H
#define TVQ_EVJOBOPT_INT_H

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

} // namespace tvqlog::jobopt

#endif
