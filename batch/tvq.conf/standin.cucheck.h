/* Stand-in for the compute-unit member check.  The compute-unit tables are
 * not built yet, so it refuses every member (logged, tvqerrno 98) rather
 * than pretend the member was checked.  The real compute-unit checks
 * replace it under the same name and delete it. */
#ifndef TVQ_STANDIN_CUCHECK_H
#define TVQ_STANDIN_CUCHECK_H

struct groupInfoEnt;

/* 0 to refuse the member (logged), else non-zero. */
int checkCU_member(struct groupInfoEnt *cu, const char *member, const char *fname, int lineNum, int options,
                   int record);

#endif
