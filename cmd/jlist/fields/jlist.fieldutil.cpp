/* Helpers the job field renderers share (see jlist.fieldutil.h). */
#include "cmd/jlist/fields/jlist.fieldutil.h"

#include <limits.h>
#include <string.h>

#include <charconv>
#include <string_view>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.h"

namespace jlfield {

namespace {

int putBytes(const char *s, size_t n, char *buf, int size) {
    if (!buf || size < 1 || n + 1 > (size_t)size) return (int)n + 1;
    memcpy(buf, s, n);
    buf[n] = '\0';
    return (int)n;
}

} // namespace

int putText(const std::string &s, char *buf, int size) {
    return putBytes(s.c_str(), s.size(), buf, size);
}
int putText(const char *s, char *buf, int size) {
    if (!s) s = "";
    return putBytes(s, strlen(s), buf, size);
}
int putEmpty(char *buf, int size) {
    return putBytes("", 0, buf, size);
}
int putNumber(long long v, char *buf, int size) {
    char text[24];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    return putBytes(text, (size_t)(r.ptr - text), buf, size);
}

bool pending(const struct jobInfoEnt *job) {
    return (job->status & (JOB_STAT_PEND | JOB_STAT_PSUSP)) != 0;
}
bool finishedStatus(int s) {
    return s == 32 || s == 64 || s == 160 || s == 192 || s == 288 || s == 320;
}
bool runningStatus(int s) {
    return s == JOB_STAT_RUN || s == JOB_STAT_SSUSP || s == JOB_STAT_USUSP;
}

bool clockForm() {
    return jlRun.timeFormatChange != 0;
}
std::string clockText(long long d) {
    return tvqFormat("%02lld:%02lld:%02lld", d / 3600, d / 60 % 60, d % 60);
}
std::string durationText(long long seconds, const std::string &plain) {
    return clockForm() ? clockText(seconds) : plain;
}

time_t addSeconds(time_t t, long long seconds) {
    time_t out;
    if (__builtin_add_overflow(t, seconds, &out)) return seconds > 0 ? (time_t)INT64_MAX : (time_t)INT64_MIN;
    return out;
}

namespace {

/* A time as the columns show it (the year too where asked), in buf. */
constexpr size_t kTimeTextRoom = 80;
const char *timeTextIn(time_t t, char *buf) {
    const char *s = i18n_ctime_r(0, tvqDisplayYear ? 2 : 4, &t, buf, kTimeTextRoom);
    return s ? s : "";
}

/* A host name as the columns show it: without its cluster part where the
 * cluster names are not shown. */
std::string_view shownHostView(const char *name) {
    std::string_view h = name ? name : "";
    return !bShowClusterName && isServGridBroker ? h.substr(0, h.find('@')) : h;
}

} // namespace

std::string timeText(time_t t) {
    char buf[kTimeTextRoom];
    return timeTextIn(t, buf);
}
int putTimeText(time_t t, char *buf, int size) {
    /* made where it goes where the room is that of its own buffer */
    if (buf != nullptr && size >= (int)kTimeTextRoom && timeTextIn(t, buf) == buf) return (int)strlen(buf);
    char text[kTimeTextRoom];
    return putText(timeTextIn(t, text), buf, size);
}

std::string shownHostName(const char *name) {
    return std::string(shownHostView(name));
}

int putHostName(const char *name, char *buf, int size) {
    std::string_view h = shownHostView(name);
    return putBytes(h.data(), h.size(), buf, size);
}

bool shortHostList() {
    const char *v = tvqParams[TVQP_TVQ_SHORT_HOSTLIST].paramValue;
    return v && strcmp(v, "1") == 0;
}

const char *sigExtValue(const struct jobInfoEnt *job, const char *key) {
    const struct keyVal *kv = job->ext.sigExt.kvs;
    for (int i = 0; kv && i < job->ext.sigExt.numkvs; i++) {
        if (kv[i].key && strcmp(kv[i].key, key) == 0) return kv[i].val;
    }
    return nullptr;
}

bool unitSet() {
    return unifiedUnit != UNIT_UNCHECKED && unifiedUnit != UNIT_UNDEFINED;
}
int columnUnit(flexGetValue_t getValue) {
    return getColumnUnitExt(getValue, tvqParams[TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY].paramValue);
}
char unitLetter(int unit) {
    if (unit < 0 || unit > UNIT_ZB) return '\0';
    return TAV_UNIT_C[unit];
}

} // namespace jlfield

std::string convertTimeFormat_float(double seconds) {
    if (!(seconds < 9.2e18)) return jlfield::clockText(LLONG_MAX);
    if (!(seconds > 0)) return jlfield::clockText(0);
    long long whole = (long long)seconds;
    if (seconds - (double)whole >= 0.1) whole++;
    return jlfield::clockText(whole);
}
