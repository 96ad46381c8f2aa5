/* Renderers of the job field table for memory and swap use and for the
 * size limits.  The record holds sizes in the configured unit of limits,
 * or in kilobytes when none is configured; a column shows them in its own
 * unit, or scaled to a readable one. */
#include <stdint.h>
#include <string.h>

#include <string>

#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/fields/jlist.fieldutil.h"

using jlfield::putEmpty;
using jlfield::putText;
using jlfield::unitLetter;
using jlfield::unitSet;

namespace {

// Positions in both submit.rLimits and submit.rLimits64; they follow the layout of the job record
// and cannot be renumbered here.
const int LIMIT_FILE = 1, LIMIT_STACK = 3, LIMIT_CORE = 4, LIMIT_MEM = 5, LIMIT_SWAP = 8;

int storedUnit() {
    return unitSet() ? (int)unifiedUnit : (int)UNIT_KB;
}
// Relies on the unit constants from UNIT_KB to UNIT_ZB being consecutive; any other value sends
// the caller on to its scaled output.
bool namedUnit(int u) {
    return u >= UNIT_KB && u <= UNIT_ZB;
}

/* A use figure (memory or swap) in the column's unit. */
std::string usageText(int64_t amount, int U, bool rounded) {
    // A unit named by the column wins over the configured one and is printed without the bytes
    // suffix.
    if (namedUnit(U))
        return tvqFormat("%g %c", (double)convertLongInt2FloatByUnit(amount, storedUnit(), U), unitLetter(U));
    const char *suffix = U == FLEX_UNIT_SHORT ? "" : "bytes";
    if (unitSet()) {
        float f = 0;
        // The scaling may move to another unit, so the letter printed is taken from this variable
        // and not from unifiedUnit.
        int reached = unifiedUnit;
        adjScaledLongInt2Float(amount, unifiedUnit, &f, &reached);
        return tvqFormat("%g %c%s", (double)f, unitLetter(reached), suffix);
    }
    // The bound is inclusive: 1024 prints as 1024 K, and 1025 as 1 M.
    if (amount <= 1024) return tvqFormat("%lld K%s", (long long)amount, suffix);
    long long mb = amount / 1024;
    // Rounds half up: 1536 becomes 2 M when rounded and stays 1 M otherwise.
    if (rounded && amount % 1024 >= 512) mb++;
    return tvqFormat("%lld M%s", mb, suffix);
}

// The renderer's own address is the only key by which its column's unit is found, so each caller
// must pass itself.
int putUsage(flexGetValue_t self, int64_t amount, bool rounded, char *buf, int size) {
    return putText(usageText(amount, jlfield::columnUnit(self), rounded), buf, size);
}

/* max_mem and avg_mem: live jobs, and finished ones that used the CPU. */
bool showsPeak(const struct jobInfoEnt *j, int64_t amount) {
    if (amount < 1) return false;
    if (j->status & (JOB_STAT_RUN | JOB_STAT_SSUSP | JOB_STAT_USUSP)) return true;
    return (j->status & (JOB_STAT_EXIT | JOB_STAT_DONE | 0x80)) && j->cpuFactor > 0.0001f;
}

// Matters only when a unit of limits is configured and the column names none.
enum LimitForm { SCALE_INT, SCALE_FLOAT };

/* One size limit: the 32-bit value when it reaches the threshold, else the
 * 64-bit one, in the column's unit or scaled. */
int putLimit(flexGetValue_t self, const struct jobInfoEnt *j, int which, int threshold, LimitForm form,
             const char *mark, char *buf, int size) {
    int v32 = j->submit.rLimits[which];
    int64_t v64 = j->submit.rLimits64[which];
    // The 32-bit value wins whenever it reaches the threshold, even if the 64-bit one is larger.
    // With threshold 0, a pair of -1 and 5000 gives 5000, but 0 and 5000 gives 0.
    bool use32 = v32 >= threshold;
    bool use64 = !use32 && v64 >= threshold;
    int64_t v = use32 ? v32 : use64 ? v64 : 0;
    int U = jlfield::columnUnit(self);
    // Comes before the test for an unset limit, so with a named unit an unset limit is converted
    // from 0 and does not give an empty cell.
    if (namedUnit(U))
        return putText(
            tvqFormat("%g %c%s", (double)convertLongInt2FloatByUnit(v, storedUnit(), U), unitLetter(U), mark),
            buf, size);
    if (!use32 && !use64) return putEmpty(buf, size);
    if (unitSet()) {
        int reached = unifiedUnit;
        if (form == SCALE_FLOAT) {
            float f = 0;
            if (use32)
                adjScaledInt2Float(v32, unifiedUnit, &f, &reached);
            else
                adjScaledLongInt2Float(v64, unifiedUnit, &f, &reached);
            return putText(tvqFormat("%g %c%s", (double)f, unitLetter(reached), mark), buf, size);
        }
        // Each width has its own scaling routine and output type, so the 64-bit value is never
        // narrowed to an int.
        if (use32) {
            int out = 0;
            adjScaledIntValue(v32, unifiedUnit, &out, &reached);
            return putText(tvqFormat("%d %c%s", out, unitLetter(reached), mark), buf, size);
        }
        int64_t out = 0;
        adjScaledLongIntValue(v64, unifiedUnit, &out, &reached);
        return putText(tvqFormat("%lld %c%s", (long long)out, unitLetter(reached), mark), buf, size);
    }
    // Without a configured unit the record holds kilobytes, so the number is printed unscaled,
    // however large.
    return putText(tvqFormat("%lld K%s", (long long)v, mark), buf, size);
}

} // namespace

int getValue_mem(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !jlfield::runningStatus(j->status) || j->runUsage.mem < 0) return putEmpty(b, n);
    return putUsage(getValue_mem, j->runUsage.mem, false, b, n);
}
int getValue_swap(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !jlfield::runningStatus(j->status) || j->runUsage.swap < 0) return putEmpty(b, n);
    return putUsage(getValue_swap, j->runUsage.swap, false, b, n);
}
// The null test must come first, since showsPeak reads the job without checking it.
int getValue_memMax(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !showsPeak(j, j->maxMem)) return putEmpty(b, n);
    return putUsage(getValue_memMax, j->maxMem, true, b, n);
}
int getValue_memAvg(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !showsPeak(j, j->avgMem)) return putEmpty(b, n);
    return putUsage(getValue_memAvg, j->avgMem, true, b, n);
}

int getValue_memlimit(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    const char *hard = jlfield::sigExtValue(j, "HARD_RLIMITS_RSS");
    // Both a missing entry and any value other than Y give an empty mark.
    const char *mark = hard && strcmp(hard, "Y") == 0 ? "!" : "";
    return putLimit(getValue_memlimit, j, LIMIT_MEM, 0, SCALE_INT, mark, b, n);
}
int getValue_swaplimit(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putLimit(getValue_swaplimit, j, LIMIT_SWAP, 1, SCALE_FLOAT, "", b, n) : putEmpty(b, n);
}
int getValue_corelimit(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putLimit(getValue_corelimit, j, LIMIT_CORE, 0, SCALE_INT, "", b, n) : putEmpty(b, n);
}
int getValue_stacklimit(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putLimit(getValue_stacklimit, j, LIMIT_STACK, 1, SCALE_INT, "", b, n) : putEmpty(b, n);
}
int getValue_filelimit(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    // The 32-bit value is preferred here too; the 64-bit one is read only when it is below 1.
    if (j->submit.rLimits[LIMIT_FILE] >= 1)
        return putText(tvqFormat("%d K", j->submit.rLimits[LIMIT_FILE]), b, n);
    if (j->submit.rLimits64[LIMIT_FILE] > 0)
        return putText(tvqFormat("%lld K", (long long)j->submit.rLimits64[LIMIT_FILE]), b, n);
    return putEmpty(b, n);
}
