/* Energy-aware scheduling toolkit of the batch library: the host energy
 * meter, the per-job energy and hardware-counter files under /tmp/.energy,
 * the five-entry hardware counter arrays, the collection of those counters
 * on the local host, and the job figures made from host reports.
 *
 * Counter entries, always five and in this order: core cycles,
 * instructions retired, memory-traffic bytes, memory writes, floating-point
 * operations.  A counter type is a bit set: 1 core (entries 0, 1, 4),
 * 2 uncore (entries 2, 3). */
#ifndef TVQ_ENERGY_H
#define TVQ_ENERGY_H

#include <stdint.h>

struct hRusage;
struct jRusage;

#define HOST_UNHALTED_CORE_CYCLES 0
#define HOST_INSTRUCTIONS_RETIRED 1
#define HOST_UNC_LLC_MISS_READ 2
#define HOST_UNC_QMC_WRITES_FULL_ANY 3
#define HOST_GFLOPS 4
#define NUM_HARDWARE_COUNTERS 5

#define HW_COUNTER_CORE 0x1
#define HW_COUNTER_UNCORE 0x2

typedef double HardwareCounters_T[NUM_HARDWARE_COUNTERS];
typedef unsigned long long InstHardwareCounters_T[NUM_HARDWARE_COUNTERS];

/* Log classes of the toolkit (flag numbers of the class flag array). */
#ifndef LC2_FANOUT
#define LC2_FANOUT 67
#endif
#ifndef LC2_DEZ
#define LC2_DEZ 69
#endif

/* Energy meter.  sysfs_read_file reads an attribute of the first meter
 * whose file opens (bytes read, 0 for none); sysfs_get_one_value is the
 * attribute at index 0..13 of the value file table as a float (0.0 when
 * absent or not a number); getCurrentPowerUsage is attribute 0 as an
 * unsigned integer. */
int sysfs_read_file(const char *name, char *buf, int size);
float sysfs_get_one_value(int index);
uint64_t getCurrentPowerUsage(void);

/* Per-job energy file "<dir>/<host>.<jobid text>.<number>.energy" holding
 * "%lf %lu".  A host name that is null or holds a '/' gives -1. */
int updateCurrentPowerUsageFile(int64_t jobId, long number, const char *host, unsigned long counter,
                                double energy);
/* 0, -1 for a missing argument or a file that does not open, -2 when the
 * line yields no value. */
int readPowerUsageFromFile(int64_t jobId, long number, const char *host, double *energy,
                           unsigned long *counter);
int removeCurrentPowerUsageFile(int64_t jobId, long number, const char *host);

/* Array functions: -1 for a null array, else 0 (compare: 1, 0, -1, or -2
 * when two successive entries compare in opposite directions). */
int clearHardwareCounters(double *counters, int type);
int clearInstHardwareCounters(unsigned long long *counters, int type);
int copyHardwareCounters(double *dst, const double *src, int type);
int copyInstHardwareCounters(unsigned long long *dst, const unsigned long long *src, int type);
int getLargerHardwareCounters(double *first, const double *second);
int compareHardwareCounters(const double *first, const double *second);
int calculateAccumulateHardwareCounters(double *accumulated, const unsigned long long *current,
                                        const unsigned long long *last);
void dumpHardwareCounters(const char *label, const double *counters);
void dumpInstHardwareCounters(const char *label, const unsigned long long *counters);

/* Collection on the local host.  getCurrentInstHardwareCounters sets up
 * collection on first use (the core counters for process pid, the uncore
 * counters of every socket) and samples the counters of the type into the
 * five entries; with null counters it resets collection instead.  It runs
 * as root for the duration of the call.  0, or -1 (after a failed switch
 * to root, set-up or read the entries are 0). */
int getCurrentInstHardwareCounters(int pid, unsigned long long *counters, int type);
int resetHardwareCountersCollection(int pid, int type);
/* Programs the uncore counters of every socket: 0 or -1. */
int init_uncore_counters(void);
/* Fills entries 2 (memory traffic in bytes) and 3; always 0. */
int read_uncore_counters(unsigned long long *counters);
/* Writes one model-specific register of a processor: 0 or -1. */
int wrmsr(int cpu, uint32_t reg, uint64_t value);
/* Maps the 4096-byte PCI configuration page of bus, device and function
 * read-write; the address with the descriptor of the mapping in *fd, or
 * MAP_FAILED (all ones). */
void *mmap_memory_channel(int bus, int device, int function, int *fd);

/* Per-job counter file "<dir>/<host>.<jobid text>.<number>.hwcounters":
 * five lines "%lf %llu" (accumulated, last sample; 0 for a null array). */
int updateHardwareCounterFile(int64_t jobId, long number, const char *host, const double *accumulated,
                              const unsigned long long *last);
int readHardwareCounterFromFile(int64_t jobId, long number, const char *host, double *accumulated,
                                unsigned long long *last);
int removeHardwareCounterFile(int64_t jobId, long number, const char *host);

/* Job figures from the job's usage and the host reports (see the source);
 * 0, or -1 for a null host name, usage or output. */
int calculateDEZJobRusage(const char *host, int numHosts, int numRecords, const struct hRusage *records,
                          const struct jRusage *usage, int runTime, double *energy, double *cpi,
                          double *instRate, double *memRate, double *flopsRate);

#endif
