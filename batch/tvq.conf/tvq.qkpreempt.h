/* Preemption settings of a queue: the PREEMPTION text with the queues it
 * may preempt and the queues that may preempt it, and the limits on how
 * often and how long its jobs are preempted. */
#ifndef TVQ_QKPREEMPT_H
#define TVQ_QKPREEMPT_H

struct queueInfoEnt;

/* qAttrib bits of a queue that preempts, and of one that may be
 * preempted. */
#define QUEUE_ATTR_PREEMPTIVE 0x8
#define QUEUE_ATTR_PREEMPTABLE 0x40

/* Resolves the PREEMPTION text of qp, kept as written while the sections were
 * read, against the queues of the working table: the listed queues must exist
 * and have a lower priority (PREEMPTIVE) or a higher one (PREEMPTABLE).  The
 * text is replaced by one holding only what was accepted, PREEMPTIVE first,
 * and the accepted keywords' qAttrib bits are set; a list that keeps no
 * queue, or has no closing bracket, drops the whole text.  Every refusal is
 * logged (most with tvqerrno TVQE_CONF_WARNING). */
void checkPreemptQueues(struct queueInfoEnt *qp);

#endif
