/* The -json document of the listing, written as records arrive.
 *
 * The document is one json-c object, {"COMMAND", "JOBS", "RECORDS"},
 * printed pretty.  The count comes before the records and is only known at
 * the end, so each record is serialised as it arrives and its text is kept
 * outside the process's memory (a spill file, unlinked at once) until the
 * document is printed: the memory of a listing does not grow with the
 * number of jobs, and the bytes are those json-c prints for the whole
 * document. */
#ifndef CMD_JLIST_JSONDOC_H
#define CMD_JLIST_JSONDOC_H

#include <stdio.h>

struct json_object;

/* Adds one record to the document; the object is taken (released here). */
void jlistJsonAddRecord(struct json_object *record);
/* Adds one record the caller keeps: its text is taken now, so the caller
 * may change the object and add it again as the next record. */
void jlistJsonAddKeptRecord(const struct json_object *record);
/* Prints the whole document with the records added so far and forgets
 * them; the document always closes, whatever was added. */
void jlistJsonPrintDocument(FILE *out, int jobs);

#endif
