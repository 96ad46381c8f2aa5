/* Code and storage that every run of a command uses a little of. */
#ifndef TQ_HOT_H
#define TQ_HOT_H

/* The commands are linked with data sorted by alignment, so storage given
 * this larger alignment is laid out side by side: the few bytes a run
 * writes into each such buffer share a page or two, instead of each buffer
 * costing a page fault of its own among storage that the run never uses. */
#define TQ_HOT alignas(64)

/* A function that one submission runs on its way from start to exit.  The
 * kernel maps the program's code in page by page as a run first touches
 * it, and these functions spread over the whole program would cost a
 * submission a fault in most of its code; in a section of their own,
 * which cmake/start.ld places at the head of the code, they share a few.
 * Only where they are placed changes: a function missed or marked in
 * excess costs a page at most (bench/start_pages.py lists the unmarked
 * ones a submission runs). */
#define TQ_START __attribute__((section(".text.tq_start")))

#endif
