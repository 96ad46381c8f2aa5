/* Host lists of event records.
 *
 * On the line a host list is its count and that many quoted names.  When
 * the writers' option mask has TVQ_HPC_SHORT_EVENTFILE and some name
 * repeats, each distinct name goes out once, in order of first appearance,
 * as a run "N*name" (N its number of occurrences anywhere in the list) or
 * bare when it occurs once; the count in front is the number of entries
 * written.  A list in which no name goes out as a run is written as held.
 * Readers of records above 5.1 expand the runs again: a, b, a
 * reads back as a, a, b (multiplicity kept, the first host stays first). */
#ifndef TVQ_EVHOSTS_H
#define TVQ_EVHOSTS_H

#include <stdio.h>

/* Longest run text, count and asterisk included.  A name whose run would
 * be longer, or that the reader would not take back from a run (the empty
 * name: "3*" reads back as one name), is written bare, once for each
 * repeat. */
#define EVENT_HOSTRUN_MAXLEN 511
/* Most names a read list may expand into: a repeat count on the line is
 * not trusted to size an allocation. */
#define EVENT_HOSTLIST_MAX (1 << 22)

/* The entries of names[0..num) as they would be written: *outNum and
 * *outNames set to 0 and null when the list goes out unchanged (no option
 * bit, no name written as a run), else a new array of heap strings the caller
 * frees.  Null names are left out.  0, or -1 for bad arguments or no
 * storage (nothing left allocated). */
int compressHostList(int num, char **names, int *outNum, char ***outNames);
/* Writes " %d" and the quoted entries at the current place of a record
 * line.  A compression that fails sends the list unchanged.  0, or -1 for
 * bad arguments, a null name or a failed write. */
int writeHostList(FILE *fp, int num, char **names);
/* Expands in place the runs of a list just read, when the record's version
 * (the global version) is above 5.1.  Entries that are no run ("0*h", "*h",
 * "h*", "x*h", a count beyond 64 bits) stay whole.  0, TVQE_BAD_ARG for bad
 * arguments, or TVQE_NO_MEM when storage runs out or the expansion would pass
 * EVENT_HOSTLIST_MAX; after TVQE_NO_MEM the list is as it was. */
int uncompressHostList(int *num, char ***names);

#endif
