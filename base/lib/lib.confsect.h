/* Section helpers of the configuration readers.
 *
 * A configuration file is a sequence of sections, each opened by a line
 * "Begin <name>" and closed by "End <name>" (the two words in any case).
 * A horizontal section holds "key = value" lines; a vertical one a header
 * line of keywords and then one row of values per line.  The helpers find
 * Begin lines, recognise End lines, skip and check sections, and fill
 * keyword tables (keymap); the readers of each file decide what the
 * sections mean.
 *
 * These read an open FILE with the logical-line reader (comments outside
 * double quotes cut); the batch library adds the same walk over its
 * conditional handles.  The line counter holds the file line number of the
 * line just read.  Faults are logged at error level and the reading goes
 * on.  Returned lines and values live in the storage of the line and value
 * readers until their next call. */
#ifndef TQ_LIB_CONFSECT_H
#define TQ_LIB_CONFSECT_H

#include <stdio.h>

#include "base/lib/lib.conf.h"

/* ---- Keyword tables ---- */

/* Row of the key (ignoring case), or -1 (also for a NULL table). */
int LiC_checkKeywords(struct keymap *keyList, const char *key);
/* Stores a copy of value under key, freeing the value held before; "-"
 * stores the empty string, NULL clears the value.  -1 when the table has
 * no such key; 0 otherwise (a failed copy leaves the value NULL). */
int putValue(struct keymap *keyList, const char *key, const char *value);
/* Frees and clears every value; the keys stay. */
void freekeyval(struct keymap *keyList);
/* Gives each word of a vertical section's header line its column (the
 * position of every other key is -1).  0 when a word is no key of the
 * table (or the table is empty), a key is named twice, or with exact set a
 * key is missing; 1 otherwise. */
int keyMatch(struct keymap *keyList, char *line, int exact);
/* The next value of a row: a word, or a group from a word beginning with
 * '(' up to the first word holding ')', joined with single blanks and
 * without the parentheses.  NULL at the end of the line and for a group
 * that is not closed (or has more after its ')'). */
char *getNextValue(char **line);
/* Maps a row onto the columns of the last keyMatch: the value of index i
 * goes to the key of position i.  0 when the values fill the columns
 * exactly; otherwise every value is freed and -1 returned.  Every value of
 * the table is freed first, so take what you keep before the next row. */
int mapValues(struct keymap *keyList, char *line);
/* As mapValues, but a group keeps the blanks between its words as they
 * stood, and the values held on entry are dropped without being freed
 * (their owner is the caller). */
int mapValuesNoStrip(struct keymap *keyList, char *line);

/* ---- Section lines, file flavour ---- */

/* The rest of the next line whose first word is "begin" (the section name
 * first); other lines are passed over.  NULL at the end of the file. */
char *getBeginLine(FILE *fp, int *lineNum);
/* As getBeginLine, reporting every line passed over (at warning level)
 * unless its first word begins with '#'. */
char *getBeginLineWarning(FILE *fp, int *lineNum, const char *fname);
/* Lines read without comment processing.  An "#include" line is returned
 * whole while no section has begun (*beginFlag not 1) and the file is not
 * itself included (*includeFlag not 1); otherwise it is reported, *errFlag
 * set to 1 and the line ignored.  Other lines are joined with their
 * continuation lines; a Begin line sets *beginFlag to 1 and its rest is
 * returned.  NULL at the end of the file. */
char *getBeginLineFilterInclude(FILE *fp, int *lineNum, int *beginFlag, const char *fname, int *includeFlag,
                                int *errFlag);
/* 1 when the line's first word is "end": the section ends whatever
 * follows, and a missing or different name is reported (and
 * TAV_CONF_WARNING set to "y").  0 otherwise. */
int isSectionEnd(char *line, const char *fname, int *lineNum, const char *sectionName);
/* Reads up to and including the next End line, reporting an end line
 * without the section's name, or the end of the file. */
void doSkipSection(FILE *fp, int *lineNum, const char *fname, const char *sectionName);
/* Scans the rest of the file for the first section that is not balanced.
 * 0 with a heap copy of its name in *sectionName (the open section, or the
 * name of an End line without a Begin); 1 when every section is closed
 * (and for NULL arguments). */
int checkSectionIntegrity(FILE *fp, int *lineNum, char **sectionName);
/* Reads a horizontal section from line, the first line after Begin (not
 * the End line), into the table.  Lines without '=', with an empty value or
 * with an unknown keyword are reported and ignored.  0 at the End line;
 * -1 at a premature end of the file, or, with exact set, when a key of the
 * table got no value (then every value is freed). */
int readHvalues(struct keymap *keyList, char *line, FILE *fp, const char *fname, int *lineNum, int exact,
                const char *sectionName);

/* ---- Administrators ---- */

/* A growing list; the caller allocates the three arrays with room for
 * more entries than nAdmins and keeps the capacity. */
struct admins {
    int nAdmins;
    int *adminIds;     /* -1 for a name the user database does not know */
    int *adminGIds;    /* the same rule */
    char **adminNames; /* heap copies */
};

/* 1 when name is one of the first count names (case-sensitive). */
int isInlist(char **names, const char *name, int count);
/* Adds one administrator (a name already there is reported and ignored);
 * the arrays grow to twice the capacity when they fill.  0, or -1 with
 * tqerrno 23 when they cannot grow, after freeing the whole list. */
int putInLists(const char *name, struct admins *admins, int *capacity, const char *listName);

/* 1 for a NULL text or a range low-high with 1024 <= low <= high <= 65535
 * in under 512 characters; 0 otherwise. */
int checkTAVUDPPortRangeParam(const char *text);

#ifdef __cplusplus
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"

namespace tqconf {

enum HLine { HL_NO_EQUAL, HL_NO_VALUE, HL_VALUE };
/* The keyword and value of a horizontal section line: the keyword is the
 * first word cut at an '=' in it; the value the text after the first '='
 * with leading blanks skipped (HL_NO_VALUE when nothing is left), and one
 * that starts with '(' loses it and ends before the last ')'. */
HLine horizontalLine(const char *line, std::string &key, std::string &value);

/* A word of a line, as the word reader splits it. */
struct Word {
    char text[4096];
    bool next(char **cursor) { return getNextWord_r(cursor, text, sizeof text) != nullptr; }
    bool is(const char *w) const { return strcasecmp(text, w) == 0; }
};

inline char *skipBlanks(char *p) {
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

/* A vertical-only section whose first line holds '=': reports it under
 * who (the section named shown in the message), skips the section and
 * answers true; false for any other line. */
bool horizontalRefused(const char *line, FILE *fp, int *lineNum, const char *who, const char *fname,
                       const char *shown, const char *sectionName);

/* The Begin-line and skip walks over any source of logical lines (a file
 * or a handle): src.next(lineNum) gives the next line or null. */

/* The rest of the next Begin line; skipped(first word, rest) hears of
 * every other line that holds a word. */
template <typename Src, typename Skip> char *beginLine(Src src, int *lineNum, Skip skipped) {
    char *line;
    while ((line = src.next(lineNum)) != nullptr) {
        char *cursor = line;
        Word w;
        if (!w.next(&cursor)) continue;
        if (w.is("begin")) return skipBlanks(cursor);
        skipped(w.text, cursor);
    }
    return nullptr;
}

/* Reads up to the next End line, reporting a wrong or missing name there,
 * or the end of the source under who. */
template <typename Src>
void skipSection(Src src, const char *who, int *lineNum, const char *fname, const char *sectionName) {
    const char *f = fname ? fname : "";
    const char *sec = sectionName ? sectionName : "";
    char *line;
    while ((line = src.next(lineNum)) != nullptr) {
        char *cursor = line;
        Word w;
        if (!w.next(&cursor) || !w.is("end")) continue;
        if (!w.next(&cursor))
            tq_syslog(LOG_ERR, "%s(%d): Section ended without section name, ignored", f, *lineNum);
        else if (!w.is(sec))
            tq_syslog(LOG_ERR, "%s(%d): Section %s ended with wrong section name: %s, ignored", f, *lineNum,
                      sec, w.text);
        return;
    }
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", who, f, *lineNum, sec);
}

} // namespace tqconf
#endif

#endif
