/* Time windows of configuration values: lists of windows such as
 * "8:00-18:00 5:8:00-1:6:00", each optionally followed by a time-zone
 * abbreviation, checked and converted into the local time of the host
 * that reads the file. */
#ifndef TQ_LIB_CONFWINDOW_H
#define TQ_LIB_CONFWINDOW_H

/* Offset, in minutes, that marks an unknown time zone. */
#define TQ_BAD_TIMEZONE 1440

/* A new normalised list: every window checked (a bad one is logged with
 * the file, section and line, tqerrno 68, and dropped) and, where a zone
 * follows it, converted to local time.  When any letter occurs in the
 * list, every window is followed by a zone word.  Null for a null text,
 * when no window was accepted, or when memory runs out. */
char *parsewindow(const char *list, const char *fname, int lineNum, const char *section);
/* One end of a window: hour, hour:minute or day:hour:minute (day 0 to 7,
 * 0 stored as 7; 0 out when no day is given).  The text is cut at its
 * colons.  0, or -1 when it breaks the grammar. */
int parse_time_conf(char *text, float *hour, int *day);
int parse_time_conf2(char *text, int *day, int *hour, int *minute);
/* Offset east of UTC in minutes of a zone abbreviation (any case), or
 * TQ_BAD_TIMEZONE. */
int validTimeZone(const char *zone);
/* A new copy of the window converted from the zone at offset minutes to
 * local time; null when the window does not parse or memory runs out. */
char *transTimeZone(const char *window, int offset);

#endif
