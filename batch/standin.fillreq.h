/* Temporary stand-in for the request filler of the submission command
 * (fillReq with its option parser) until the option parser unit lands.  It
 * reads the whole submit vocabulary with the option reader but applies only
 * -q, -J and -pack; any other option is refused with a message naming it,
 * so nothing is silently dropped.  Command words, a job script from
 * standard input with its #JSEND directives (masked by the command line),
 * the empty-command and pack-file rules follow the real filler.  It lives
 * in its own namespace so that it never clashes with the real one; this
 * file and standin.fillreq.cpp go away when that unit lands. */
#ifndef TVQ_STANDIN_FILLREQ_H
#define TVQ_STANDIN_FILLREQ_H

#include "batch/tvq.submit.h"

namespace tvqFillStandin {

/* 1 when the record is complete (also with a pack file and no command);
 * -1 after a message (in pack mode left in packErrBuf). */
int fillReq(int argc, char **argv, int mode, struct submit *req);
/* 1 when the text holds both "{" and "}". */
int chkCompoundResReq(const char *text);

} // namespace tvqFillStandin

using tvqFillStandin::chkCompoundResReq;
using tvqFillStandin::fillReq;

#endif
