/* Option files (`jsend -O file`): a text file of "#JSEND" lines that adds
 * options to a submission, applied after the job script's directives and
 * only to options still unset.  The command may run with other effective
 * rights than the submitting user, so the file is read by a child process
 * that has become the real user; the child sends the collected directive
 * text back over a socket pair as a 4-byte length in host order and the
 * text. */
#ifndef TVQ_OPTFILE_H
#define TVQ_OPTFILE_H

#include "batch/tvq.submit/tvq.submit.h"

/* The vocabulary of an option file; -oo and -eo are flags in it. */
#define OPTFILE_TEMPLATE                                                                                     \
    "E:T:w:f:k:R:m:J:L:u:i:oo|o:eo|e:n:q:b:t:sp:s:c:W:F:D:S:C:M:P:p:v:Ip|Is|I|r|H|x|N|B|h|V|G:X:"
/* Most characters of directive text one file may give. */
#define OPTFILE_TEXT_MAX 2047

/* Applies the directives of fileName to req, each only when the record
 * does not have it yet.  errMsg: null for messages on the standard error,
 * else a buffer of SUBOPT_ERRMSG_LEN bytes handed to the option parser.
 * req (also for a file without directives), or null on any failure. */
struct submit *parseOptFile_(const char *fileName, struct submit *req, char *errMsg);

#endif
