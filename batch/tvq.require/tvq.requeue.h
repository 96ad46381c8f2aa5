/* Requeue exit value lists: the words of a job's -Q value, of a queue's or
 * an application profile's REQUEUE_EXIT_VALUES and of the parameters
 * file's PREEXEC_EXCLUDE_EXIT_VALUES and PREEXEC_EXCLUDE_HOST_EXIT_VALUES.
 *
 * A list holds exit values 0-255, "all", "~n" (every value but n, only
 * beside "all") and one exclusive group "EXCLUDE(" ... ")".  The check
 * reports bad words in the words of the place the text came from and hands
 * back the list without them; the parser turns a list into the entries a
 * submission request carries. */
#ifndef TVQ_REQUEUE_H
#define TVQ_REQUEUE_H

#include "batch/tvq.proto/tvq.xdr.h"

/* Where a list comes from; decides how a bad word is reported. */
enum requeueContext {
    RQ_CTX_QUEUE = 0,  /* queues file: logged with file, line and queue; checking goes on */
    RQ_CTX_APP = 1,    /* application profile: logged with profile and file; checking goes on */
    RQ_CTX_SUBMIT = 2, /* a submission: the word goes to stderr as "%s: ", first error ends */
    RQ_CTX_PARAMS = 3  /* parameters file: logged with file and line; checking goes on */
};

/* Stored values of the words that stand for many exit values. */
#define RQ_VALUE_ALL 2147483647
#define RQ_VALUE_NOT_ZERO 2147483646 /* ~0 */
/* kind of the entry that ends a parsed array. */
#define RQ_KIND_END 255

/* Checks text for the context.  *clean gets a new text of the accepted words,
 * each separated by one blank, unless no valid value was found or a
 * submission text failed.  0; -1 with tvqerrno set: in a submission the batch
 * error of the first bad word, elsewhere TVQE_CONF_WARNING after every bad
 * word was logged (the cleaned text is then still handed back). */
int requeueEValuesCheck(char **clean, const char *text, const char *file, const char *name, int lineNum,
                        int context);

/* Parses text into *values, a new array the caller frees, ending with the
 * entry {RQ_KIND_END, 0, 0}.  Returns the number of entries, the end entry
 * included; -1 with tvqerrno set (*values NULL).  In a submission a bad or
 * repeated value fails the call (TVQE_REQUEUE_NOT_INT,
 * TVQE_REQUEUE_REPEATED); elsewhere it is skipped and *warning (when given)
 * set to 1.  Words that are neither values nor the group's brackets are
 * skipped: the check reports them. */
int requeueEStructParse(struct requeueExitValue **values, const char *text, int *warning, int context);

#endif
