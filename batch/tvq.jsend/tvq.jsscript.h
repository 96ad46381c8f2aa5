/* Job scripts, pack-file lines and command words of the submission command,
 * and the process-wide state that the option parser, the request filler
 * and the submission driver share while one record (or one pack line) is
 * filled.
 *
 *  - parseScript reads a job script (terminal, redirected standard input or
 *    a script file), collects the options of its "#JSEND" lines in the
 *    directive vector and keeps the whole script wrapped in a shell text
 *    that recreates and runs it on the execution host;
 *  - parseLine splits one line (a directive line, or in pack mode a whole
 *    pack-file line) into option words;
 *  - CopyCommand joins command-line command words into one command text
 *    with the quoting the execution shell needs. */
#ifndef TVQ_JSSCRIPT_H
#define TVQ_JSSCRIPT_H

#include <stdio.h>

#include "base/lib/lib.conf.h"

/* Markers that frame the user's script inside the wrapped text. */
#define JS_SCRIPT_MARK_OPEN "_USER_\\SCRIPT_"
#define JS_SCRIPT_MARK_CLOSE "_USER_SCRIPT_"
/* Prompt printed when the script is typed at a terminal. */
#define JS_SCRIPT_PROMPT "jsend> "

/* ---- the command's own key table ---- */

/* Row numbers of tavParams, named by their keys with the prefix TAVP_:
 *     tavParams[TAVP_JOB_STARTER_EXTEND].paramValue */
enum tavParamsRow {
    TAVP_TVQ_IRIX_NODESIZE = 0,
    TAVP_TAV_DEFAULT_EXTSCHED = 1,
    TAVP_TVQ_XFREEZE_METHOD = 2,
    TAVP_TVQ_XFREEZE_METHOD_DIR = 3,
    TAVP_TVQ_XFREEZE_KEEP_OUTPUT = 4,
    TAVP_TAV_RSH = 5,
    TAVP_TAV_DISABLE_SPOOL_DIR = 6,
    TAVP_JOB_STARTER_EXTEND = 7,
    TAVP_TVQ_MUTE_XSEND = 8,
    TAVP_TVQ_JSEND_PARSE_SCRIPT = 9,
    TAVP_NPARAMS = 10
};
/* TAVP_NPARAMS rows and a closing row with a null name; the submission
 * driver fills the values from tav.conf with environment overrides before
 * it fills a record (a null value: not configured). */
extern struct config_param tavParams[];

/* ---- shared state ---- */

/* The command text: a heap string that receives the wrapped script or the
 * joined command words; the request filler makes it the record's command.
 * Null until first set. */
extern char *commandText;
/* Set until a command is found (command words, a JSDL executable, or a job
 * script line that is not a comment). */
extern int emptyCmd;
/* The directive vector: word 0 "jsend", then the option words of every
 * directive line read so far, closed by a null slot.  Outside pack mode one
 * vector gathers a whole script; in pack mode parseLine starts a new one
 * for each line. */
extern char **scriptArgv;
extern int scriptArgc;
/* The line (from 1) of the last script parseScript refused because it
 * holds a NUL byte; 0 when the last script held none. */
extern int scriptNulLine;
/* 1 when the last parseScript failed after printing a text that the
 * caller is to end (". Job not submitted." or a line end). */
extern int scriptFailSaid;

/* Set while the lines of a pack file are processed (defined with the
 * submission messages; tvq_submitPack also sets it for its call). */
extern int packMode;

/* ---- pack road state ---- */

/* Longest pack-file line, and the size of the line buffer that tells a
 * line of that length from a longer one. */
#define JS_PACK_LINE_MAX 65536
#define JS_PACK_LINE_BUF (JS_PACK_LINE_MAX + 2)
/* Size of the pack error text buffer. */
#define JS_PACK_ERRBUF_LEN 16384

/* The pack file named by -pack (heap storage), or null. */
extern char *packFileName;
/* Error text buffer of JS_PACK_ERRBUF_LEN bytes while pack lines are
 * processed (the option parser and the request filler write their
 * refusals here instead of to the standard error), else null. */
extern char *packErrBuf;
/* Batch entry table of the pack being submitted, in file order, one entry
 * per job line and one per locally failed line: req2line[k] is the
 * pack-file line number of entry k (closed by 0); err4Reqs[k] the error
 * text of a line that did not become a record, else null. */
extern int *req2line;
extern char **err4Reqs;

/* ---- functions ---- */

/* Bit of the mode word of parseScript and parseLine: collect "#JSEND"
 * directives; of parseScript: keep the script text. */
#define JS_SCRIPT_DIRECTIVES 0x1
#define JS_SCRIPT_KEEP 0x2

/* Reads the stream to its end (prompting when it is a terminal), passes
 * every line to parseLine and, with JS_SCRIPT_KEEP, makes the command text
 * the wrapped script (empty for a stream without lines).  *count and
 * *words receive the directive vector.  0, or -1 after "parseScript:
 * malloc() failed" or "The job script is larger than N bytes" (a script
 * is at most 64 MiB) on the standard error, with no period and no line
 * end, or -1 without a message and
 * with scriptNulLine set for a script that holds a NUL byte (the script is
 * read no further; the command text is left as it was). */
int parseScript(FILE *fp, int *count, char ***words, int mode);
/* Adds the option words of one line to the directive vector (in pack
 * mode: makes them a new vector).  An unmatched quote ends the line and
 * leaves tqerrno 68.  0, or -1 after "parseLine: malloc() failed" (no period). */
int parseLine(const char *line, int *count, char ***words, int mode);
/* Joins words[0..] (up to the null slot) into the command text.  1, or 0
 * after "CopyCommand: malloc() failed" (no period). */
int CopyCommand(char **words);

/* Releases the directive vector (pack mode: before each line). */
void freeScriptArgv(void);

#endif
