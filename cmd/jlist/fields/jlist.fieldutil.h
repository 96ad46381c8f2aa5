/* Small helpers the job field renderers share.  Records come from the
 * master: every text may be missing and every number may be odd, so each
 * helper takes null texts and out-of-range values without harm. */
#ifndef CMD_JLIST_FIELDUTIL_H
#define CMD_JLIST_FIELDUTIL_H

#include <stdint.h>
#include <time.h>

#include <string>

#include "cmd/jlist/flex/jlist.flex.h"

struct jobInfoEnt;

namespace jlfield {

/* The renderer contract: the text and its length, or the bytes the whole
 * text needs when it does not fit in size. */
int putText(const std::string &s, char *buf, int size);
int putText(const char *s, char *buf, int size);
/* An empty cell. */
int putEmpty(char *buf, int size);
/* The decimal text of v (std::to_string's). */
int putNumber(long long v, char *buf, int size);

bool pending(const struct jobInfoEnt *job);
/* EXIT or DONE, with or without the post-processing flags. */
bool finishedStatus(int status);
/* RUN, SSUSP or USUSP exactly. */
bool runningStatus(int status);

/* -hms, or TVQ_HMS_TIME_FORMAT. */
bool clockForm();
/* "%02ld:%02ld:%02ld" of a number of seconds. */
std::string clockText(long long seconds);
/* The clock form when it is on, else plain. */
std::string durationText(long long seconds, const std::string &plain);

/* t + seconds, held at the ends of time_t instead of overflowing (the
 * master's times and limits are not trusted to be sane). */
time_t addSeconds(time_t t, long long seconds);

/* A point in time in the short or the year form; "" for a time the C
 * library cannot break down. */
std::string timeText(time_t t);
/* timeText(t) under the renderer contract, without a string between. */
int putTimeText(time_t t, char *buf, int size);

/* The name without its cluster part when the grid broker asks for that. */
std::string shownHostName(const char *name);
/* shownHostName(name) under the renderer contract, without a string between. */
int putHostName(const char *name, char *buf, int size);

/* TVQ_SHORT_HOSTLIST asks for compressed host lists. */
bool shortHostList();

/* The value of a key of the job's signal key-value list, or null. */
const char *sigExtValue(const struct jobInfoEnt *job, const char *key);

/* unifiedUnit is a real unit (neither unchecked nor undefined). */
bool unitSet();
/* The display unit of the column of this renderer. */
int columnUnit(flexGetValue_t getValue);
/* Letter of a unit 0..7 ('\0' outside). */
char unitLetter(int unit);

} // namespace jlfield

/* The clock form of fractional seconds: a fraction of 0.1 or more counts
 * as a further whole second, carried into the minutes and hours. */
std::string convertTimeFormat_float(double seconds);

#endif
