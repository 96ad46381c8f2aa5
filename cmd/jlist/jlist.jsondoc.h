/* The -json document of the listing, written as records arrive.
 *
 * The document is one json-c object, {"COMMAND", "JOBS", "RECORDS"},
 * printed pretty.  The count comes before the records.  Where the caller
 * knows it in advance, the document streams; otherwise the count is known
 * only at the end, so each record is serialised as it arrives and its text
 * is kept outside the process's memory (a spill file, unlinked at once)
 * until the document is printed.  Either way the memory of a listing does
 * not grow with the number of jobs, and the bytes are those json-c prints
 * for the whole document. */
#ifndef CMD_JLIST_JSONDOC_H
#define CMD_JLIST_JSONDOC_H

#include <stddef.h>
#include <stdio.h>

struct json_object;

/* Adds one record to the document; the object is taken (released here). */
void jlistJsonAddRecord(struct json_object *record);
/* Adds one record the caller keeps: its text is taken now, so the caller
 * may change the object and add it again as the next record. */
void jlistJsonAddKeptRecord(const struct json_object *record);
/* The layout of records whose values are all texts, under these keys
 * (distinct, in the order such a record lists them): a handle for
 * jlistJsonAddTextRecord, or 0 where such a record must go as an object. */
long jlistJsonTextLayout(const char *const *keys, size_t count);
/* Adds one record of that layout: the key at i holds the lens[i] bytes at
 * texts[i] (no nul among them).  The bytes are those of a json-c object of
 * the same keys and texts.  false, with nothing added, where the handle is
 * no longer the layout's (another layout was made since) or json-c cannot
 * print a text; the caller then takes a new handle or adds an object. */
bool jlistJsonAddTextRecord(long layoutHandle, const char *const *texts, const size_t *lens, size_t count);
/* Announces that the next document holds jobs records, where nothing can
 * leave one out: it then goes to out as its records arrive, after a head
 * with that count, instead of waiting for the end.  A document printed
 * before any of it went out is the same as an unannounced one; after, its
 * print closes it on out (it parses, whatever count the print is given). */
void jlistJsonStreamTo(FILE *out, int jobs);
/* Prints the whole document with the records added so far and forgets
 * them; the document always closes, whatever was added. */
void jlistJsonPrintDocument(FILE *out, int jobs);

#endif
