/* What the suspending reason text shares with the pending reason texts. */
#ifndef TVQ_REASONS_INT_H
#define TVQ_REASONS_INT_H

#include <string>

struct loadIndexLog;

/* The wording of a threshold reason about load index i that is not one of
 * the built-in indexes, named from the load index table. */
std::string externalIndexText_(int i, const struct loadIndexLog *ld);

#endif
