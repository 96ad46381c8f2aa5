/* JSON and YAML job descriptions: `jsend -json file` and `jsend -yaml file`
 * do not fill a record from the file.  The file's keys become option words
 * of an ordinary argument vector (program name, the command line's
 * options, the file's options, the directives of a redirected job script,
 * the command words), which then goes through the one option parser like
 * any command line.  Options typed on the command line win over the same
 * option in the file, and the file wins over job-script directives.
 *
 * File keys are option names (the option word without its dash) or long
 * aliases from one table, grouped under category objects ("io",
 * "resource", ...); a key that has categories must stand inside one of
 * them, one that has none must stand outside any.  The key "command" (or
 * "cmd") gives the job's command when the command line has none. */
#ifndef JSEND_DESC_H
#define JSEND_DESC_H

#include <stddef.h>

/* Kinds of description file. */
#define JS_DESC_JSON 1
#define JS_DESC_YAML 2

/* Most words a rebuilt vector may hold. */
#define JS_DESC_MAX_WORDS 128

/* Turns the description text (len bytes read from path) into the new
 * argument vector.  *argc and *argv are the command line as typed on entry and
 * the rebuilt vector on success (storage owned by this unit, valid until
 * the next call).  0, or the exit status after a message on the standard
 * error:
 *   103 wrong format, 105 no memory, 106 unknown option name, 107 more
 *   than JS_DESC_MAX_WORDS words, 110 the redirected job script could not
 *   be read, 111 key in the wrong category, 112 categories nested too
 *   deep, 113 unknown category, 114 a category around a key that takes
 *   none, 115 a key that needs a category outside any. */
int assembleDescriptionVector(int kind, const char *path, const char *text, size_t len, int *argc,
                              char ***argv);

#endif
