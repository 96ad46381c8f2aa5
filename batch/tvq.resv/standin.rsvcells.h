/* Stand-in for the weekly slot planners, until they exist: the one step
 * the disabled-duration code needs of them, applying a cell operation of a
 * reservation over its window on one allocated host, without making
 * planners.  The stand-in can only do that for a host that has no planner
 * list in the time table (nothing to change); for a host that has one it
 * logs, sets tvqerrno 52 and returns -1.  Tests may point the hook at
 * their own function. */
#ifndef TVQ_STANDIN_RSVCELLS_H
#define TVQ_STANDIN_RSVCELLS_H

#include "batch/tvq.resv/rsvent.h"

enum rsvCellOp {
    RSV_CELL_INCR,        /* count more reserved */
    RSV_CELL_DECR,        /* count fewer reserved */
    RSV_CELL_ALLOC_EXCL,  /* held whole, count reserved */
    RSV_CELL_DEALLOC_EXCL /* released whole */
};

/* 0, or -1 with tvqerrno set. */
extern int (*rsvApplyHostCells_)(RsvTimeTbl *table, const RsvEnt *rsv, const char *host, int op, int count);

#endif
