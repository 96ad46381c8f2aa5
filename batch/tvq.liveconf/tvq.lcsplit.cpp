/* The token splitter: a keyword line, a row, a title line or a bracketed
 * value becomes tokens that reproduce it character for character, each
 * word with its role and the object's name found on the way. */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"

namespace {

bool debugOn() {
    return LiC_debugOn() && !LiC_Psis_persistCheckMode;
}

/* Kinds of the first pass; a bracket group is a kind of its own. */
enum RawKind { R_SPACE, R_TAB, R_SLASH, R_COMMENT, R_BRACKET, R_LF, R_EQUAL, R_INFO };

struct RawToken {
    RawKind kind;
    std::string_view text;
};

struct SplitFailure {
    int code; /* 1 row format, -1 anything else */
};

/* Cuts text into raw tokens; false for an unmatched bracket or a comment
 * that has no line end. */
bool scan(std::string_view t, char sectionType, std::vector<RawToken> &out) {
    size_t i = 0, n = t.size();
    while (i < n) {
        char c = t[i];
        RawKind kind;
        size_t end = i + 1;
        if (c == '(' || c == '[') {
            char close = c == '(' ? ')' : ']';
            int depth = 0;
            size_t j = i;
            for (; j < n; j++) {
                if (t[j] == c)
                    depth++;
                else if (t[j] == close && --depth == 0)
                    break;
            }
            if (j >= n) return false;
            out.push_back({R_BRACKET, t.substr(i, j + 1 - i)});
            i = j + 1;
            continue;
        }
        if (c == '#') {
            size_t j = t.find_first_of("\r\n", i);
            if (j == std::string_view::npos) return false;
            out.push_back({R_COMMENT, t.substr(i, j - i)});
            i = j;
            continue;
        }
        if (c == ' ')
            kind = R_SPACE;
        else if (c == '\t')
            kind = R_TAB;
        else if (c == '\n')
            kind = R_LF;
        else if (c == '=')
            kind = sectionType == 'V' ? R_INFO : R_EQUAL;
        else if (c == '\\')
            kind = (i + 1 == n || LiC_isBlankChar(t[i + 1]) || t[i + 1] == '\n') ? R_SLASH : R_INFO;
        else
            kind = R_INFO;
        if (!out.empty() && out.back().kind == kind && kind != R_BRACKET && kind != R_COMMENT &&
            out.back().text.data() + out.back().text.size() == t.data() + i) {
            out.back().text = std::string_view(out.back().text.data(), out.back().text.size() + 1);
        } else {
            out.push_back({kind, t.substr(i, end - i)});
        }
        i = end;
    }
    return true;
}

int charTypeOf(RawKind k) {
    switch (k) {
    case R_SPACE: return C_SPACE;
    case R_TAB: return C_TAB;
    case R_SLASH: return C_SLASH;
    case R_COMMENT: return C_COMMENTS;
    case R_BRACKET: return C_PARENTHERES;
    case R_LF: return C_LINEFEED_N;
    case R_EQUAL: return C_EQUALSIGN;
    case R_INFO: return C_INFO;
    }
    return C_ERR;
}

/* A token owns its text (or list) from the moment it is made. */
struct TokenHolder {
    _itemInfoEntry *t;
    TokenHolder() : t(static_cast<_itemInfoEntry *>(calloc(1, sizeof(_itemInfoEntry)))) {
        if (t == nullptr) throw std::bad_alloc();
    }
    ~TokenHolder() { LiC_freeItemInfoEntry(t); }
    _itemInfoEntry *release() {
        _itemInfoEntry *r = t;
        t = nullptr;
        return r;
    }
};

char *copyText(std::string_view s) {
    char *c = static_cast<char *>(malloc(s.size() + 1));
    if (c == nullptr) throw std::bad_alloc();
    memcpy(c, s.data(), s.size());
    c[s.size()] = '\0';
    return c;
}

void append(LIST_T *list, TokenHolder &h) {
    if (listInsertEntryAtBack(list, reinterpret_cast<LIST_ENTRY_T *>(h.t)) < 0) throw std::bad_alloc();
    h.release();
}

/* The n-th column title (0-based) of a section's title list, or null. */
const char *titleAt(const _section *section, int n) {
    if (section == nullptr || section->titleList == nullptr || n < 0) return nullptr;
    LIST_T *titles = section->titleList;
    for (LIST_ENTRY_T *e = titles->forw; e != reinterpret_cast<LIST_ENTRY_T *>(titles); e = e->forw) {
        auto *t = reinterpret_cast<_itemInfoEntry *>(e);
        if (t->name != C_INFO || t->isMultiValue) continue;
        if (n-- == 0) return static_cast<const char *>(t->data);
    }
    return nullptr;
}

bool holdsName(const char *s) {
    if (s == nullptr) return false;
    std::string up = s;
    for (char &c : up)
        c = (char)toupper((unsigned char)c);
    return up.find("NAME") != std::string::npos;
}

/* Stores the object's name, without blanks and parentheses around it. */
void takeName(std::string_view text, char *nameBuf) {
    size_t b = 0, e = text.size();
    while (b < e && (LiC_isBlankChar(text[b]) || text[b] == '('))
        b++;
    while (e > b && (LiC_isBlankChar(text[e - 1]) || text[e - 1] == ')'))
        e--;
    std::string_view name = text.substr(b, e - b);
    if (name.size() >= LIC_NAME_BUF) {
        std::string shown(name);
        if (!LiC_Psis_persistCheckMode)
            tq_syslog(LOG_DEBUG, "%s: name<%s> max than <%d>", "LiC_fillListWithOneItem", shown.c_str(),
                      LIC_NAME_BUF);
        LiC_setPersistFail(LIC_PSIS_INTERNAL, nullptr);
        throw SplitFailure{-1};
    }
    memcpy(nameBuf, name.data(), name.size());
    nameBuf[name.size()] = '\0';
}

void split(std::string_view text, LIST_T *list, _section *section, char sectionType, bool multiValue,
           char *nameBuf);

/* A bracket group as a token list. */
LIST_T *splitGroup(std::string_view group, _section *section, char sectionType) {
    LIST_T *inner = listCreate("multiValueList");
    if (inner == nullptr) throw std::bad_alloc();
    try {
        split(group, inner, section, sectionType, true, nullptr);
    } catch (...) {
        listDestroy(inner, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
        throw;
    }
    return inner;
}

void split(std::string_view text, LIST_T *list, _section *section, char sectionType, bool multiValue,
           char *nameBuf) {
    std::string_view body = text;
    const char *closing = nullptr;
    if (multiValue) {
        /* Only a text that its own brackets enclose: anything else would
         * not come back as it was. */
        if (text.size() < 2 || (text[0] != '(' && text[0] != '[')) throw SplitFailure{-1};
        closing = text[0] == '(' ? ")" : "]";
        if (text.back() != closing[0]) throw SplitFailure{-1};
        TokenHolder open;
        open.t->name = C_PARENTHERES;
        open.t->data = copyText(text.substr(0, 1));
        append(list, open);
        body = text.substr(1, text.size() - 2);
    }
    std::vector<RawToken> raw;
    if (!scan(body, sectionType, raw)) {
        if (debugOn())
            tq_syslog(LOG_DEBUG, "%s: Unless isLastChar is 1, curCharType cannot be 0.",
                      "LiC_fillListWithOneItem");
        throw SplitFailure{-1};
    }

    bool top = !multiValue;
    /* Horizontal lines: whether the next word starts a keyword, and whether
     * the words that follow belong to the first keyword naming the object. */
    bool newKey = true, lineEndsContinued = false, nameKeySeen = false, inNameKey = false, nameTaken = false;
    /* Vertical rows: the column being filled and whether the last token was
     * a plain word that a bracket group may join. */
    int column = -1;
    bool joinable = false;
    for (const RawToken &r : raw) {
        TokenHolder h;
        int kind = charTypeOf(r.kind);
        bool isValue = r.kind == R_INFO || r.kind == R_BRACKET;
        if (r.kind == R_BRACKET) {
            h.t->isMultiValue = 1;
            h.t->data = splitGroup(r.text, section, sectionType);
        } else {
            h.t->data = copyText(r.text);
        }
        if (!top) {
            if (r.kind == R_BRACKET) kind = C_INFO;
        } else if (sectionType == 'H') {
            if (r.kind == R_LF) {
                newKey = !lineEndsContinued;
                lineEndsContinued = false;
            } else if (r.kind == R_SLASH) {
                lineEndsContinued = true;
            } else if (r.kind != R_SPACE && r.kind != R_TAB) {
                lineEndsContinued = false;
            }
            if (isValue) {
                if (newKey) {
                    kind = C_KEY;
                    newKey = false;
                    inNameKey = !nameKeySeen && r.kind == R_INFO && holdsName(static_cast<char *>(h.t->data));
                    nameKeySeen = nameKeySeen || inNameKey;
                } else {
                    kind = C_VALUE;
                    if (nameBuf && inNameKey && !nameTaken && r.kind == R_INFO) {
                        takeName(r.text, nameBuf);
                        nameTaken = true;
                    }
                }
            }
        } else if (sectionType == 'V') {
            if (isValue) {
                if (!(r.kind == R_BRACKET && joinable)) column++;
                const char *title = titleAt(section, column);
                if (title == nullptr || *title == '\0') throw SplitFailure{1};
                h.t->titleName = copyText(title);
                kind = C_VALUE;
                if (nameBuf && !nameTaken && holdsName(title)) {
                    if (r.kind == R_INFO) {
                        takeName(r.text, nameBuf);
                    } else {
                        char *s = LiC_getStringFromItemInfoList(static_cast<LIST_T *>(h.t->data));
                        if (s == nullptr) throw std::bad_alloc();
                        std::string text = s;
                        free(s);
                        takeName(text, nameBuf);
                    }
                    nameTaken = true;
                }
            }
            joinable = r.kind == R_INFO;
        }
        h.t->name = kind;
        append(list, h);
    }
    if (top && sectionType == 'V') {
        int titles = section ? section->titleCnt : 0;
        if (column + 1 != titles) throw SplitFailure{1};
    }
    if (closing) {
        TokenHolder close;
        close.t->name = C_PARENTHERES;
        close.t->data = copyText(closing);
        append(list, close);
    }
}

} // namespace

int LiC_fillListWithOneItem(const char *text, LIST_T *list, _section *section, int multiValue,
                            char *nameBuf) {
    if (text == nullptr || list == nullptr) return -1;
    /* On failure the list is left as it was. */
    LIST_ENTRY_T *lastBefore = list->back;
    char sectionType = section ? section->sectionType : 0;
    int rc = 0;
    try {
        split(text, list, section, sectionType, multiValue != 0, nameBuf);
    } catch (const SplitFailure &f) {
        rc = f.code;
        if (rc == 1 && debugOn())
            tq_syslog(LOG_DEBUG, "%s: format error: <%s>", "LiC_fillListWithOneItem", text);
    } catch (const std::bad_alloc &) {
        if (!LiC_Psis_persistCheckMode)
            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_fillListWithOneItem", "calloc");
        rc = -1;
    }
    if (rc != 0) {
        while (list->back != lastBefore) {
            LIST_ENTRY_T *e = list->back;
            listRemoveEntry(list, e);
            LiC_freeItemInfoEntry(reinterpret_cast<_itemInfoEntry *>(e));
        }
    }
    return rc;
}
