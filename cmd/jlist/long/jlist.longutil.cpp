/* Shared helpers of the long job report; see the header. */
#include "cmd/jlist/long/jlist.longutil.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.namelist.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobquery.h"

namespace jllong {

namespace {

const char *param(int row) {
    return tvqParams[row].paramValue;
}

/* Time-format numbers of i18n_ctime: weekday to year, weekday to seconds. */
const int kFormWithYear = 1, kFormNoYear = 3;

std::string ctimeForm(int form, time_t t) {
    char buf[80];
    const char *s = i18n_ctime_r(0, form, &t, buf, sizeof buf);
    return s ? s : "";
}

} // namespace

std::string stamp(time_t t) {
    return ctimeForm(tvqDisplayYear ? kFormWithYear : kFormNoYear, t);
}
std::string stampWithYear(time_t t) {
    return ctimeForm(kFormWithYear, t);
}
std::string stampNoYear(time_t t) {
    return ctimeForm(kFormNoYear, t);
}

void put(const std::string &piece) {
    prtLine(piece.c_str());
}

bool taskWording() {
    const char *v = param(TVQP_TVQ_ENABLE_HPC_ALLOCATION);
    return v && strcasecmp(v, "Y") == 0;
}
bool shortHostList() {
    const char *v = param(TVQP_TVQ_SHORT_HOSTLIST);
    return v && strcmp(v, "1") == 0;
}
bool hvNamesHidden() {
    const char *v = param(TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME);
    return v && strcasecmp(v, "y") == 0;
}
bool limitUnitSet() {
    return unifiedUnit != UNIT_UNCHECKED && unifiedUnit != UNIT_UNDEFINED;
}

bool compress(char **names, int count, Runs *runs) {
    runs->clear();
    if (!names || count <= 0) return true;
    struct nameList *list = tvq_compressStrList(names, count);
    if (!list) return false;
    for (int i = 0; i < list->count; i++)
        runs->emplace_back(list->names[i] ? list->names[i] : "", list->repeats[i]);
    return true;
}

Runs compressOrExit(char **names, int count) {
    Runs runs;
    if (!compress(names, count, &runs)) exit(99);
    return runs;
}

std::string hostPieces(char **names, int count, bool compressed) {
    std::string s;
    if (compressed) {
        for (const auto &r : compressOrExit(names, count))
            s += tvqFormat(" <%d*%s>", r.second, r.first.c_str());
        return s;
    }
    for (int i = 0; names && i < count; i++)
        s += tvqFormat(" <%s>", names[i] ? names[i] : "");
    return s;
}

const char *extValue(const struct jobInfoEnt *job, int key) {
    return get_pairFromSubmit_ext(job->submit.submitExt, key);
}

/* The record carries the hosts of a resized allocation in its first extra
 * host list with the resize time beside it, the hosts of the slots of that
 * allocation in its slot list, and the hosts of reserved or allocated
 * slots in its allocated-host list. */
HostList resizedRunHosts(const struct jobInfoEnt *job) {
    return {job->auxHosts1, job->auxHosts1 ? job->numAuxHosts1 : 0};
}
HostList resizedSlotHosts(const struct jobInfoEnt *job) {
    return {job->allocSlots, job->allocSlots ? job->numAllocSlots : 0};
}
time_t resizeTime(const struct jobInfoEnt *job) {
    return job->auxTime5;
}
HostList reservedHosts(const struct jobInfoEnt *job) {
    return {job->allocHosts, job->allocHosts ? job->numAllocHosts : 0};
}
int64_t truncated(double value) {
    if (value != value) return 0;
    if (value >= 9.2233720368547758e18) return INT64_MAX;
    if (value <= -9.2233720368547758e18) return INT64_MIN;
    return (int64_t)value;
}

bool resized(const struct jobInfoEnt *job) {
    return resizedRunHosts(job).count > 0 && resizeTime(job) > 0;
}

} // namespace jllong
