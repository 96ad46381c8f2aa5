/* What the engine's two parsers and printers share inside the engine: the
 * keyword table, the parsed format, the checks and split of a format
 * string, and the value fetch with its buffer. */
#ifndef CMD_JLIST_FLEX_INT_H
#define CMD_JLIST_FLEX_INT_H

#include <string>
#include <vector>

#include "cmd/jlist/flex/jlist.flex.h"
#include "kernel/modules/util/lib.table.h"

/* The keyword table of init_flexibleoutput, or null before it. */
hTab *flexKeywordTable();
/* The format the engine's later calls (getUnsuptKeyword, the column units)
 * refer to. */
void flexSetParsed(struct colFmt *recs, int count);
/* The checks every format passes (length, initialisation, white space, the
 * delimiter specification) and its tokens; -1 after a message. */
int flexSplitFormat(const char *format, char *delimiter, std::vector<std::string> &tokens);
const char *flexCanonicalName(const struct column *row);
/* "who: call() failed." and the end of the process. */
[[noreturn]] void flexAllocFailed(const char *who, const char *call);
/* Runs a renderer into buf, enlarging it once when it asks for more.
 * Returns 0 with the text in buf (and its length in *length, when asked),
 * or -1 after the message of who. */
int flexFetchValue(const struct jobInfoEnt *job, const struct colFmt *fmt, std::vector<char> &buf,
                   const char *who, size_t *length = nullptr);
/* The same with a first buffer of the caller's (firstSize bytes): the text
 * is in first, or in buf when the renderer asked for more; null after the
 * message of who. */
const char *flexRenderValue(const struct jobInfoEnt *job, const struct colFmt *fmt, char *first,
                            int firstSize, std::vector<char> &buf, const char *who, size_t *length);
/* The value buffer of one record's columns, at its usual size. */
std::vector<char> &flexValueBuffer(const char *who);

#endif
