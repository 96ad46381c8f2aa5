/* Temporary stand-ins for the two units the request filler calls that are
 * not in the tree yet: the JSDL description reader and the VAK easy-mode
 * post-processing.  The real units replace this file and
 * standin.fillreqdeps.cpp (same names, same arguments). */
#ifndef TVQ_STANDIN_FILLREQDEPS_H
#define TVQ_STANDIN_FILLREQDEPS_H

#include "batch/tvq.submit/tvq.submit.h"

/* Refuses every description with a message on the standard error: a job
 * described by a JSDL file is never sent without its description.  -1. */
int tvq_jsdl2submit(struct submit *req, const char *tmpl);
/* 0 for a record without -vak (there is nothing to do); -1 after a
 * message for one with it, which needs the real unit. */
int postprocessingVAKOptions(struct submit *req);

#endif
