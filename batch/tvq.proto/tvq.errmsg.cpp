/* Message texts and catalogue ids of the batch error numbers, one row per
 * number, made from the list in tvq.errlist.def. */
#include "batch/tvq.proto/tvq.error.h"

namespace {
/* The index of a row is its number, so the list must hold every number once,
 * in order. */
constexpr int kListed[] = {
#define TVQ_ERROR(name, number, text) number,
#include "batch/tvq.proto/tvq.errlist.def"
#undef TVQ_ERROR
};
static_assert(sizeof kListed / sizeof *kListed == TVQE_NERR);

constexpr bool listedInOrder() {
    for (int i = 0; i < TVQE_NERR; i++)
        if (kListed[i] != i) return false;
    return true;
}
static_assert(listedInOrder(), "tvq.errlist.def skips, repeats or reorders a number");
} // namespace

const char *const tvq_errmsg[TVQE_NERR + 1] = {
#define TVQ_ERROR(name, number, text) text,
#include "batch/tvq.proto/tvq.errlist.def"
#undef TVQ_ERROR
    nullptr,
};

/* Catalogue id of each number: 100 above the number. */
const int tvq_errmsg_ID[TVQE_NERR] = {
#define TVQ_ERROR(name, number, text) 100 + (number),
#include "batch/tvq.proto/tvq.errlist.def"
#undef TVQ_ERROR
};
