/* Helpers the event file set and the per-job search share. */
#ifndef TVQ_EVFILES_INT_H
#define TVQ_EVFILES_INT_H

#include <stdio.h>

#include <string>

namespace tvqlog {

/* tvq.events in dir for 0, else tvq.events.<num>. */
std::string eventFilePath(const std::string &dir, int num);
/* The directory of a path that names one of the event files. */
std::string eventFileDir(const char *path);
/* Puts tvq.events at the byte where its records start (its first line
 * says which) and sets *lineNum to match; a file without that line starts
 * at the top after logging oldText (with fn and path) at level. */
void seekToOffset(FILE *fp, const char *path, int *lineNum, int level, const char *fn, const char *oldText);

} // namespace tvqlog

#endif
