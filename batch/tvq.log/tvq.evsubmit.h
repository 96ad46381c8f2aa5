/* Writer of the JOB_NEW / JOB_MODIFY body: the whole submission, in the
 * field order its reader (readJobNew) walks.
 *
 * The limits go out as their 32-bit values (rLimits), and while the configured limit unit is unchecked or
 * undefined and the job's options lack bit 0x80000000, the size limits are written in bytes of the reader's
 * unit (times 1024).  Values too long for the fixed fields travel in the submission extension list.
 *
 * The resource requirement, dependency, pre- and post-execution commands,
 * command, mail user, time event, requeue exit values, flow id and
 * protocols lose their newlines in place before they are written.
 *
 * 0, or TVQE_SYS_CALL at the first failed write or absent text the line must
 * carry (the part of the line already written stays). */
#ifndef TVQ_EVSUBMIT_H
#define TVQ_EVSUBMIT_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

int writeJobNew(FILE *fp, struct jobNewLog *log);

/* The JOB_MODIFY2 writer, writeJobMod, is declared with its record in
 * tvq.evmod.h. */

#endif
