/* Splitting a text at runs of separator characters, and quoting one as a
 * single word for a POSIX shell (C++ callers inside the libraries). */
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

/* The text as one shell word: in single quotes, each single quote of the
 * text closed, escaped and reopened ('\''), so that a remote shell hands
 * it on unchanged. */
inline std::string tqShellQuote(const std::string &text) {
    std::string q = "'";
    for (char c : text) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

#endif
