/* Helpers the paragraphs of the long job report share: time stamps, the
 * settings that change its wording, compressed host lists, and the record
 * members that carry the host lists of reservations and resized jobs. */
#ifndef CMD_JLIST_LONGUTIL_H
#define CMD_JLIST_LONGUTIL_H

#include <stdint.h>
#include <time.h>

#include <string>
#include <utility>
#include <vector>

struct jobInfoEnt;

namespace jllong {

/* Time stamp of an event line: with the year when TVQ_DISPLAY_YEAR is on. */
std::string stamp(time_t t);
/* Always with the year, resp. always without it. */
std::string stampWithYear(time_t t);
std::string stampNoYear(time_t t);

/* One piece of the report through prtLine. */
void put(const std::string &piece);

/* TVQ_ENABLE_HPC_ALLOCATION "Y": task wording instead of slot wording. */
bool taskWording();
/* TVQ_SHORT_HOSTLIST "1". */
bool shortHostList();
/* TVQ_ZQ_JLIST_DISABLE_HV_NAME "y". */
bool hvNamesHidden();
/* A limit unit is configured. */
bool limitUnitSet();

/* Distinct names in order of first appearance with their counts. */
typedef std::vector<std::pair<std::string, int>> Runs;
/* The runs of a host list; false when the list cannot be compressed. */
bool compress(char **names, int count, Runs *runs);
/* The same, ending the process with status 99 on failure. */
Runs compressOrExit(char **names, int count);

/* " <%d*%s>" per run when compressed, else " <%s>" per name. */
std::string hostPieces(char **names, int count, bool compressed);

/* The value of a submission extension key of the job, or null. */
const char *extValue(const struct jobInfoEnt *job, int key);

/* The host lists of a job whose allocation was resized (the hosts it runs
 * on now and the hosts of its slots, with the time of the resize), and the
 * hosts its slots were reserved or allocated on. */
struct HostList {
    char **names;
    int count;
};
HostList resizedRunHosts(const struct jobInfoEnt *job);
HostList resizedSlotHosts(const struct jobInfoEnt *job);
time_t resizeTime(const struct jobInfoEnt *job);
HostList reservedHosts(const struct jobInfoEnt *job);
/* The job runs on a resized allocation (running hosts and a resize time). */
bool resized(const struct jobInfoEnt *job);

/* A figure of the master truncated to a whole number, held at the ends of
 * the range (and 0 for no number) instead of overflowing. */
int64_t truncated(double value);

/* A text that is set and not empty. */
inline bool set(const char *s) {
    return s && *s;
}

} // namespace jllong

#endif
