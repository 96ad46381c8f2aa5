/* The listing's standard output.  A listing that cannot be written must
 * not end as a success: a script that reads the output would take nothing,
 * or the part that got through, for the whole answer.
 *
 * jlistGuardOutput, called before anything else opens a descriptor, keeps
 * the standard descriptors taken (cmd/stdfds.h), so that what the command
 * prints to a closed output fails to be written (and is reported) instead
 * of landing in the first socket or file the command opens.  It also has the end of
 * the process flush the standard output and check it: buffered output
 * (the listing writes a file or a pipe 64 KiB at a time) may fail only at
 * that last flush.  A failed output is reported once on the standard error,
 * "NAME: Cannot write to the standard output: REASON", and the command ends
 * with status -1 (255), whatever it printed and whatever status it was
 * ending with. */
#ifndef CMD_JLIST_OUTPUT_H
#define CMD_JLIST_OUTPUT_H

/* name: the command's name in the message (kept, not copied). */
void jlistGuardOutput(const char *name);
/* Ends the command as a failed output when a write to the standard output
 * has failed already; a record loop asks after each record, so that a
 * listing whose output is gone stops there.  Nothing is flushed. */
void jlistCheckOutput(void);
/* Flushes the standard output; a failed write ends the command. */
void jlistFlushOutput(void);

#endif
