/* Helpers the event file set and the per-job search share. */
#ifndef TVQ_EVFILES_INT_H
#define TVQ_EVFILES_INT_H

#include <stdio.h>

#include <algorithm>
#include <span>
#include <string>

struct logRec;

namespace tvqlog {

/* tvq.events in dir for 0, else tvq.events.<num>. */
std::string eventFilePath(const std::string &dir, int num);
/* The directory of a path that names one of the event files. */
std::string eventFileDir(const char *path);
/* Puts tvq.events at the byte where its records start (its first line
 * says which) and sets *lineNum to match; a file without that line starts
 * at the top after logging oldText (with fn and path) at level. */
void seekToOffset(FILE *fp, const char *path, int *lineNum, int level, const char *fn, const char *oldText);

/* Where an event body keeps its job ID: in its first or second number,
 * at the start of its first quoted text, or in the first of two numbers
 * that must both be there. */
enum class JobIdField { none, first, second, quoted, firstOfTwo };

/* The field of type in the given lists of types. */
inline JobIdField jobIdFieldOf(int type, std::span<const int> first, std::span<const int> second,
                               std::span<const int> quoted, std::span<const int> firstOfTwo) {
    auto in = [type](std::span<const int> l) { return std::find(l.begin(), l.end(), type) != l.end(); };
    if (in(first)) return JobIdField::first;
    if (in(second)) return JobIdField::second;
    if (in(quoted)) return JobIdField::quoted;
    if (in(firstOfTwo)) return JobIdField::firstOfTwo;
    return JobIdField::none;
}

/* 1 with *id the job ID of body, 0 for JobIdField::none, -1 when the
 * fields do not scan. */
int scanJobId(const char *body, JobIdField field, int *id);

/* The header and body of a line that the plain file reader took from a
 * file, into rec (zero-filled by the caller), with that reader's checks
 * and debug lines under the name fn.  rec, or null with tvqerrno set. */
struct logRec *parsePlainFileLine(const char *fn, const char *line, struct logRec *rec);

/* Forgets the change time the per-job search kept of the last file it
 * opened, so that a new walk does not compare its files with another
 * walk's. */
void forgetLastSearchedFile();

} // namespace tvqlog

#endif
