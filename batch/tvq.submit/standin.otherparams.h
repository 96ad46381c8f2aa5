/* Temporary stand-ins for services that the files, command and directories
 * of a submission request call before their real units are in the tree.
 * Each block names the unit that replaces it.  They live in their own
 * namespace so that they never clash with the real ones at link time; this
 * file and standin.otherparams.cpp go away when those units land.  None of
 * them claims a success the real one would have to earn: where the real
 * unit would do work, these fail. */
#ifndef TVQ_STANDIN_OTHERPARAMS_H
#define TVQ_STANDIN_OTHERPARAMS_H

#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.proto/tvq.xdr.h"

namespace tvqOpStandin {

/* Requeue exit value check and parser of the job requirement features
 * (requeueEValuesCheck, requeueEStructParse): every text is refused with
 * -1 and tvqerrno left as it was.  Replaced by the requeue exit value
 * unit. */
int requeueEValuesCheck(char **clean, const char *text, const char *file, const char *name, int lineNum,
                        int context);
int requeueEStructParse(struct requeueExitValue **values, const char *text, int *warning, int context);

/* Data staging of the job requirement features (preProcessDataOption):
 * without a data requirement the request gets no staging entries and 0 is
 * returned, as the real one does; a data requirement itself is refused
 * with TVQE_BAD_ARG.  Replaced by the data requirement unit. */
int preProcessDataOption(struct submit *sub, struct submitReq *req);

} // namespace tvqOpStandin

using tvqOpStandin::preProcessDataOption;
using tvqOpStandin::requeueEStructParse;
using tvqOpStandin::requeueEValuesCheck;

#endif
