/* Internal helper of the configuration reader units. */
#ifndef TVQ_CONFINT_H
#define TVQ_CONFINT_H

#include <ctype.h>
#include <stdlib.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "batch/tvq.proto/tvq.error.h"

namespace tvqconf {

/* Runs body; exhausted memory inside it (a container that could not grow)
 * becomes tvqerrno TVQE_NO_MEM and the failure value, so no exception leaves
 * the public functions. */
template <typename R, typename F> R noThrow(R onFail, F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return onFail;
    }
}

/* The text without white space at either end. */
inline std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isspace((unsigned char)s[b]))
        b++;
    while (e > b && isspace((unsigned char)s[e - 1]))
        e--;
    return std::string(s.substr(b, e - b));
}

/* The words of a member list: runs of characters other than the blank
 * (tabs stay inside words); none for NULL. */
inline std::vector<std::string> blankWords(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            i++;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            i++;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}
inline std::vector<std::string> blankWords(const char *text) {
    return text ? blankWords(std::string_view(text)) : std::vector<std::string>();
}

/* Flat copies of n working records into a new array *to (the records'
 * strings and arrays pass over without being copied).  false when the
 * array could not be allocated; *to and *count stay untouched then. */
template <typename T> bool flatCopy(T *const *from, int n, T **to, int *count) {
    if (n <= 0) return true;
    T *a = static_cast<T *>(calloc((size_t)n, sizeof(T)));
    if (!a) return false;
    for (int i = 0; i < n; i++)
        a[i] = *from[i];
    *to = a;
    *count = n;
    return true;
}

} // namespace tvqconf

#endif
