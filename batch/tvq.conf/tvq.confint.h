/* Internal helper of the configuration reader units. */
#ifndef TVQ_CONFINT_H
#define TVQ_CONFINT_H

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "batch/tvq.proto/tvq.error.h"

namespace tvqconf {

/* Runs body; exhausted memory inside it (a container that could not grow)
 * becomes tvqerrno 55 and the failure value, so no exception leaves the
 * public functions. */
template <typename R, typename F> R noThrow(R onFail, F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return onFail;
    }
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

} // namespace tvqconf

#endif
