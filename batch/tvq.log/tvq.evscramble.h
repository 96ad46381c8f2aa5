/* Scrambled event record lines: printable lines whose content cannot be
 * read as plain text.  A line is '_', the quoted version and the time
 * scrambled with the header key, one blank, and the quoted type keyword
 * with the body scrambled with the event time as the key.  Each character
 * after the first depends on the one before it, so only the first
 * depends on the key.
 *
 * The header key is a setting: TVQ_EVENT_SCRAMBLE_KEY (a decimal 32-bit
 * number) when set, else TVQ_EVENT_HEADER_KEY.  Writer and reader must use
 * the same key. */
#ifndef TVQ_EVSCRAMBLE_H
#define TVQ_EVSCRAMBLE_H

#include <stdio.h>

#include "batch/tvq.log/tvq.evrec.h"

#define TVQ_EVENT_HEADER_KEY 1357924680

/* The header key in use (the setting, else the default). */
int tvqEventHeaderKey(void);

/* The plain line ("TYPE" "VERSION" TIME body) of the last scrambled record
 * written; replaced at each call. */
extern char *jscribedEventBuf;

/* Scrambles text in place: 1, or -1 (logged) for a null or empty text. */
int encryptRecord(char *text, int key);
/* Unscrambles the first length characters of text in place: 1, or -1
 * (logged) for a null text. */
int decryptRecord(char *text, int key, int length);
/* Unscrambles the line *line (beginning with '_') in place, fills the
 * record's version text and value, time and type, and moves *line to the
 * body.  1, or -1 with tvqerrno: TVQE_EVENT_FORMAT for a bad line (the
 * scrambled header word must be shorter than 21 characters),
 * TVQE_UNKNOWN_EVENT for an unknown type, TVQE_NO_MEM. */
int decryptLine(char **line, struct logRec *rec);
/* Writes the record as one scrambled line.  0, or -1 with tvqerrno:
 * TVQE_UNKNOWN_EVENT for a type that is never scrambled (nothing written),
 * TVQE_SYS_CALL for a temporary file or write failure, TVQE_NO_MEM, or the
 * body writer's error (its partial line is still written, scrambled). */
int tvq_puteventrec_encrypt(FILE *fp, struct logRec *rec);

#endif
