/* Internals of the energy toolkit that the tests reach: the fixed paths
 * and the kernel call of the counter collection, which tests point into a
 * temporary directory or at a fake, and the processor description. */
#ifndef TVQ_ENERGY_INT_H
#define TVQ_ENERGY_INT_H

#include <linux/perf_event.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include <vector>

/* Directory of the per-job files; default "/tmp/.energy". */
extern const char *tvqEnergyDir;
/* Meter attribute path formats, tried in order; defaults under
 * /sys/devices/platform. */
extern const char *tvqJoulxPaths[2];

/* The processor description; default "/proc/cpuinfo". */
extern const char *tvqCpuinfoPath;
/* Model-specific register device of one processor, a format taking the
 * processor number; default "/dev/cpu/%d/msr". */
extern const char *tvqMsrPathFmt;
/* Physical memory device and the ACPI table that gives the base of the
 * PCI configuration space; defaults "/dev/mem" and
 * "/sys/firmware/acpi/tables/MCFG". */
extern const char *tvqMemDevPath;
extern const char *tvqMcfgPath;
/* Opens one performance event; the default is the perf_event_open system
 * call.  Returns a descriptor or -1 with errno set. */
typedef int (*tvqPerfOpenFn)(struct perf_event_attr *attr, pid_t pid, int cpu, int groupFd,
                             unsigned long flags);
extern tvqPerfOpenFn tvqPerfEventOpen;
int tvqSysPerfEventOpen(struct perf_event_attr *attr, pid_t pid, int cpu, int groupFd, unsigned long flags);
/* Register access of the uncore programming; the defaults are wrmsr and
 * rdmsr_, which read and write the register device of the processor (its
 * file offset is the register number, so registers next to each other do
 * not overlap as the bytes of a plain file would). */
typedef int (*tvqMsrWriteFn)(int cpu, uint32_t reg, uint64_t value);
typedef int (*tvqMsrReadFn)(int cpu, uint32_t reg, uint64_t *value);
extern tvqMsrWriteFn tvqMsrWrite;
extern tvqMsrReadFn tvqMsrRead;
/* Reads one register: 0, or -1 when the device does not open or gives
 * fewer than 8 bytes. */
int rdmsr_(int cpu, uint32_t reg, uint64_t *value);

/* What /proc/cpuinfo tells of the host.  The tables grow with the host:
 * no fixed number of sockets, processors or cores is assumed. */
struct hwCpuInfo {
    int family = 0;
    int model = 0;
    int sockets = 0;
    int cores = 0;
    int processors = 0;
    int threadsPerCore = 0;
    std::vector<int> socketIds;      /* physical ids in order of first appearance */
    std::vector<int> socketFirstCpu; /* first processor seen with each of them */
    std::vector<int> cpuSocket;      /* physical id of each processor, -1 unknown */
    std::vector<int> cpuCore;        /* core id of each processor, -1 unknown */
};

/* Reads a processor description; 0 when the host supports counter
 * collection, -1 when it does not or the text cannot be trusted. */
int parseCpuInfo_(FILE *fp, struct hwCpuInfo *info);

#endif
