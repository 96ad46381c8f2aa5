/* Stand-in for the vertical-section helpers of the section machinery,
 * which the conditional reader's unit builds: the column match of a header
 * line and the mapping of one row into a keyword table.  Values are words
 * or parenthesised groups of words; nothing else of that unit's grammar is
 * here.  The real helpers replace this unit, keeping the names. */
#ifndef TVQ_STANDIN_SECTIONS_H
#define TVQ_STANDIN_SECTIONS_H

#include "base/lib/lib.conf.h" /* struct keymap */

/* Gives each header word its column; 0 for a word that is no key, a
 * repeated keyword, or (exact) a key missing from the header; else 1. */
int keyMatch(struct keymap *keyList, char *line, int exact);
/* Frees the table's values and stores the row's values by column; -1 (all
 * values freed) when they do not fill the columns exactly. */
int mapValues(struct keymap *keyList, char *line);

#endif
