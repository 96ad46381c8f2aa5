/* Writers of event and accounting record lines.
 *
 * A record goes out as one line, "TYPE" "VERSION" TIME and the body, each
 * body field after one blank, and a newline.  Every text field is quoted
 * with its double quotes doubled and its line ends turned into blanks, so
 * no field can end a record early or forge one.  The writers flush the
 * file after each record, so that a full disk shows up as the record's
 * failure and not at some later record.
 *
 * While a record is written, the global version holds the value of its
 * version text, so that body writers see the same gates as the readers.
 * One write at a time: tvqerrno, version and the option mask are
 * process-wide. */
#ifndef TVQ_EVWRITE_H
#define TVQ_EVWRITE_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

/* Option bit of the writers: host lists are written compressed. */
#define TVQ_HPC_SHORT_EVENTFILE 0x2

/* Writes rec as one line.  0, or -1 with tvqerrno TVQE_UNKNOWN_EVENT (a type
 * without a keyword for the writer, or whose body has no writer yet; nothing
 * is written), TVQE_BAD_ARG (no file or record), or TVQE_SYS_CALL (a failed
 * write; the part of the line already written stays).  The header-only types
 * and 57 write nothing and return 0. */
int tvq_puteventrec(FILE *fp, struct logRec *rec);
/* Writes a line the caller holds, adding the newline it lacks; a null or
 * empty line writes nothing.  The second argument is not read.  0, or -1
 * with tvqerrno TVQE_SYS_CALL. */
int tvq_puteventrecRaw(FILE *fp, void *unused, const char *line);
/* Replaces the writers' option mask; a negative mask keeps it. */
void setTavHpcExtension(int mask);

#endif
