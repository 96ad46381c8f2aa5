/* Storage that every run of a command uses a little of. */
#ifndef TQ_HOT_H
#define TQ_HOT_H

/* The commands are linked with data sorted by alignment, so storage given
 * this larger alignment is laid out side by side: the few bytes a run
 * writes into each such buffer share a page or two, instead of each buffer
 * costing a page fault of its own among storage that the run never uses. */
#define TQ_HOT alignas(64)

#endif
