/* The reading of the configuration text a VUK reply carries (not public). */
#ifndef TQ_VUK_CONF_INT_H
#define TQ_VUK_CONF_INT_H

struct config_param;

/* Fills the rows of both tables (either may be null) that are still unset
 * from the "KEY=value" lines of text, which is cut into lines in place;
 * a TAV_ENABLE_KEP=N line clears masterKepEnabled.  0; -1 with tqerrno
 * and errLineNum_ for the first bad line (the other lines are still
 * taken), or with TQE_MALLOC when storage runs out. */
int applyVukConfText_(char *text, struct config_param *pList1, struct config_param *pList2);

#endif
