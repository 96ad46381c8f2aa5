/* Temporary stand-in for the system layer, the multi-byte text search, the
 * size-unit setting and putstr_.  Replaced by the real units (system stubs,
 * multi-byte text, size units, string helpers); delete with
 * standin.textutil.h when they land. */
#include "base/lib/standin.textutil.h"

#include <stdlib.h>
#include <string.h>

/* The real one records the clock ticks and sets up the channel table; this
 * stand-in does neither and calls nothing. */
int osInit_(void) {
    return 0;
}

/* Shift-JIS handling is not available yet: the switch is ignored and every
 * search below treats the text as single-byte. */
void zfc_set_shift_jis(int) {}

char *zfc_strchr(const char *s, int c) {
    return s ? const_cast<char *>(strchr(s, c)) : nullptr;
}

char *zfc_strrchr(const char *s, int c) {
    if (!s || !*s) return nullptr;
    return const_cast<char *>(strrchr(s, c));
}

/* The unit of limits is not taken: report failure and leave it unset. */
int getUnifiedUnit(const char *) {
    return -1;
}

char *putstr_(const char *s) {
    if (!s) s = "";
    size_t n = strlen(s) + 1;
    char *p = static_cast<char *>(malloc(n));
    if (p) memcpy(p, s, n);
    return p;
}
