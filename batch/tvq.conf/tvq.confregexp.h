/* Host patterns as POSIX extended regular expressions.
 *
 * The readers never match host names themselves: they turn the patterns of
 * a member list into one expression text for the included hosts and one
 * for the '~' excluded hosts, and hand each to a compile hook installed by
 * the program that loads the configuration; matching goes through a second
 * hook.  Without hooks nothing is compiled and nothing matches, and the
 * member texts are kept as written. */
#ifndef TVQ_CONFREGEXP_H
#define TVQ_CONFREGEXP_H

struct groupInfoEnt;
struct hostPartInfoEnt;

/* Compiles an expression text into an opaque handle; NULL when it does not
 * compile. */
typedef void *(*regCompFunc_t)(const char *expression);
/* Greater than 0 when the host name matches the handle. */
typedef int (*regExecFunc_t)(void *handle, const char *hostName);
/* Told once per lookup-table lifetime about each pattern host group that
 * an expansion met. */
typedef int (*hgUpdFunc_t)(struct groupInfoEnt *group, int flag);

extern regCompFunc_t pt2RegCompFunc;
extern regExecFunc_t pt2RegExecFunc;
extern hgUpdFunc_t pt2HGUpdFunc;
void setRegCompFunc(regCompFunc_t fn);
void setRegExecFunc(regExecFunc_t fn);
void setHGUpdFunc(hgUpdFunc_t fn);

/* The handle of the member text's patterns.  A text with a word "*" gives,
 * without compiling, a new empty text as its handle.  NULL with tvqerrno
 * TVQE_BAD_REGEXP when a pattern is refused or the hook does not compile it;
 * NULL with tvqerrno untouched when no compile hook is installed. */
void *convertToRegExp(const char *text);
/* Frees a handle that convertToRegExp made for a "*" text; handles of the
 * compile hook are left to the code that installed it.  NULL is ignored. */
void releaseRegExp(void *handle);
/* Expression text for the decimal numbers lo..hi (0 <= lo <= hi), written
 * without leading zeros; storage reused by the next call.  NULL for lo < 0
 * or lo > hi. */
const char *rangeToRegex(int lo, int hi);
/* "%d" when a equals b, else "[%d-%d]"; storage reused by the next call. */
const char *toRegForRange(int a, int b);
/* Handles of the text's positive and '~' patterns (plain names skipped).
 * 0; -1 for NULL arguments or exhausted memory.  A NULL handle with 0 is
 * the caller's to judge (tvqerrno TVQE_BAD_REGEXP: refused). */
int handleRegMember(const char *text, void **posRegExp, void **negRegExp);
/* Rewrites patterns that convertToRegExp refuses (several bracket groups,
 * comma lists, zero-padded ranges) into simple ones.  1 with a new text in
 * *out, 0 when a pattern cannot be rewritten. */
int preprocess_reg_exp(const char *text, char **out);

/* The match hook's answer for name, or 0 for a NULL or empty ("*") handle,
 * a NULL or empty name, or no match hook. */
int checkCU_regExp(void *handle, const char *name);
struct groupInfoEnt *getCU_HostGrpInfoEnt(const char *name);
struct hostPartInfoEnt *getCU_HpartData(const char *name);
void *getCU_regExp(const char *text);
char *expandCU_regExp(const char *text, int itemCount);
/* *out becomes a new text of the host members of the named group, each
 * followed by a blank.  0, or -1 with tvqerrno TVQE_NO_MEM. */
int expandHostgroup(char **out, const char *name);

#endif
