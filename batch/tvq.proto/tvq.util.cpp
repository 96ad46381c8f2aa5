/* Library flags, job ID forms, limit checks and number forms. */
#include "batch/tvq.proto/tvq.util.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"

// Keeps a few process-wide flags and converts or checks the plain values used around jobs: times,
// job IDs, resource limits, percentages, paths, name patterns and amounts with units. The flags
// are bare ints that start at 0; setters store what they are given and getters return it, with no
// check or locking. The limit functions share one list of size slots, and the checks belong before
// a conversion to the smaller unit, since they refuse values that the shift by 10 bits could not
// hold. Most other functions depend only on their arguments.
static int gridBrokerFlag = 0;
static int gridBrokerExecutionFlag = 0;
static int bConfigInfoFlag = 0;
static int bUsgCfgInfoFlag = 0;
static int bDispGlobalLimitFlag = 0;

void setGridBrokerFlag4Lib(int flag) {
    gridBrokerFlag = flag;
}
int getGridBrokerFlag4Lib(void) {
    return gridBrokerFlag;
}
void setGridBrokerExecutionFlag4Lib(int flag) {
    gridBrokerExecutionFlag = flag;
}
int getGridBrokerExecutionFlag4Lib(void) {
    return gridBrokerExecutionFlag;
}
void setbConfigInfoFlag4Lib(int flag) {
    bConfigInfoFlag = flag;
}
int getbConfigInfoFlag4Lib(void) {
    return bConfigInfoFlag;
}
void setbUsgCfgInfoFlag4Lib(int flag) {
    bUsgCfgInfoFlag = flag;
}
int getbUsgCfgInfoFlag4Lib(void) {
    return bUsgCfgInfoFlag;
}
void setbDispGlobalLimitFlag4Lib(int flag) {
    bDispGlobalLimitFlag = flag;
}
int getbDispGlobalLimitFlag4Lib(void) {
    return bDispGlobalLimitFlag;
}

int convertMins2SecsTime(int minutes) {
    if (minutes < 0) return 0;
    /* 35791395 minutes is the first whose seconds pass INT_MAX. */
    if (minutes < 35791395) return minutes * 60;
    // Held at INT_MAX instead of overflowing. The largest exact result is 35791394 * 60 =
    // 2147483640.
    return INT_MAX;
}

void jobId64To32(int64_t jobId64, int *jobId, int *arrayIdx) {
    // The low 32 bits are the job number and the next 31 the array index: 12884901895 is 3 * 2^32
    // + 7, so job 7 with index 3. The "no job" ID needs its own case, or its set bits would read
    // as a huge index. Either output may be null.
    uint64_t u = (uint64_t)jobId64;
    if (jobId) *jobId = (int)(uint32_t)(u & 0xFFFFFFFFu);
    if (arrayIdx) *arrayIdx = jobId64 == TVQ_JOBID_NONE ? 0 : (int)((u >> 32) & 0x7FFFFFFFu);
}

void jobId32To64(int64_t *jobId64, int jobId, int arrayIdx) {
    if (!jobId64) return;
    /* Only -1 ("no job") spreads over the whole word.  Any other job number
     * is the unsigned low word: sign-extending it would turn job 2^31 and
     * above into a negative ID, which every caller reads as a failure. */
    if (jobId == -1) {
        *jobId64 = TVQ_JOBID_NONE;
        // The array index is dropped for "no job", so it comes back as 0 from jobId64To32.
        return;
    }
    /* Bit 63 is no part of the index (as on the way in): an index with its
     * top bit set from a peer cannot make the ID negative either. */
    uint64_t idx = (uint64_t)((uint32_t)arrayIdx & 0x7FFFFFFFu) << 32;
    *jobId64 = (int64_t)(idx | (uint64_t)(uint32_t)jobId);
}

/* The size limits, the only slots that carry an amount of storage. */
static const int sizeLimitSlots[] = {TVQ_RLIMIT_FSIZE, TVQ_RLIMIT_DATA, TVQ_RLIMIT_STACK,
                                     TVQ_RLIMIT_CORE,  TVQ_RLIMIT_RSS,  TVQ_RLIMIT_SWAP};

void convertRLimit(int *rLimits, int toSmaller) {
    if (!rLimits) return;
    for (int slot : sizeLimitSlots) {
        int v = rLimits[slot];
        // Zero and negative slots are no amounts and stay as they are in both directions.
        if (v <= 0) continue;
        // Going down, the remainder is lost: 1536 becomes 1. Going up, the shift is done unsigned,
        // because shifting a signed value out of range is not defined; limitIsOk_ tells beforehand
        // whether the result fits.
        rLimits[slot] = toSmaller ? v >> 10 : (int)((uint32_t)v << 10);
    }
}

void convertRLimit64(int64_t *rLimits, int toSmaller) {
    if (!rLimits) return;
    for (int slot : sizeLimitSlots) {
        int64_t v = rLimits[slot];
        if (v <= 0) continue;
        rLimits[slot] = toSmaller ? v >> 10 : (int64_t)((uint64_t)v << 10);
    }
}

int limitIsOk_(const int *rLimits) {
    if (!rLimits) return 1;
    // 2^21 shifted up by 10 bits is 2^31, one more than an int holds, so 2^21 - 1 is the largest
    // value accepted.
    for (int slot : sizeLimitSlots)
        if (rLimits[slot] > 0 && rLimits[slot] >= (1 << 21)) return 0;
    return 1;
}

int limitIsOk64_(const int64_t *rLimits) {
    if (!rLimits) return 1;
    // The same bound for 64 bits: 2^53 shifted by 10 would be 2^63, just past the int64_t range.
    for (int slot : sizeLimitSlots)
        if (rLimits[slot] > 0 && rLimits[slot] >= ((int64_t)1 << 53)) return 0;
    return 1;
}

int ext_atoi(const char *s) {
    // strtol alone returns 0 for a text without digits, so the check comes first to keep "0" apart
    // from bad input.
    if (!isint_(s)) return TVQ_EXT_ATOI_BAD;
    return (int)strtol(s, nullptr, 10);
}

int my_atop(const char *s, int upper, int lower) {
    /* A percentage is short: a longer text cannot be one. */
    if (!s || strlen(s) > 7) return INT_MAX;
    std::string copy(s);
    const char *pct = zfc_strchr(copy.c_str(), '%');
    // The sign must be present and be the last character: "50%" goes on as "50", while "50" and
    // "5%0" give INT_MAX.
    if (!pct || pct[1] != '\0') return INT_MAX;
    copy.resize(copy.size() - 1);
    return my_atoi(copy.c_str(), upper, lower);
}

int my_isfloateq(float a, float b) {
    // The difference is taken in double so that float rounding does not blur the tolerance, whose
    // ends are excluded. With a NaN both comparisons are false and the result is 0.
    double d = (double)a - (double)b;
    return d > -0.0001 && d < 0.0001;
}

int parsePendTimeLimit(const char *s) {
    if (!s) return 0;
    std::string text(s);
    std::string hours, minutes;
    const char *colon = zfc_strchr(text.c_str(), ':');
    // "1:30" gives 90 minutes, the same as plain "90". Minutes after the colon are not held below
    // 60, so "1:75" gives 135.
    if (colon) {
        hours.assign(text.c_str(), colon);
        minutes.assign(colon + 1);
    } else {
        minutes = text;
    }
    int64_t value;
    if (colon) {
        if (!isint_(hours.c_str()) || atoi(hours.c_str()) < 0) return -1;
        if (!isint_(minutes.c_str()) || atoi(minutes.c_str()) < 0) return -1;
        // Computed in 64 bits, since an int number of hours times 60 can pass INT_MAX.
        value = (int64_t)atoi(hours.c_str()) * 60 + atoi(minutes.c_str());
    } else {
        if (!isint_(minutes.c_str()) || atoi(minutes.c_str()) < 0) return -1;
        value = atoi(minutes.c_str());
    }
    // The negative results tell the errors apart: -1 malformed or negative, -2 less than a minute,
    // -3 too long. The last bound keeps the seconds within an int, so 35791394 is the largest
    // limit accepted.
    if (value < 1) return -2;
    if ((double)value * 60.0 >= (double)INT_MAX) return -3;
    return (int)value;
}

int checkJgrpOption(const char *path) {
    if (!path || path[0] != '/') return 0;
    size_t len = strlen(path);
    // The root "/" alone is allowed; the length test keeps it from being refused for its trailing
    // slash. "/a/b" passes, "/a/" does not.
    if (len > 1 && path[len - 1] == '/') return 0;
    if (strstr(path, "//")) return 0;
    if (zfc_strchr(path, ' ') || zfc_strchr(path, '\t')) return 0;
    return 1;
}

int supportJobNamePattern(const char *name) {
    if (!name) return 0;
    for (const char *p = zfc_strchr(name, '*'); p; p = zfc_strchr(p + 1, '*')) {
        char next = p[1];
        if (next != '\0' && next != '/' && next != '*') return -1;
    }
    return 0;
}

char *convertFrequency(const char *khz) {
    static const char *const units[] = {"KHz", "MHz", "GHz", "THz"};
    if (!khz) return strdup("0.00 GHz");
    double value = my_strtopf(khz);
    if (value == 0) return strdup("");
    int unit = 0;
    // "2400000" is divided twice and gives "2.40 GHz". The limit of 3 keeps unit inside the table,
    // so larger values stay in THz.
    while (value > 999 && unit < 3) {
        value /= 1000;
        unit++;
    }
    char buf[64];
    snprintf(buf, sizeof buf, "%.2f %s", value, units[unit]);
    return strdup(buf);
}

char converMem(int amountKb, float *value, char *unitLetter) {
    float v = 0;
    char letter = '\0';
    // With either of these settings the amount stays in KB and no scaling is done.
    if (unifiedUnit == 0 || unifiedUnit == -1) {
        v = (float)amountKb;
        letter = 'K';
    } else {
        int unit = unifiedUnit;
        adjScaledLongInt2Float(amountKb, unifiedUnit, &v, &unit);
        // The unit passed by address may have changed in the call, so it is checked before it
        // indexes the letters. Outside 0 to 7 the letter stays '\0'.
        if (unit >= 0 && unit <= 7) letter = TAV_UNIT_C[unit];
    }
    if (value) *value = v;
    if (unitLetter) *unitLetter = letter;
    return letter;
}

char *getDateFormatString(time_t t, int format) {
    // One buffer serves all calls, so a result must be copied before the next call. Longer texts
    // are cut to 80 characters.
    static char buf[81];
    const char *text = i18n_ctime(0, format, &t);
    snprintf(buf, sizeof buf, "%s", text ? text : "");
    return buf;
}

void addBatchBuiltInResource(struct tqInfo *info) {
    static const struct resItem builtIn[] = {
        {"slots", "Unused slots of host(batch built-in resource)", 1, 1, 7, 0},
        {"maxslots", "Maximum slots of host(batch built-in resource)", 1, 1, 0x105, 0},
    };
    const int n = (int)(sizeof builtIn / sizeof builtIn[0]);
    if (info == nullptr || info->nRes < 0) return;
    // The result goes into grown first: when realloc fails the old table is still valid and still
    // belongs to info. resTable must be null or come from malloc or its relatives.
    struct resItem *grown =
        (struct resItem *)realloc(info->resTable, sizeof(struct resItem) * ((size_t)info->nRes + n));
    if (grown == nullptr) {
        tq_syslog(LOG_ERR, "%s: realloc() failed. nRes=%d\n", "addBatchBuiltInResource", info->nRes);
        return;
    }
    info->resTable = grown;
    // nRes grows with each stored entry and ends two higher. Entries already present are not
    // looked for, so a second call on the same info adds both again.
    for (int i = 0; i < n; i++)
        info->resTable[info->nRes++] = builtIn[i];
}
