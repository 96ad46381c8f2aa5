/* Splitting a text at runs of separator characters (C++ callers inside the
 * libraries). */
#ifndef TQ_LIB_SPLIT_H
#define TQ_LIB_SPLIT_H

#include <string>
#include <vector>

/* The parts of text between runs of any of seps; empty parts dropped. */
inline std::vector<std::string> tqSplit(const std::string &text, const char *seps) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find_first_of(seps, i);
        if (j == std::string::npos) j = text.size();
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

#endif
