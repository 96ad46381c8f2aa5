/* Energy meter readings, per-job energy and counter files, counter arrays
 * and the job figures of energy-aware scheduling. */
#include "batch/tvq.query/tvq.energy.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.query/tvq.energy.int.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "kernel/modules/util/lib.dnscache.h"

// Reads energy figures from sysfs, keeps each job's energy and hardware counters in small text
// files under one shared directory, and turns counter arrays and host records into job figures.
// Every per-job file is named by jobFileName, written by way of makeEnergyDir and createJobFile,
// and read by way of openJobFile, so writer, reader and remover agree on the path as long as they
// get the same job, number and host. The counter functions work on arrays of NUM_HARDWARE_COUNTERS
// entries owned by the caller, and selects decides which entries a type mask touches.
// calculateDEZJobRusage stands apart from the files: it merges a job's own usage with per-host
// records. Failures are mostly reported by negative returns, with log lines only when the matching
// log class is on.
const char *tvqEnergyDir = "/tmp/.energy";
// Each entry is used as an snprintf format with the file name as its one argument, so it must hold
// exactly one %s. The order is the order of the search.
const char *tvqJoulxPaths[2] = {"/sys/devices/platform/joulx.1/%s", "/sys/devices/platform/joulx.0/%s"};

namespace {

// The position in this table is the index sysfs_get_one_value takes. getCurrentPowerUsage reads
// index 0, so entries must not be reordered without changing the callers.
const char *const value_files[] = {"energy1_input",  "energy2_input",
                                   "power1_average", "power1_average_interval",
                                   "power2_average", "power2_average_interval",
                                   "power3_average", "power4_average",
                                   "power5_average", "power6_average",
                                   "power7_average", "power_cap",
                                   "temp1_input",    "temp2_input"};
constexpr int NUM_VALUE_FILES = sizeof(value_files) / sizeof(value_files[0]);

bool trace() {
    return (logclass & LC_TRACE) != 0;
}
bool dez() {
    return LC2_ON(LC2_DEZ);
}

/* The name of a per-job file, or "" for a host name that could step out
 * of the directory. */
std::string jobFileName(int64_t jobId, long number, const char *host, const char *suffix) {
    // The empty result is the signal for a refused host, and each caller turns it into -1 before
    // touching the directory.
    if (!host || !*host || strchr(host, '/') || strcmp(host, ".") == 0 || strcmp(host, "..") == 0) return "";
    char idText[TVQ_JOBID_TEXTLEN];
    tvq_jobid2str_r(jobId, idText);
    char tail[64];
    snprintf(tail, sizeof tail, ".%ld.%s", number, suffix);
    // Host "n1", number 3 and suffix "energy" give "n1.", the job id text and ".3.energy" below
    // the directory. All of these parts are needed to keep the files of different hosts and jobs
    // apart.
    return std::string(tvqEnergyDir) + "/" + host + "." + idText + tail;
}

/* The shared directory is world-writable, so it is sticky: nobody removes
 * or replaces another user's files in it. */
int makeEnergyDir() {
    struct stat st;
    /* A directory we cannot use has to be made anew, which fails while it
     * stands; a link in its place is never taken for it. */
    if (lstat(tvqEnergyDir, &st) == 0)
        return S_ISDIR(st.st_mode) && access(tvqEnergyDir, R_OK | W_OK | X_OK) == 0 ? 0 : -1;
    // Another process may create the directory between the lstat above and this call, so EEXIST is
    // no failure; the second lstat then checks that what stands there is a directory and not a
    // link.
    if (mkdir(tvqEnergyDir, 01777) < 0 && errno != EEXIST) return -1;
    if (lstat(tvqEnergyDir, &st) < 0 || !S_ISDIR(st.st_mode)) return -1;
    // mkdir applies the umask, so 022 would leave 01755 and shut other users out; chmod sets the
    // full mode. Its result is ignored, since it fails when another user made the directory first.
    chmod(tvqEnergyDir, 01777);
    return 0;
}

/* A fresh file of our own: what is in the way is removed first (only our
 * own files can be, the directory being sticky), and nothing that was
 * planted there, a link least of all, is ever followed or written into. */
FILE *createJobFile(const std::string &path) {
    if (unlink(path.c_str()) < 0 && errno != ENOENT) return nullptr;
    // O_EXCL makes the open fail if anything has taken the name since the unlink. The mode lets
    // other users read the file but not write it.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE *fp = fdopen(fd, "w+");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes both; only on failure
    // must it be closed by hand.
    if (!fp) close(fd);
    return fp;
}

FILE *openJobFile(const std::string &path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a link.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE *fp = fdopen(fd, "r");
    if (!fp) close(fd);
    return fp;
}

// Entries 0, 1 and 4 belong to the core group and the rest to the uncore group. A mask with only
// HW_COUNTER_UNCORE thus picks 2 and 3 but not 4, and a mask with neither bit picks nothing.
bool selects(int type, int entry) {
    bool core = entry == 0 || entry == 1 || entry == 4;
    return (type & (core ? HW_COUNTER_CORE : HW_COUNTER_UNCORE)) != 0;
}

} // namespace

// Returns the number of bytes read, with buf always terminated once the arguments pass the check;
// 0 covers both a missing and an empty file. At most size - 1 bytes are read, to leave room for
// the terminator.
int sysfs_read_file(const char *name, char *buf, int size) {
    if (!name || !buf || size < 1) return 0;
    for (const char *fmt : tvqJoulxPaths) {
        char path[4096];
        snprintf(path, sizeof path, fmt, name);
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ssize_t n = read(fd, buf, size - 1);
        close(fd);
        // The first file that opens settles the result: if it yields nothing, the second path is
        // not tried.
        if (n <= 0) {
            buf[0] = '\0';
            return 0;
        }
        buf[n] = '\0';
        return (int)n;
    }
    buf[0] = '\0';
    return 0;
}

float sysfs_get_one_value(int index) {
    if (index < 0 || index >= NUM_VALUE_FILES) return 0.0f;
    char buf[255];
    if (sysfs_read_file(value_files[index], buf, sizeof buf) <= 0) return 0.0f;
    char *end;
    // strtof sets errno only on a range error and never clears it, so an old ERANGE would
    // otherwise discard a good value.
    errno = 0;
    float v = strtof(buf, &end);
    // Only a text with no number at its start is refused; what follows the number, such as a
    // newline, is ignored. The caller cannot tell a failure from a true reading of 0.
    if (end == buf || errno == ERANGE) return 0.0f;
    return v;
}

uint64_t getCurrentPowerUsage(void) {
    float v = sysfs_get_one_value(0);
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(v > 0.0f)) return 0;
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold. The part above
    // it is converted alone and 2^63 is added back as an integer.
    if (v >= 9223372036854775808.0f) return (uint64_t)(v - 9223372036854775808.0f) + (1ULL << 63);
    return (uint64_t)v;
}

int updateCurrentPowerUsageFile(int64_t jobId, long number, const char *host, unsigned long counter,
                                double energy) {
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering ...", "updateCurrentPowerUsageFile");
    std::string path = jobFileName(jobId, number, host, "energy");
    if (path.empty()) return -1;
    if (makeEnergyDir() < 0) {
        if (trace())
            tq_syslog(LOG_DEBUG3, "updateCurrentPowerUsageFile: Faile to create directory %s\n",
                      tvqEnergyDir);
        return -1;
    }
    FILE *fp = createJobFile(path);
    if (!fp) {
        if (trace())
            tq_syslog(LOG_DEBUG3, "updateCurrentPowerUsageFile: Faile to write open %s\n", path.c_str());
        return -1;
    }
    // The energy comes first and the counter second, as readPowerUsageFromFile expects: 12.5 and 7
    // are stored as "12.500000 7".
    int rc = fprintf(fp, "%lf %lu\n", energy, counter);
    // Buffered data may reach the file only at fclose, so its failure counts as a failed write; an
    // earlier negative rc is kept for the log and the return.
    if (fclose(fp) != 0 && rc >= 0) rc = -1;
    if (rc < 0) {
        if (trace())
            tq_syslog(LOG_DEBUG3,
                      "updateCurrentPowerUsageFile: Faile to write energy data into %s, return:%d\n",
                      path.c_str(), rc);
        return rc;
    }
    return 0;
}

int readPowerUsageFromFile(int64_t jobId, long number, const char *host, double *energy,
                           unsigned long *counter) {
    if (!energy || !counter) return -1;
    std::string path = jobFileName(jobId, number, host, "energy");
    if (path.empty()) return -1;
    FILE *fp = openJobFile(path);
    if (!fp) {
        if (trace()) tq_syslog(LOG_DEBUG3, "readPowerUsageFromFile: Faile to read open %s\n", path.c_str());
        return -1;
    }
    int n = fscanf(fp, "%lf %lu", energy, counter);
    // errno is saved first because fclose may change it before the log line uses it.
    int err = errno;
    fclose(fp);
    /* An empty file has nothing to give either: it counts as no value. */
    if (n < 1) {
        if (trace())
            tq_syslog(LOG_DEBUG3, "readPowerUsageFromFile: Failed to read energy data from %s, errno:%d \n",
                      path.c_str(), err);
        return -2;
    }
    return 0;
}

int removeCurrentPowerUsageFile(int64_t jobId, long number, const char *host) {
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering ...", "removeCurrentPowerUsageFile");
    std::string path = jobFileName(jobId, number, host, "energy");
    if (path.empty()) return -1;
    // The result is ignored, so removing a file that is already gone also returns 0.
    unlink(path.c_str());
    return 0;
}

// Entries outside the mask keep their values, so one group can be restarted while the other goes
// on counting.
int clearHardwareCounters(double *counters, int type) {
    if (!counters) {
        if (dez())
            tq_syslog(LOG_DEBUG, "%s: hardware counters pointer is not valid", "clearHardwareCounters");
        return -1;
    }
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++)
        if (selects(type, i)) counters[i] = 0.0;
    return 0;
}

int clearInstHardwareCounters(unsigned long long *counters, int type) {
    if (!counters) {
        if (dez())
            tq_syslog(LOG_DEBUG, "%s: hardware counters pointer is not valid", "clearInstHardwareCounters");
        return -1;
    }
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++)
        if (selects(type, i)) counters[i] = 0;
    return 0;
}

int copyHardwareCounters(double *dst, const double *src, int type) {
    if (!dst || !src) {
        if (dez())
            tq_syslog(LOG_DEBUG, "%s: source or destination hardware counter array is not valid ",
                      "copyHardwareCounters");
        return -1;
    }
    if ((type & (HW_COUNTER_CORE | HW_COUNTER_UNCORE)) == (HW_COUNTER_CORE | HW_COUNTER_UNCORE)) {
        // memcpy needs arrays that do not overlap, and both must have the full
        // NUM_HARDWARE_COUNTERS entries.
        memcpy(dst, src, NUM_HARDWARE_COUNTERS * sizeof *dst); /* every counter: a job's usage copy */
        return 0;
    }
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++)
        if (selects(type, i)) dst[i] = src[i];
    return 0;
}

int copyInstHardwareCounters(unsigned long long *dst, const unsigned long long *src, int type) {
    if (!dst || !src) {
        if (dez())
            tq_syslog(LOG_DEBUG, "%s: source or destination hardware counter array is not valid ",
                      "copyInstHardwareCounters");
        return -1;
    }
    if ((type & (HW_COUNTER_CORE | HW_COUNTER_UNCORE)) == (HW_COUNTER_CORE | HW_COUNTER_UNCORE)) {
        memcpy(dst, src, NUM_HARDWARE_COUNTERS * sizeof *dst); /* every counter: a job's usage copy */
        return 0;
    }
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++)
        if (selects(type, i)) dst[i] = src[i];
    return 0;
}

// Leaves the entry-by-entry maximum in first: {3, 1} and {2, 5} become {3, 5}, so the result may
// mix both sources.
int getLargerHardwareCounters(double *first, const double *second) {
    if (!first || !second) {
        if (dez())
            tq_syslog(LOG_DEBUG, "%s: first or second hardware counter array is NULL",
                      "getLargerHardwareCounters");
        return -1;
    }
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++) {
        if (dez())
            tq_syslog(LOG_DEBUG3, "%s: hardware counter(%d): first value(%lf) second value(%lf)",
                      "getLargerHardwareCounters", i, first[i], second[i]);
        if (second[i] > first[i]) first[i] = second[i];
    }
    return 0;
}

int compareHardwareCounters(const double *first, const double *second) {
    if (!first || !second) {
        if (dez())
            tq_syslog(LOG_DEBUG, "%s: first or second hardware counter array is NULL",
                      "compareHardwareCounters");
        return -1;
    }
    int prev = 0, cur = 0;
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++) {
        if (dez())
            tq_syslog(LOG_DEBUG3, "%s: compared hardware counter (%d): first value (%lf) second value(%lf)",
                      "compareHardwareCounters", i, first[i], second[i]);
        // Counters that differ by less than 1e-7 count as equal, which absorbs rounding such as
        // that of the six decimals written to the file.
        if (fabs(first[i] - second[i]) < 1e-7)
            cur = 0;
        else
            cur = first[i] > second[i] ? 1 : -1;
        // Two neighbouring entries that differ in opposite directions end the comparison at once
        // with -2, as with 2 against 1 followed by 1 against 2.
        if (i > 0 && cur != 0 && prev != 0 && cur != prev) return -2;
        prev = cur;
    }
    return cur;
}

// Adds the growth since the last reading: current 150 and last 100 add 50. last is const here, so
// the caller must store current as the new last afterwards, or the same growth is added again.
int calculateAccumulateHardwareCounters(double *accumulated, const unsigned long long *current,
                                        const unsigned long long *last) {
    if (!accumulated || !current || !last) {
        if (dez())
            tq_syslog(LOG_DEBUG, "%s: input hardware counter array is NULL",
                      "calculateAccumulateHardwareCounters");
        return -1;
    }
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++) {
        // The values are unsigned, so 5 - 7 would wrap to almost 2^64. A counter that went
        // backwards therefore adds nothing and leaves the total as it was.
        if (current[i] >= last[i])
            accumulated[i] += (double)(current[i] - last[i]);
        else if (dez())
            tq_syslog(
                LOG_DEBUG,
                "%s: index(%d), currHwCounter(%llu) is smaller than lastHwCounters(%llu), hwCounter(%f)",
                "calculateAccumulateHardwareCounters", i, current[i], last[i], accumulated[i]);
    }
    return 0;
}

// Reads entries 0 to 4 by fixed index, so the array must have at least five. It does not test the
// log class itself; callers here check dez() first.
void dumpHardwareCounters(const char *label, const double *c) {
    if (!c) return;
    tq_syslog(LOG_DEBUG3, "%s: %lf %lf %lf %lf %lf", label ? label : "", c[0], c[1], c[2], c[3], c[4]);
}

void dumpInstHardwareCounters(const char *label, const unsigned long long *c) {
    if (!c) return;
    tq_syslog(LOG_DEBUG3, "%s: %llu %llu %llu %llu %llu", label ? label : "", c[0], c[1], c[2], c[3], c[4]);
}

// Writes one line per entry, total first and last reading second; the line's position is its only
// index, so the order must match readHardwareCounterFromFile. A null array is written as zeros,
// which lets a caller start a fresh file without building arrays.
int updateHardwareCounterFile(int64_t jobId, long number, const char *host, const double *accumulated,
                              const unsigned long long *last) {
    static const char fname[] = "updateHardwareCounterFile";
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering ...", fname);
    if (!host) {
        if (dez()) tq_syslog(LOG_DEBUG, "%s: hostname is NULL", fname);
        return -1;
    }
    std::string path = jobFileName(jobId, number, host, "hwcounters");
    if (path.empty()) return -1;
    if (makeEnergyDir() < 0) {
        if (dez()) tq_syslog(LOG_DEBUG, "%s: Fail to create directory %s", fname, tvqEnergyDir);
        return -1;
    }
    FILE *fp = createJobFile(path);
    if (!fp) {
        if (dez()) tq_syslog(LOG_DEBUG, "%s: Fail to open %s\n", fname, path.c_str());
        return -1;
    }
    for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++) {
        double a = accumulated ? accumulated[i] : 0.0;
        unsigned long long l = last ? last[i] : 0;
        if (dez())
            tq_syslog(LOG_DEBUG3, "%s: line(%d): currHwCounter(%lf), lastHwCounter(%llu)", fname, i, a, l);
        int rc = fprintf(fp, "%lf %llu\n", a, l);
        if (rc < 0) {
            if (dez())
                tq_syslog(LOG_DEBUG, "%s: Fail to write hardware counter(%d) into %s, return:%d", fname, i,
                          path.c_str(), rc);
            // The stream is closed on this way out too; the lines written so far stay in the file.
            fclose(fp);
            return rc;
        }
    }
    if (fclose(fp) != 0) return -1;
    return 0;
}

// Fills both arrays line by line until the entries are full or a line does not parse. Entries
// beyond that point keep what the caller had in them and the return is still 0, so the arrays
// should be initialised before the call.
int readHardwareCounterFromFile(int64_t jobId, long number, const char *host, double *accumulated,
                                unsigned long long *last) {
    static const char fname[] = "readHardwareCounterFromFile";
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering ...\n", fname);
    if (!host || !accumulated || !last) {
        if (dez()) tq_syslog(LOG_DEBUG, "%s: host name or hardware counter array is NULL", fname);
        return -1;
    }
    std::string path = jobFileName(jobId, number, host, "hwcounters");
    if (path.empty()) return -1;
    FILE *fp = openJobFile(path);
    if (!fp) {
        if (dez()) tq_syslog(LOG_DEBUG, "%s: Fail to open %s", fname, path.c_str());
        return -1;
    }
    char line[512];
    int i = 0;
    // The index is tested before fgets, so nothing is read or stored beyond the last entry.
    while (i < NUM_HARDWARE_COUNTERS && fgets(line, sizeof line, fp)) {
        double a;
        unsigned long long l;
        int n = sscanf(line, "%lf %llu", &a, &l);
        // Both numbers are parsed into locals first, so a line with only one of them changes
        // neither array.
        if (n != 2) break;
        accumulated[i] = a;
        last[i] = l;
        if (dez())
            tq_syslog(LOG_DEBUG3, "%s: line(%d): totalHwCounter(%lf), &currHwCounter(%llu)", fname, i, a, l);
        i++;
    }
    if (i < NUM_HARDWARE_COUNTERS && dez())
        tq_syslog(LOG_DEBUG, "%s: Fail to read hardware counter [%d] from %s, return:%d", fname, i,
                  path.c_str(), i);
    fclose(fp);
    return 0;
}

int removeHardwareCounterFile(int64_t jobId, long number, const char *host) {
    static const char fname[] = "removeHardwareCounterFile";
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering ...\n", fname);
    if (!host) {
        if (dez()) tq_syslog(LOG_DEBUG, "%s: host name is NULL", fname);
        return -1;
    }
    std::string path = jobFileName(jobId, number, host, "hwcounters");
    if (path.empty()) return -1;
    // As with the energy file, a file that does not exist is no error.
    unlink(path.c_str());
    return 0;
}

// Starts from the job's own usage, adds what the host records report, averages the counters over
// the records that carried them and derives the ratios. Energy is a sum over hosts and is never
// averaged. A null records pointer is allowed and leaves just the job's own figures.
int calculateDEZJobRusage(const char *host, int numHosts, int numRecords, const struct hRusage *records,
                          const struct jRusage *usage, int runTime, double *energy, double *cpi,
                          double *instRate, double *memRate, double *flopsRate) {
    static const char fname[] = "calculateDEZJobRusage";
    if (trace()) tq_syslog(LOG_DEBUG, "%s: Entering..", fname);
    if (!host || !usage || !energy || !cpi || !instRate || !memRate || !flopsRate) {
        if (dez()) tq_syslog(LOG_DEBUG, "%s: %s", fname, "invalid parameter");
        return -1;
    }
    /* Only the host part is compared; a cluster may follow after '@'. */
    std::string jobHost(host);
    // Cut before the loop, because each record's host name is compared with this string.
    if (size_t at = jobHost.find('@'); at != std::string::npos) jobHost.resize(at);

    double total = 0.0;
    double sums[NUM_HARDWARE_COUNTERS] = {0};
    int counts[NUM_HARDWARE_COUNTERS] = {0};
    bool ownEnergy = false, own[NUM_HARDWARE_COUNTERS] = {false};
    // Without hosts the job's own figures are left out and both own flags stay false, so no record
    // is skipped.
    if (numHosts > 0) {
        if (usage->power > 0) {
            total = usage->power;
            ownEnergy = true;
        }
        for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++)
            if (usage->hwCounters[i] > 0) {
                sums[i] = usage->hwCounters[i];
                own[i] = true;
            }
    }
    static const struct {
        const char *key;
        int entry;
    } keys[] = {{"HOST_UNHALTED_CORE_CYCLES", HOST_UNHALTED_CORE_CYCLES},
                {"HOST_INSTRUCTIONS_RETIRED", HOST_INSTRUCTIONS_RETIRED},
                {"HOST_UNC_LLC_MISS_READ", HOST_UNC_LLC_MISS_READ},
                {"HOST_GFLOPS", HOST_GFLOPS}};
    for (int r = 0; records && r < numRecords; r++) {
        const struct hRusage &rec = records[r];
        bool jobsHost = rec.hostName && equalHost_(rec.hostName, jobHost.c_str());
        for (int p = 0; rec.pkvps.param && p < rec.pkvps.num_params; p++) {
            const char *key = rec.pkvps.param[p].key;
            const char *value = rec.pkvps.param[p].value;
            if (!key) continue;
            if (strcmp(key, "HOST_ENERGY_CONSUMPTION") == 0) {
                // The job's own power figure already stands for its host. With 500 from the job,
                // 480 from its own host and 300 from another, the total is 800. A record without a
                // host name never matches and is added.
                if (ownEnergy && jobsHost) continue;
                total += value ? my_strtopf(value) : 0.0f;
                continue;
            }
            for (const auto &k : keys) {
                if (strcmp(key, k.key) != 0) continue;
                /* The job's own memory traffic already covers its host. */
                if (!(k.entry == HOST_UNC_LLC_MISS_READ && own[k.entry] && jobsHost))
                    sums[k.entry] += value ? my_strtodf(value) : 0.0;
                // The record is counted even when its value was left out above, because the job's
                // own figure took its place in the sum. With 4e9 from the job, its host's record
                // skipped and 2e9 from another host, 6e9 is divided by 2, giving 3e9.
                counts[k.entry]++;
            }
        }
    }
    if (dez()) dumpHardwareCounters("sum_counters", sums);
    if (numHosts > 1) {
        // An entry that no record mentioned has count 0; it keeps the job's own value and is not
        // divided by zero.
        for (int i = 0; i < NUM_HARDWARE_COUNTERS; i++)
            if (counts[i] > 0) sums[i] /= counts[i];
        if (dez()) dumpHardwareCounters("avg_counters", sums);
    }
    *energy = total;
    *cpi = (sums[0] > 0 && sums[1] > 0) ? sums[0] / sums[1] : 0.0;
    // Gives billions per unit of runTime: 6e10 over 20 is 3.0. A sum or run time of zero or less
    // gives 0 instead of a division by zero or a negative rate.
    auto rate = [&](double s) { return (s > 0 && runTime > 0) ? s / runTime / 1e9 : 0.0; };
    *instRate = rate(sums[1]);
    *memRate = rate(sums[2]);
    *flopsRate = rate(sums[4]);
    return 0;
}
