/* Job affinity requirements: reader, writer and release. */
#include "batch/tvq.require/tvq.jobaff.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.require/tvq.reqterms.h"
#include "kernel/modules/util/lib.table.h"

namespace {

using tvqReq::trimmed;

/* Tried in this order; the kind of each is its index.  Also reserved as
 * attribute names. */
const char *const keywords[] = {"attribute", "samehost", "samecu"};

char syntaxErr[JOBAFF_ERR_SIZE];

const int kSyntax = -1;
const int kForm = -10;
const int kMemory = -5;

bool isWs(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

int markCode(char c) {
    switch (c) {
    case '#': return JOBAFF_MARK_HASH;
    case '!': return JOBAFF_MARK_BANG;
    case '~': return JOBAFF_MARK_TILDE;
    default: return 0;
    }
}

const char *markText(int mark) {
    switch (mark) {
    case JOBAFF_MARK_HASH: return "#";
    case JOBAFF_MARK_BANG: return "!";
    case JOBAFF_MARK_TILDE: return "~";
    default: return "";
    }
}

bool selected(int mark, int mask) {
    if (mark == JOBAFF_MARK_HASH || mark == JOBAFF_MARK_TILDE) return (mask & JOBAFF_DUMP_HASH_TILDE) != 0;
    return (mask & JOBAFF_DUMP_NONE_BANG) != 0;
}

/* What lies between "keyword (" and the closing character: the keyword,
 * white space, one character and white space are dropped from the front,
 * the last character from the back. */
std::string inside(const std::string &text, size_t keywordLen) {
    size_t b = keywordLen;
    while (b < text.size() && isWs(text[b]))
        b++;
    if (b < text.size()) b++;
    while (b < text.size() && isWs(text[b]))
        b++;
    size_t e = text.size() > 0 ? text.size() - 1 : 0;
    return e > b ? text.substr(b, e - b) : std::string();
}

bool validName(const std::string &name) {
    if (name.empty() || name.size() > JOBAFF_NAME_MAX) return false;
    if (!isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && !strchr("=-_.", c)) return false;
    for (const char *k : keywords)
        if (name == k) return false;
    return true;
}

struct Term {
    std::string name;
    int mark;
};

/* The names by a small hash table: a repeat is found there, and the
 * request is built in the table's walking order. */
struct NameTable {
    hTab tab;
    NameTable() { h_initTab_(&tab, 7); }
    ~NameTable() { h_freeTab_(&tab, nullptr); }
    NameTable(const NameTable &) = delete;
    NameTable &operator=(const NameTable &) = delete;
};

int attributeList(const std::string &text, bool strict, std::vector<Term> &terms) {
    NameTable names;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isWs(text[i]))
            i++;
        if (i >= text.size()) break;
        size_t end = i;
        while (end < text.size() && !isWs(text[end]))
            end++;
        std::string word = text.substr(i, end - i);
        i = end;
        int mark = markCode(word[0]);
        if (mark != 0) {
            if (word.size() == 1) {
                setJobaffReqSynErrMsg(
                    "Error in the attributes string: The attribute name was empty after \"%c\"", word[0]);
                return kSyntax;
            }
            word.erase(0, 1);
        } else {
            mark = JOBAFF_MARK_NONE;
        }
        if (!validName(word)) {
            setJobaffReqSynErrMsg("Error in the attributes string: The attribute is not valid \"%s\"",
                                  word.c_str());
            return kSyntax;
        }
        int isNew = 0;
        hEnt *ent = h_addEnt_(&names.tab, word.c_str(), &isNew);
        if (ent == nullptr) throw std::bad_alloc();
        if (!isNew && strict) {
            setJobaffReqSynErrMsg("Error in attributes string: Duplicate attribute \"%s\"", word.c_str());
            return kSyntax;
        }
        if (ent->hData == nullptr) {
            ent->hData = static_cast<int *>(malloc(sizeof(int)));
            if (ent->hData == nullptr) throw std::bad_alloc();
        }
        *ent->hData = mark;
    }
    sTab cursor;
    for (hEnt *e = h_firstEnt_(&names.tab, &cursor); e != nullptr; e = h_nextEnt_(&cursor))
        terms.push_back({e->keyname, *e->hData});
    return 0;
}

/* Digits that make a number of at most INT_MAX: a longer one would wrap
 * into some other job's ID. */
bool intDigits(const std::string &digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) return true;
    std::string significant = digits.substr(lead);
    return significant.size() < 10 || (significant.size() == 10 && significant <= "2147483647");
}

/* Digits, optionally followed by '[' digits ']' closing the text. */
bool jobIdForm(const std::string &id) {
    size_t open = id.find('[');
    size_t close = id.find(']');
    if (open == std::string::npos && close == std::string::npos) return intDigits(id);
    if (open == std::string::npos || close == std::string::npos) return false;
    if (open == 0 || close != id.size() - 1 || close < open + 2) return false;
    return intDigits(id.substr(0, open)) && intDigits(id.substr(open + 1, close - open - 1));
}

struct AttrReq *newAttrReq(const std::vector<Term> &terms) {
    auto *a = static_cast<struct AttrReq *>(calloc(1, sizeof(struct AttrReq)));
    if (a == nullptr) return nullptr;
    size_t n = terms.size();
    a->names = static_cast<char **>(calloc(n, sizeof(char *)));
    a->marks = static_cast<int *>(calloc(n, sizeof(int)));
    if (a->names == nullptr || a->marks == nullptr) {
        freeupAttrReq(a);
        return nullptr;
    }
    for (const auto &t : terms) {
        char *copy = strdup(t.name.c_str());
        if (copy == nullptr) {
            freeupAttrReq(a);
            return nullptr;
        }
        a->names[a->count] = copy;
        a->marks[a->count] = t.mark;
        a->count++;
    }
    return a;
}

int parse(const std::string &original, struct JobAffReq *aff, bool strict) {
    std::string text = trimmed(original);
    if (text.empty()) {
        setJobaffReqSynErrMsg("Error in the jobaff requirement: The jobaff requirement string was empty");
        return kSyntax;
    }
    int lead = markCode(text[0]);
    if (lead != 0 && text.size() > 1 && isWs(text[1])) {
        setJobaffReqSynErrMsg("Error in the \"%s\" string: Space is not allowed after \"%c\"", text.c_str(),
                              text[0]);
        return kForm;
    }
    /* The keywords are matched as prefixes, so "attributes(a)" is the
     * attribute form with a missing parenthesis.  A mark may stand only
     * before samehost and samecu. */
    int type = -1;
    const char *rest = text.c_str() + (lead != 0 ? 1 : 0);
    for (int k = 0; k < 3 && type < 0; k++)
        if (strncmp(rest, keywords[k], strlen(keywords[k])) == 0 && (k != JOBAFF_ATTRIBUTE || lead == 0))
            type = k;
    if (type >= 0 && strict) {
        const char *kw = keywords[type];
        size_t at = (lead != 0 ? 1 : 0) + strlen(kw);
        while (at < text.size() && isWs(text[at]))
            at++;
        if (at >= text.size() || text[at] != '(') {
            if (type == JOBAFF_ATTRIBUTE)
                setJobaffReqSynErrMsg("Error in the attributes string near \"%s\": Expecting \"%c\"", kw,
                                      '(');
            else
                setJobaffReqSynErrMsg("Error in the \"%s\" string near \"%s\": Expecting \"%c\"", kw, kw,
                                      '(');
            return kForm;
        }
        if (text.back() != ')') {
            setJobaffReqSynErrMsg("Error in the attributes string near \"%s\": Expecting \"%c\"",
                                  text.c_str() + at, ')');
            return kForm;
        }
    }

    if (type < 0 || type == JOBAFF_ATTRIBUTE) {
        std::string list = trimmed(type < 0 ? text : inside(text, strlen(keywords[JOBAFF_ATTRIBUTE])));
        if (list.empty()) {
            setJobaffReqSynErrMsg("Error in the jobaff requirement: The attribute string was empty");
            return kSyntax;
        }
        std::vector<Term> terms;
        int rc = attributeList(list, strict, terms);
        if (rc != 0) return rc;
        aff->type = JOBAFF_ATTRIBUTE;
        if ((aff->req = newAttrReq(terms)) == nullptr) {
            setJobaffReqSynErrMsg("Memory allocation fail");
            return kMemory;
        }
        return 0;
    }

    const char *kw = keywords[type];
    int mark = lead != 0 ? lead : JOBAFF_MARK_NONE;
    std::string body = text.substr(lead != 0 ? 1 : 0);
    if (strict && body.compare(0, strlen(kw), kw) != 0) {
        setJobaffReqSynErrMsg("Error in the \"%s\" string: \"%s\" was not found", kw, kw);
        return kSyntax;
    }
    std::string id = trimmed(inside(body, strlen(kw)));
    if (id.empty()) {
        setJobaffReqSynErrMsg("Error in the \"%s\" string: The job ID was empty", kw);
        return kSyntax;
    }
    int64_t jobId = jobIdForm(id) ? tvq_str2jobid(id.c_str()) : -1;
    if (jobId < 0) {
        setJobaffReqSynErrMsg("Error in the \"%s\" string: The job ID was not valid \"%s\"", kw, id.c_str());
        return kSyntax;
    }
    auto *same = static_cast<struct SameHReq *>(calloc(1, sizeof(struct SameHReq)));
    if (same == nullptr) {
        setJobaffReqSynErrMsg("Memory allocation fail");
        return kMemory;
    }
    same->jobId = jobId;
    same->mark = mark;
    aff->type = type;
    aff->req = same;
    return 0;
}

} // namespace

void setJobaffReqSynErrMsg(const char *fmt, ...) {
    syntaxErr[0] = '\0';
    if (fmt == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(syntaxErr, sizeof syntaxErr, fmt, ap);
    va_end(ap);
}

char *getJobaffReqSynErrMsg(void) {
    return syntaxErr;
}

int parseJobAff(const char *text, struct JobAffReq **result, int flags) {
    if ((flags & JOBAFF_STORE) && result == nullptr) return kMemory;
    auto *aff = static_cast<struct JobAffReq *>(calloc(1, sizeof(struct JobAffReq)));
    if (aff == nullptr) {
        setJobaffReqSynErrMsg("Memory allocation fail");
        return kMemory;
    }
    int rc;
    try {
        rc = parse(text != nullptr ? text : "", aff, (flags & JOBAFF_STRICT) != 0);
    } catch (const std::bad_alloc &) {
        setJobaffReqSynErrMsg("Memory allocation fail");
        rc = kMemory;
    }
    if (rc != 0 || !(flags & JOBAFF_STORE)) {
        freeupJobAffReq(aff);
        return rc;
    }
    freeupJobAffReq(*result);
    *result = aff;
    return 0;
}

char *dumpJobAffReq(const struct JobAffReq *req, int mask) {
    if (req == nullptr) return nullptr;
    if (req->type != JOBAFF_ATTRIBUTE && req->type != JOBAFF_SAMEHOST && req->type != JOBAFF_SAMECU) {
        tq_syslog(LOG_WARNING, "%s: Unsupported jobaff type <%d>.", "dumpJobAffReq()", req->type);
        return nullptr;
    }
    if (req->req == nullptr) return nullptr;
    try {
        std::string out;
        if (req->type == JOBAFF_ATTRIBUTE) {
            const auto *a = static_cast<const struct AttrReq *>(req->req);
            std::string terms;
            for (int i = 0; i < a->count; i++) {
                if (!selected(a->marks[i], mask)) continue;
                if (!terms.empty()) terms += ' ';
                terms += markText(a->marks[i]);
                terms += a->names[i];
            }
            if (terms.empty()) return nullptr;
            out = "attribute(" + terms + ")";
        } else {
            const auto *s = static_cast<const struct SameHReq *>(req->req);
            if (!selected(s->mark, mask)) return nullptr;
            out = std::string(markText(s->mark)) + keywords[req->type] + "(" + tvq_jobid2str(s->jobId) + ")";
        }
        return strdup(out.c_str());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void freeupAttrReq(struct AttrReq *req) {
    if (req == nullptr) return;
    for (int i = 0; req->names != nullptr && i < req->count; i++)
        free(req->names[i]);
    free(req->names);
    free(req->marks);
    free(req);
}

void freeupSameHReq(struct SameHReq *req) {
    free(req);
}

void freeupJobAffReq(struct JobAffReq *req) {
    if (req == nullptr) return;
    if (req->type == JOBAFF_ATTRIBUTE)
        freeupAttrReq(static_cast<struct AttrReq *>(req->req));
    else
        freeupSameHReq(static_cast<struct SameHReq *>(req->req));
    free(req);
}
