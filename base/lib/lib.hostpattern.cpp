/* Condensed host name patterns: checking, counting and expanding. */
#include "base/lib/lib.hostpattern.h"

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"

namespace {

/* Character classes, in table column order. */
enum { C_COMMA, C_DASH, C_OPEN, C_CLOSE, C_DIGIT, C_OTHER, C_NUL, C_COLON };

const int hsStatus[9][8] = {
    /* INIT */ {PREFIX, PREFIX, BRACKET, -1, PREFIX, PREFIX, -1, PREFIX},
    /* PREFIX */ {PREFIX, PREFIX, BRACKET, -1, PREFIX, PREFIX, 99, PREFIX},
    /* BRACKET */ {-1, -1, -1, -1, B_IDX, -1, -1, -1},
    /* B_IDX */ {COMMA, DASH, -1, SUFFIX, B_IDX, -1, -1, COLON},
    /* COMMA */ {-1, -1, -1, -1, B_IDX, -1, -1, -1},
    /* DASH */ {-1, -1, -1, -1, E_IDX, -1, -1, -1},
    /* E_IDX */ {COMMA, -1, -1, SUFFIX, E_IDX, -1, -1, -1},
    /* SUFFIX */ {SUFFIX, SUFFIX, -1, -1, SUFFIX, SUFFIX, 99, SUFFIX},
    /* COLON */ {-1, -1, -1, -1, E_IDX, -1, -1, -1},
};

int charClass(char c) {
    switch (c) {
    case ',': return C_COMMA;
    case '-': return C_DASH;
    case '[': return C_OPEN;
    case ']': return C_CLOSE;
    case '\0': return C_NUL;
    case ':': return C_COLON;
    default: return (c >= '0' && c <= '9') ? C_DIGIT : C_OTHER;
    }
}

/* Batch number and base number of each checker error. */
void setError(int *result, int batchErr) {
    static const struct {
        int batch, base;
    } pairs[] = {
        {CND_ERR_OPEN_BRACKET, TQE_CND_OPEN_BRACKET},
        {CND_ERR_END_INDEX, TQE_CND_END_INDEX},
        {CND_ERR_COMMA, TQE_CND_COMMA},
        {CND_ERR_SPEC, TQE_CND_SPEC},
        {CND_ERR_START_GT_END, TQE_CND_START_GT_END},
        {CND_ERR_TOO_MANY_DIGITS, TQE_CND_TOO_MANY_DIGITS},
        {CND_ERR_END_FEWER_DIGITS, TQE_CND_END_FEWER_DIGITS},
        {CND_ERR_END_MORE_ZEROES, TQE_CND_END_MORE_ZEROES},
        {CND_ERR_INDEX, TQE_CND_INDEX},
        {CND_ERR_ASKED_HOSTS, TQE_ASKED_HOSTS},
        {CND_ERR_NOMEM, TQE_NO_MEM},
    };
    if (result) *result = batchErr;
    for (const auto &p : pairs)
        if (p.batch == batchErr) tqerrno = p.base;
}

int errorOfState(int state) {
    switch (state) {
    case BRACKET: return CND_ERR_OPEN_BRACKET;
    case B_IDX:
    case E_IDX: return CND_ERR_INDEX;
    case COMMA: return CND_ERR_COMMA;
    case DASH:
    case COLON: return CND_ERR_END_INDEX;
    default: return CND_ERR_SPEC;
    }
}

void addDigit(hsIndex_t *idx, char c) {
    if (idx->value == 0 && c == '0') {
        idx->numPreZeros++;
        return;
    }
    idx->numDigits++;
    /* Indexes longer than 9 characters are refused when closed; stop the
     * value before it can overflow. */
    if (idx->numDigits <= 9) idx->value = idx->value * 10 + (c - '0');
}

/* A process-wide result array: fresh when the caller's count is 0. */
struct ResultArray {
    char **names = nullptr;
    int count = 0;
    void startIfFresh(int callerCount) {
        if (callerCount == 0) {
            names = nullptr; /* the previous array belongs to its caller */
            count = 0;
        }
    }
};

/* The list grows by doubling: a range of many names, grown one slot at a
 * time, costs time with the square of its length wherever the allocator
 * copies on growth.  The list may have come from an earlier call (or its
 * caller), so its room is asked of the allocator rather than remembered. */
bool appendCopy(char ***list, int *count, const char *s) {
    char *copy = putstr_(s);
    if (copy == nullptr) return false;
    const size_t need = (size_t)*count + 1;
    if (*list == nullptr || malloc_usable_size(*list) / sizeof(char *) < need) {
        char **grown = (char **)realloc(*list, sizeof(char *) * std::max<size_t>(need * 2, 16));
        if (grown == nullptr) {
            free(copy);
            return false;
        }
        *list = grown;
    }
    (*list)[*count] = copy;
    (*count)++;
    return true;
}

void freeList(char ***list, int *count) {
    if (*list) {
        for (int i = 0; i < *count; i++)
            free((*list)[i]);
        free(*list);
    }
    *list = nullptr;
    *count = 0;
}

/* Reads one index at *p (zeros, digits, value) and advances. */
hsIndex_t readIndex(const char **p) {
    hsIndex_t idx = {0, 0, 0};
    while (**p >= '0' && **p <= '9') {
        addDigit(&idx, **p);
        (*p)++;
    }
    if (idx.value == 0 && idx.numPreZeros > 0) {
        idx.numPreZeros--;
        idx.numDigits++;
    }
    return idx;
}

/* One bracket group into names (or index texts with flag). */
bool expandOne(const char *hostName, int flag, std::vector<std::string> &out) {
    const char *open = strchr(hostName, '[');
    const char *close = open ? strchr(open, ']') : nullptr;
    if (open == nullptr || close == nullptr) {
        out.emplace_back(hostName);
        return true;
    }
    std::string prefix(hostName, (size_t)(open - hostName));
    std::string suffix(close + 1);
    std::string text(open + 1, (size_t)(close - open - 1));
    const char *p = text.c_str();
    while (*p) {
        hsIndex_t start = readIndex(&p);
        hsIndex_t end = start;
        if (*p == '-' || *p == ':') {
            p++;
            end = readIndex(&p);
            if (*p == ',') p++;
        } else if (*p == ',') {
            p++;
        } else if (*p) {
            p++; /* the checker refuses such text; do not loop */
        }
        std::string fixed((size_t)end.numPreZeros, '0');
        int width = start.numPreZeros + start.numDigits - end.numPreZeros;
        if (width < 0) width = 0;
        for (int v = start.value; v <= end.value; v++) {
            char num[32];
            snprintf(num, sizeof num, "%0*d", width, v);
            if (flag)
                out.push_back(fixed + num);
            else
                out.push_back(prefix + fixed + num + suffix);
            if (v == end.value) break; /* no overflow at INT_MAX */
        }
    }
    return true;
}

int countBrackets(const char *s) {
    int n = 0;
    for (; *s; s++)
        if (*s == '[' || *s == ']') n++;
    return n;
}

ResultArray extArray, singleArray, nameArray;

} // namespace

int64_t checkHostPattern_ext(const char *pattern, int *result) {
    if (result) *result = 0;
    if (pattern == nullptr) {
        setError(result, CND_ERR_SPEC);
        return -1;
    }
    int state = INIT;
    int64_t count = 0;
    bool anyIndex = false;
    hsIndex_t start = {0, 0, 0}, end = {0, 0, 0};
    bool haveEnd = false;
    bool suffixEntered = false;

    auto closeIndex = [&]() -> int {
        if (start.numPreZeros + start.numDigits > 9 || (haveEnd && end.numPreZeros + end.numDigits > 9))
            return CND_ERR_TOO_MANY_DIGITS;
        if (!haveEnd) {
            count += 1;
        } else {
            if (end.numPreZeros + end.numDigits < start.numPreZeros + start.numDigits)
                return CND_ERR_END_FEWER_DIGITS;
            if (start.value > end.value) return CND_ERR_START_GT_END;
            count += (int64_t)end.value - start.value + 1;
            int sz = start.value == 0 && start.numPreZeros > 0 ? start.numPreZeros - 1 : start.numPreZeros;
            int ez = end.value == 0 && end.numPreZeros > 0 ? end.numPreZeros - 1 : end.numPreZeros;
            if (ez > sz) return CND_ERR_END_MORE_ZEROES;
        }
        anyIndex = true;
        start = end = hsIndex_t{0, 0, 0};
        haveEnd = false;
        return 0;
    };

    for (const char *p = pattern;; p++) {
        int cls = charClass(*p);
        int next = hsStatus[state][cls];
        if (next == -1) {
            setError(result, errorOfState(state));
            return -1;
        }
        if (cls == C_DIGIT && next == B_IDX) addDigit(&start, *p);
        if (cls == C_DIGIT && next == E_IDX) {
            haveEnd = true;
            addDigit(&end, *p);
        }
        if (next == COMMA || (next == SUFFIX && !suffixEntered)) {
            if (next == SUFFIX) suffixEntered = true;
            int err = closeIndex();
            if (err) {
                setError(result, err);
                return -1;
            }
        }
        if (next == 99) return anyIndex ? count : 1;
        state = next;
    }
}

char **expandCondensedHostName(const char *hostName, int *numHosts, int flag) {
    nameArray.startIfFresh(numHosts ? *numHosts : 0);
    std::vector<std::string> names;
    if (hostName == nullptr || numHosts == nullptr) return nullptr;
    expandOne(hostName, flag, names);
    for (const auto &n : names) {
        if (!appendCopy(&nameArray.names, &nameArray.count, n.c_str())) {
            setError(nullptr, CND_ERR_NOMEM);
            freeList(&nameArray.names, &nameArray.count);
            *numHosts = 0;
            return nullptr;
        }
    }
    *numHosts = nameArray.count;
    return nameArray.names;
}

char **expandCondensedHostName_r(const char *hostName, int *numHosts, char ***hostList) {
    if (hostName == nullptr || numHosts == nullptr || hostList == nullptr) return nullptr;
    std::vector<std::string> names;
    expandOne(hostName, 0, names);
    for (const auto &n : names) {
        if (!appendCopy(hostList, numHosts, n.c_str())) {
            setError(nullptr, CND_ERR_NOMEM);
            freeList(hostList, numHosts);
            return nullptr;
        }
    }
    return *hostList;
}

namespace {

bool parseInto(const std::string &pattern, int callerCount, int limit, int *result, int64_t *num,
               char ***list, int *idx, int opCode) {
    if (logclass & (LC_EXEC | LC_TRACE))
        tq_syslog(LOG_DEBUG, "%s:%d, condensed_str: %s.", "condensed_parser", 573, pattern.c_str());
    if (countBrackets(pattern.c_str()) > 2) {
        size_t close = pattern.find(']');
        std::string first = pattern.substr(0, close + 1);
        std::string tail = pattern.substr(close + 1);
        int64_t c = checkHostPattern_ext(first.c_str(), result);
        if (c < 0) return false;
        *num += c;
        if ((int64_t)callerCount + *num > limit) {
            setError(result, CND_ERR_ASKED_HOSTS);
            return false;
        }
        std::vector<std::string> names;
        expandOne(first.c_str(), 0, names);
        for (const auto &n : names)
            if (!parseInto(n + tail, callerCount, limit, result, num, list, idx, opCode)) return false;
        return true;
    }
    int64_t c = checkHostPattern_ext(pattern.c_str(), result);
    if (c < 0) return false;
    *num += c;
    if ((int64_t)callerCount + *num > limit) {
        setError(result, CND_ERR_ASKED_HOSTS);
        return false;
    }
    std::vector<std::string> names;
    if (opCode == 0)
        expandOne(pattern.c_str(), 0, names);
    else
        names.push_back(pattern);
    for (const auto &n : names) {
        if (!appendCopy(list, idx, n.c_str())) {
            setError(result, CND_ERR_NOMEM);
            return false;
        }
    }
    return true;
}

char **runParser(ResultArray &arr, const char *hosts, int *numHosts, int limit, int *result, int opCode) {
    if (result) *result = 0;
    if (numHosts == nullptr) return nullptr;
    arr.startIfFresh(*numHosts);
    int64_t num = 0;
    char **got = condensed_parser(hosts, numHosts, limit, result, &num, &arr.names, &arr.count, opCode);
    if (got == nullptr) {
        arr.names = nullptr;
        arr.count = 0;
    }
    return got;
}

} // namespace

char **condensed_parser(const char *pattern, int *numHosts, int limit, int *result, int64_t *num,
                        char ***list, int *idx, int opCode) {
    if (pattern == nullptr || numHosts == nullptr || num == nullptr || list == nullptr || idx == nullptr) {
        setError(result, CND_ERR_SPEC);
        if (numHosts) *numHosts = 0;
        return nullptr;
    }
    if (!parseInto(pattern, *numHosts, limit, result, num, list, idx, opCode)) {
        freeList(list, idx);
        *numHosts = 0;
        return nullptr;
    }
    if (logclass & (LC_EXEC | LC_TRACE))
        for (int i = 0; i < *idx; i++)
            tq_syslog(LOG_DEBUG, "%s:%d, host: %s.", "condensed_parser", 698, (*list)[i]);
    *numHosts = *idx;
    return *list;
}

char **expandCondensedHosts_ext(const char *hosts, int *numHosts, int limit, int *result) {
    return runParser(extArray, hosts, numHosts, limit, result, 0);
}

char **convert_multi_to_single_range(const char *hosts, int *numHosts, int limit, int *result) {
    return runParser(singleArray, hosts, numHosts, limit, result, 1);
}

int expandCondensedHosts_ext_r(const char *hosts, int *numHosts, int limit, int *result, char ***hostList) {
    if (result) *result = 0;
    if (numHosts == nullptr || hostList == nullptr) return -1;
    int64_t c = checkHostPattern_ext(hosts, result);
    if (c < 0) return -1;
    if ((int64_t)*numHosts + c > limit) {
        setError(result, CND_ERR_ASKED_HOSTS);
        *numHosts = 0;
        return -1;
    }
    if (expandCondensedHostName_r(hosts, numHosts, hostList) == nullptr) {
        if (result) *result = CND_ERR_NOMEM;
        return -1;
    }
    return 0;
}
