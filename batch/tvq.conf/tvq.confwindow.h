/* Time windows of the configuration files: blank-separated words
 * "begin-end", each end "[day:]hour[:minute]" (day 0-6 with Sunday 0, hour
 * 0-23, minute 0-59) with both ends written in the same form; a day-less
 * window recurs daily. */
#ifndef TVQ_CONFWINDOW_H
#define TVQ_CONFWINDOW_H

/* The accepted windows of text, blank-separated, as a new text; NULL when
 * none is accepted (or memory ran out, tvqerrno 55).  A bad window is
 * reported ("File <fname> section <section> at line <n>: ...") and leaves
 * tqerrno 68. */
char *parsewindow(const char *text, const char *fname, const int *lineNum, const char *section);

#endif
