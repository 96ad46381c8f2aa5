/* Stand-in for the user-shares list parser of the user-group and queue
 * readers, which is not built yet.  This one reads the list's form only:
 * '[name, share]' groups, each name a word, each share the error marker
 * INT_MAX unless it is an integer from 1 to 2147483646.  It looks up no
 * user or group, so it neither reports unknown names nor expands UNIX
 * groups; the flag word is read for the two bits that change the outcome
 * (0x20 stop at the first error, 0x100 an empty list is an error).  The
 * real parser replaces this unit, keeping the name and the arguments. */
#ifndef TVQ_STANDIN_SHARES_H
#define TVQ_STANDIN_SHARES_H

/* The count of groups read into *names and *shares (new arrays, names
 * newly allocated, both freed by the caller; null when the count is 0 or
 * less), 0 when there is none, -1 on a malformed list.  Complaints go to
 * msg with LiC_msglog under fname when msg is given, else to the log with
 * the file name and *lineNum. */
int tvq_parseShares(const char *text, const char *fname, int *lineNum, char ***names, int **shares,
                    const char *context, char *msg, int flags);

#endif
