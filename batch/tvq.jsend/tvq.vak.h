/* VAK options of a submission, checked once every option pass is done.
 * The options must agree with the -vak switch and the cluster setting
 * TVQ_VAK_JOBS.  In easy mode (TVQ_VAK_JOBS=Y and -vak absent or N) the
 * node-level options become a compound resource requirement: one part
 * for the launch node and one for the compute nodes, which take
 * TVQ_EASY_PTILE slots each (44 when unset or not a positive number). */
#ifndef TVQ_VAK_H
#define TVQ_VAK_H

#include "batch/tvq.submit/tvq.submit.h"

/* Tile size of a compute node when TVQ_EASY_PTILE gives none. */
#define VAK_EASY_DEFAULT_PTILE 44

/* 0 when the record is consistent (and in easy mode completed: the
 * requirement set, and the memory limit from -ln_mem); -1 after a message
 * on the standard error (no line end). */
int postprocessingVAKOptions(struct submit *req);

#endif
