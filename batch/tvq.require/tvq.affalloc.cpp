/* Affinity allocation tree, its text form and the per-host records. */
#include "batch/tvq.require/tvq.affalloc.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <string_view>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "kernel/modules/util/lib.table.h"

namespace {

using sv = std::string_view;

// The inverse of letterCode. A code without a letter gives '\0', which writeResreq treats as a
// failure rather than writing an unreadable text.
char puLetter(int code) {
    switch (code) {
    case AFF_PU_NONE: return 'o';
    case AFF_PU_NUMA: return 'n';
    case AFF_PU_SOCKET: return 's';
    case AFF_PU_CORE: return 'c';
    case AFF_PU_THREAD: return 't';
    default: return '\0';
    }
}

/* The code of a letter among the allowed ones, or -1. */
int letterCode(char c, const char *allowed) {
    // The '\0' has to be ruled out first, because strchr also finds the terminator of the allowed
    // list. Callers pass '\0' when the text ends too early. The default below can only be 't', as
    // the lists passed in hold no other letters.
    if (c == '\0' || strchr(allowed, c) == nullptr) return -1;
    switch (c) {
    case 'o': return AFF_PU_NONE;
    case 'n': return AFF_PU_NUMA;
    case 's': return AFF_PU_SOCKET;
    case 'c': return AFF_PU_CORE;
    default: return AFF_PU_THREAD;
    }
}

// The %m stands for the text of errno, so this belongs directly after the failing call.
void memFail(const char *fn, const char *call) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, call);
}

/* The whole of s as a decimal int (an optional sign, then digits). */
bool readInt(sv s, int *out) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    // An empty text and a lone sign are both refused here.
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Stopping inside the loop keeps v from overflowing on long digit strings. The bound is
        // one above the largest int so that "-2147483648" gets through; a positive 2147483648 is
        // refused after the sign has been applied.
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > 2147483647LL) return false;
    *out = (int)v;
    return true;
}

// The view is not null-terminated, so strtof works on a copy. The number must take up the whole
// text and be in range; errno is cleared beforehand because strtof does not reset it on success.
bool readFloat(sv s, float *out) {
    if (s.empty() || s.size() > 64) return false;
    std::string t(s);
    char *end = nullptr;
    errno = 0;
    float f = strtof(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || errno == ERANGE) return false;
    *out = f;
    return true;
}

/* An array that doubles from its first capacity as entries are added. */
template <typename T> bool grow(T **arr, int *cap, int count, int first, const char *fn) {
    // Callers start with a null array and a capacity of 0. With a first capacity of 4 the array
    // grows to 4, 8, 16 entries. On failure the old array and capacity stay as they were, so the
    // owner can still release them.
    if (count < *cap) return true;
    int ncap = *cap == 0 ? first : *cap * 2;
    T *n = (T *)realloc(*arr, sizeof(T) * (size_t)ncap);
    if (n == nullptr) {
        memFail(fn, *cap == 0 ? "calloc" : "realloc");
        return false;
    }
    // New entries must be zeroed: the parsers count an entry before it is filled, and releasing a
    // half-read one relies on null pointers and zero counts.
    memset((void *)(n + *cap), 0, sizeof(T) * (size_t)(ncap - *cap));
    *arr = n;
    *cap = ncap;
    return true;
}

void logMissing(const char *fn, const char *what, sv s) {
    std::string t(s);
    tq_syslog(LOG_ERR, "%s: cannot find the delimiter '%s' in the string <%s>.", fn, what, t.c_str());
}

void logEmpty(const char *fn) {
    tq_syslog(LOG_ERR, "%s: input string is NULL or zero-length", fn);
}

// Reads one unit path: "/0/1/5" becomes the ids 0, 1 and 5. The list is reset before anything else
// and emptied again on failure, so a failed call leaves no ids for the caller to free; old
// contents are overwritten, not released.
bool parsePU(sv s, AffinityPuList *pu) {
    const char *fn = "parseAffinityAlloc4PU";
    pu->numIds = 0;
    pu->ids = nullptr;
    if (s.size() < 2) {
        logEmpty(fn);
        return false;
    }
    // Drops the place of the leading '/', so that the loop sees pieces separated by '/' only.
    sv rest = s.substr(1);
    int cap = 0;
    for (;;) {
        size_t slash = rest.find('/');
        sv piece = rest.substr(0, slash);
        unsigned v = 0;
        // An empty piece, as in "/0//1" or after a trailing '/', makes the path invalid.
        bool ok = !piece.empty();
        for (char c : piece) {
            if (c < '0' || c > '9') {
                ok = false;
                break;
            }
            v = (v * 10 + (unsigned)(c - '0')) & 0xffffu; /* ids are 16-bit */
        }
        if (!ok) {
            std::string t(s);
            tq_syslog(LOG_ERR, "%s: incorrect processor unit path <%s>.", fn, t.c_str());
            FREEUP(pu->ids);
            pu->numIds = 0;
            return false;
        }
        if (!grow(&pu->ids, &cap, pu->numIds, 4, fn)) {
            FREEUP(pu->ids);
            pu->numIds = 0;
            return false;
        }
        pu->ids[pu->numIds++] = (uint16_t)v;
        if (slash == sv::npos) return true;
        rest = rest.substr(slash + 1);
    }
}

/* Hands each run from an open character to the next close character,
 * from position from on, to each; the number of runs, or -1 when a close
 * is missing (logged) or each refused a run. */
template <typename F> int eachGroup(sv s, size_t from, char open, char close, const char *fn, F each) {
    // Runs do not nest: each ends at the first close character after its open one, and text
    // between runs is skipped. "(a)(b)" hands over "a" and "b" and returns 2. The callers take
    // both 0 and -1 as failure.
    int n = 0;
    for (size_t o = from; (o = s.find(open, o)) != sv::npos; n++) {
        size_t c = s.find(close, o + 1);
        if (c == sv::npos) {
            std::string t(s);
            tq_syslog(LOG_ERR, "%s: cannot find the matching delimiter '%c' in the string <%s>.", fn, close,
                      t.c_str());
            return -1;
        }
        if (!each(s.substr(o + 1, c - o - 1))) return -1;
        o = c + 1;
    }
    return n;
}

// Reads "/0/1,/0/2:c:o:0" as two unit paths, the unit type c, the exclusive type o and the value
// 0. On failure the lists read so far stay in st, to be released with the enclosing record.
bool parseSubtask(sv s, AffinitySubtaskData *st) {
    const char *fn = "parseAffinityAlloc4Subtask";
    if (s.empty()) return logEmpty(fn), false;
    size_t colon = s.find(':');
    if (colon == sv::npos) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: cannot find the delimiter ':' in the string <%s>", fn, t.c_str());
        return false;
    }
    sv paths = s.substr(0, colon);
    int cap = 0;
    const char *lfn = "parseAffinityAlloc4PUList";
    if (paths.empty()) return logEmpty(lfn), false;
    for (;;) {
        size_t comma = paths.find(',');
        if (!grow(&st->puLists, &cap, st->numPuLists, 8, lfn)) return false;
        // The list is counted only after it has been read, since parsePU releases its own ids on
        // failure. Nothing is lost by leaving the failed entry uncounted.
        if (!parsePU(paths.substr(0, comma), &st->puLists[st->numPuLists])) return false;
        st->numPuLists++;
        if (comma == sv::npos) break;
        paths = paths.substr(comma + 1);
    }
    /* ":" unit ":" exclusive ":" value */
    char pu = colon + 1 < s.size() ? s[colon + 1] : '\0';
    // The three fields sit at fixed distances from the first colon: 1 for the unit, 3 for the
    // exclusive type, 5 for the value. Only the exclusive type may be 'o' (none).
    if ((st->puType = letterCode(pu, "cnst")) < 0) {
        tq_syslog(LOG_ERR, "%s: incorrect processor unit type <%c>. Type must be one of 'n', 's', 'c' or 't'",
                  fn, pu != '\0' ? pu : ' ');
        return false;
    }
    char ex = colon + 3 < s.size() ? s[colon + 3] : '\0';
    if ((st->exclType = letterCode(ex, "cnost")) < 0) {
        tq_syslog(
            LOG_ERR,
            "%s: incorrect exclusive processor unit type <%c>. Type must be one of 'n', 's', 'c', 't' or 'o'",
            fn, ex != '\0' ? ex : ' ');
        return false;
    }
    // The length test comes first because substr throws when it starts beyond the end. A start
    // exactly at the end gives an empty text, which readInt refuses.
    if (colon + 5 > s.size() || !readInt(s.substr(colon + 5), &st->subtaskValue)) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: incorrect subtask value in the string <%s>.", fn, t.c_str());
        return false;
    }
    return true;
}

// Reads "0;/0/1:c:o:0;" as NUMA node 0 with one subtask. At least one subtask is required.
bool parseTask(sv s, AffinityTaskData *tk) {
    const char *fn = "parseAffinityAlloc4Task";
    if (s.empty()) return logEmpty(fn), false;
    size_t semi = s.find(';');
    if (semi == sv::npos) return logMissing(fn, ";", s), false;
    if (!readInt(s.substr(0, semi), &tk->numaId)) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: incorrect NUMA node in the string <%s>.", fn, t.c_str());
        return false;
    }
    sv rest = s.substr(semi + 1);
    int cap = 0;
    // A subtask is taken only once its closing ';' is found, so the last one needs that character
    // too.
    for (size_t end; (end = rest.find(';')) != sv::npos; rest = rest.substr(end + 1)) {
        if (!grow(&tk->subtasks, &cap, tk->numSubtasks, 8, fn)) return false;
        /* Counted first so that a half-read subtask is released too. */
        AffinitySubtaskData *st = &tk->subtasks[tk->numSubtasks++];
        if (!parseSubtask(rest.substr(0, end), st)) return false;
    }
    if (tk->numSubtasks == 0) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: cannot find subtask information in the string <%s>.", fn, t.c_str());
        return false;
    }
    return true;
}

// Reads "12.50;hostA(0;/0/1:c:o:0;)" as memory size 12.5, host name hostA and one task per pair of
// parentheses. The name is whatever stands between the first ';' and the next '('. After a failure
// the host is partly filled and is released through its requirement.
bool parseHost(sv s, AffinityHostData *h) {
    const char *fn = "parseAffinityAlloc4Host";
    if (s.empty()) return logEmpty(fn), false;
    size_t semi = s.find(';');
    if (semi == sv::npos) return logMissing(fn, ";", s), false;
    if (!readFloat(s.substr(0, semi), &h->memSize)) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: incorrect memory size in the string <%s>.", fn, t.c_str());
        return false;
    }
    size_t open = s.find('(', semi + 1);
    if (open == sv::npos) return logMissing(fn, "(", s), false;
    std::string name(s.substr(semi + 1, open - semi - 1));
    if ((h->hostName = strdup(name.c_str())) == nullptr) return memFail(fn, "strdup"), false;
    int cap = 0;
    int n = eachGroup(s, open, '(', ')', fn, [&](sv task) {
        if (!grow(&h->tasks, &cap, h->numTasks, 8, fn)) return false;
        /* Counted first so that a half-read task is released too. */
        return parseTask(task, &h->tasks[h->numTasks++]);
    });
    if (n == 0) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: cannot find task information in the string <%s>.", fn, t.c_str());
    }
    return n > 0;
}

// Reads the inside of one pair of braces, such as "c;0;[12.50;hostA(0;/0/1:c:o:0;)]": binding
// level, memory policy, then one host per pair of brackets. The text must not be empty, since its
// first character is read unchecked; the caller handles the empty group itself.
bool parseResreq(sv s, AffinityResReqData *r) {
    const char *fn = "parseAffinityAlloc4Resreq";
    if ((r->bindLevel = letterCode(s[0], "cnost")) < 0) {
        std::string t(s);
        tq_syslog(LOG_ERR,
                  "%s: the first character <%c> in the string <%s> must be one of 'n', 's', 'c' or 't'.", fn,
                  s[0], t.c_str());
        return false;
    }
    // Position 1 is the place of the first ';', so the search for the one that ends the memory
    // policy starts at 2.
    size_t semi = s.size() > 2 ? s.find(';', 2) : sv::npos;
    if (semi == sv::npos) return logMissing(fn, ";", s), false;
    if (!readInt(s.substr(2, semi - 2), &r->memPolicy)) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: incorrect memory policy in the string <%s>.", fn, t.c_str());
        return false;
    }
    if (semi + 1 >= s.size() || s[semi + 1] != '[') return logMissing(fn, "[", s), false;
    int cap = 0;
    int n = eachGroup(s, semi + 1, '[', ']', fn, [&](sv host) {
        if (!grow(&r->hosts, &cap, r->numHosts, 16, fn)) return false;
        // The host is counted before it is parsed, so that releasing the requirement also releases
        // a host that failed halfway.
        return parseHost(host, &r->hosts[r->numHosts++]);
    });
    if (n == 0) {
        std::string t(s);
        tq_syslog(LOG_ERR, "%s: cannot find host affinity allocation in the string <%s>.", fn, t.c_str());
    }
    return n > 0;
}

/* Appends one requirement group to the text. */
bool writeResreq(std::string &out, const AffinityResReqData *r) {
    // A missing requirement is written as an empty group, which keeps the positions of the others;
    // the parser turns it back into a null entry.
    if (r == nullptr) {
        out += "{}";
        return true;
    }
    // Stores the letter of a code and tells whether there is one. When there is none the whole
    // write fails, leaving a partial text in out that the caller has to discard.
    auto letter = [](int code, char *c) { return (*c = puLetter(code)) != '\0'; };
    char c;
    char num[64];
    if (!letter(r->bindLevel, &c)) return false;
    snprintf(num, sizeof num, "{%c;%d;", c, r->memPolicy);
    out += num;
    for (int h = 0; r->hosts != nullptr && h < r->numHosts; h++) {
        const AffinityHostData *hd = &r->hosts[h];
        // The size is rounded to two decimals, so 12.345 does not survive a round trip exactly.
        // Even the largest float, with 39 digits before the point, fits in num.
        snprintf(num, sizeof num, "[%.2f;", hd->memSize);
        out += num;
        if (hd->hostName != nullptr) out += hd->hostName;
        for (int t = 0; hd->tasks != nullptr && t < hd->numTasks; t++) {
            const AffinityTaskData *tk = &hd->tasks[t];
            snprintf(num, sizeof num, "(%d;", tk->numaId);
            out += num;
            for (int s = 0; tk->subtasks != nullptr && s < tk->numSubtasks; s++) {
                const AffinitySubtaskData *st = &tk->subtasks[s];
                for (int p = 0; st->puLists != nullptr && p < st->numPuLists; p++) {
                    // Paths of one subtask are joined by commas and ids within a path are led by
                    // '/': the lists {0,1} and {4} give "/0/1,/4".
                    if (p > 0) out += ',';
                    for (int i = 0; st->puLists[p].ids != nullptr && i < st->puLists[p].numIds; i++)
                        out += "/" + std::to_string(st->puLists[p].ids[i]);
                }
                char pu, ex;
                if (!letter(st->puType, &pu) || !letter(st->exclType, &ex)) return false;
                snprintf(num, sizeof num, ":%c:%c:%d;", pu, ex, st->subtaskValue);
                out += num;
            }
            out += ')';
        }
        out += ']';
    }
    out += '}';
    return true;
}

/* The unit paths of all subtasks of a task, "/%d" per id, joined by ",". */
std::string taskPuIds(const AffinityTaskData *tk) {
    std::string ids;
    ids.reserve(1024);
    for (int s = 0; tk->subtasks != nullptr && s < tk->numSubtasks; s++) {
        const AffinitySubtaskData *st = &tk->subtasks[s];
        for (int p = 0; st->puLists != nullptr && p < st->numPuLists; p++) {
            if (!ids.empty()) ids += ',';
            for (int i = 0; st->puLists[p].ids != nullptr && i < st->puLists[p].numIds; i++)
                ids += "/" + std::to_string(st->puLists[p].ids[i]);
        }
    }
    return ids;
}

// An XDR stream in free mode. Passing a record through its own codec with it releases what that
// codec would allocate on decoding, so the release functions below need no member lists of their
// own. It has no buffer because nothing is read or written.
struct FreeXdr {
    XDR x;
    FreeXdr() { tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE); }
    ~FreeXdr() { xdr_destroy(&x); }
};

} // namespace

// The caller frees the returned text. A null or empty job gives an empty text, so null means
// failure only: a code without a letter, or no memory.
char *convertAffinityAlloc2Str(const AffinityJobData *job) {
    const char *fn = "convertAffinityAlloc2Str";
    try {
        std::string out;
        out.reserve(512);
        for (int i = 0; job != nullptr && job->requirements != nullptr && i < job->numRequirements; i++)
            if (!writeResreq(out, job->requirements[i])) {
                tq_syslog(LOG_ERR, "%s: a processor unit type has no letter in the affinity allocation.", fn);
                return nullptr;
            }
        char *text = strdup(out.c_str());
        if (text == nullptr) memFail(fn, "calloc");
        return text;
    } catch (const std::bad_alloc &) {
        memFail(fn, "realloc");
        return nullptr;
    }
}

// Parses a sequence of groups in braces, each handed to parseResreq, and returns a record that the
// caller releases with freeupAffinityJobData and then free. "{}{c;0;[12.50;hostA(0;/0/1:c:o:0;)]}"
// gives two requirements, the first of them null. The result is all or nothing: one bad group
// discards those read before it.
AffinityJobData *parseAffinityAllocField(const char *text) {
    const char *fn = "parseAffinityAllocField";
    if (text == nullptr || text[0] == '\0') {
        logEmpty(fn);
        return nullptr;
    }
    sv s(text);
    size_t open = s.find('{');
    if (open == sv::npos) {
        tq_syslog(LOG_ERR, "%s: cannot find '{' in the affinity allocation string <%s>.", fn, text);
        return nullptr;
    }
    AffinityJobData *job = (AffinityJobData *)calloc(1, sizeof *job);
    if (job == nullptr) return memFail(fn, "calloc"), nullptr;
    int cap = 0;
    /* Every failure names the requirement it stopped in after its own
     * reason. */
    auto failedIn = [fn](sv group) {
        std::string t(group);
        tq_syslog(LOG_ERR, "%s: parsing failed for the substring <%s> in the affinity allocation.", fn,
                  t.c_str());
    };
    try {
        // The position also serves as the success flag: the loop ends by itself only when no '{'
        // is left and open is npos, while each break leaves another value in it.
        for (; open != sv::npos; open = s.find('{', open)) {
            size_t close = s.find('}', open + 1);
            if (close == sv::npos) {
                tq_syslog(LOG_ERR, "%s: cannot find the matching '}' in the affinity allocation string <%s>.",
                          fn, text);
                failedIn(s.substr(open + 1));
                break;
            }
            sv group = s.substr(open + 1, close - open - 1);
            if (!grow(&job->requirements, &cap, job->numRequirements, 4, fn)) {
                failedIn(group);
                break;
            }
            // Moved on before the group is examined, so that the continue for an empty group does
            // not find the same '{' again.
            open = close + 1;
            if (group.empty()) {
                job->requirements[job->numRequirements++] = nullptr;
                continue;
            }
            AffinityResReqData *r = (AffinityResReqData *)calloc(1, sizeof *r);
            if (r == nullptr) {
                memFail(fn, "calloc");
                failedIn(group);
                break;
            }
            // Attached to the job before parsing, so the cleanup at the end also reaches a
            // requirement that failed halfway.
            job->requirements[job->numRequirements++] = r;
            if (!parseResreq(group, r)) {
                failedIn(group);
                break;
            }
        }
    } catch (const std::bad_alloc &) {
        memFail(fn, "calloc");
        // Any value other than npos sends control into the cleanup below.
        open = 0;
    }
    if (open != sv::npos) {
        freeupAffinityJobData(job);
        free(job);
        return nullptr;
    }
    return job;
}

// The caller owns the ids of the list afterwards. For a null text the list is emptied here,
// because parsePU, which otherwise does that, is not reached.
int parseAffinityAlloc4PU(const char *text, AffinityPuList *list) {
    if (list == nullptr) return -1;
    if (text == nullptr) {
        list->numIds = 0;
        list->ids = nullptr;
        logEmpty("parseAffinityAlloc4PU");
        return -1;
    }
    return parsePU(sv(text), list) ? 0 : -1;
}

/* ---- Releases ---- */

void freeupAffinitySubtaskData(AffinitySubtaskData *subtask) {
    FreeXdr f;
    if (subtask != nullptr) xdr_affinityAlloc4SubtaskData(&f.x, subtask, nullptr);
}

void freeupAffinityTaskData(AffinityTaskData *task) {
    FreeXdr f;
    if (task != nullptr) xdr_affinityAlloc4TaskData(&f.x, task, nullptr);
}

void freeupAffinityHostData(AffinityHostData *host) {
    FreeXdr f;
    if (host != nullptr) xdr_affinityAlloc4HostData(&f.x, host, nullptr);
}

// Works on the address of the pointer, so the record goes together with its members and callers
// must not free it again. Only the local pointer can be changed, the caller's keeps its old value.
// Null entries of a job arrive here as well.
void freeupAffinityResReqData(AffinityResReqData *req) {
    FreeXdr f;
    xdr_affinityAlloc4ResreqData(&f.x, &req, nullptr);
}

// Releases what the job holds but not the job itself, which may be embedded in another record.
// With the count at 0, a second call finds no requirement to release.
void freeupAffinityJobData(AffinityJobData *job) {
    if (job == nullptr) return;
    for (int i = 0; job->requirements != nullptr && i < job->numRequirements; i++)
        freeupAffinityResReqData(job->requirements[i]);
    FREEUP(job->requirements);
    job->numRequirements = 0;
}

/* ---- Copies ---- */

namespace {

// The target must be zeroed: its counts go up from 0 as entries are started, so after a failure
// they cover exactly what has to be released. Cleaning up is left to the caller.
bool copyTask(AffinityTaskData *d, const AffinityTaskData *s) {
    d->numaId = s->numaId;
    d->taskSpareInt = s->taskSpareInt;
    // The spare pointer is not carried over, so the two records never share what it refers to.
    d->taskSparePtr = nullptr;
    if (s->subtasks == nullptr || s->numSubtasks <= 0) return true;
    if ((d->subtasks = (AffinitySubtaskData *)calloc((size_t)s->numSubtasks, sizeof *d->subtasks)) == nullptr)
        return false;
    for (int i = 0; i < s->numSubtasks; i++) {
        const AffinitySubtaskData *ss = &s->subtasks[i];
        AffinitySubtaskData *ds = &d->subtasks[d->numSubtasks++];
        ds->puType = ss->puType;
        ds->exclType = ss->exclType;
        ds->subtaskValue = ss->subtaskValue;
        if (ss->puLists == nullptr || ss->numPuLists <= 0) continue;
        if ((ds->puLists = (AffinityPuList *)calloc((size_t)ss->numPuLists, sizeof *ds->puLists)) == nullptr)
            return false;
        for (int p = 0; p < ss->numPuLists; p++) {
            const AffinityPuList *sp = &ss->puLists[p];
            AffinityPuList *dp = &ds->puLists[ds->numPuLists++];
            if (sp->ids == nullptr || sp->numIds <= 0) continue;
            if ((dp->ids = (uint16_t *)malloc(sizeof(uint16_t) * (size_t)sp->numIds)) == nullptr)
                return false;
            memcpy(dp->ids, sp->ids, sizeof(uint16_t) * (size_t)sp->numIds);
            // Set only once the ids exist, so a list without ids keeps a count of 0.
            dp->numIds = sp->numIds;
        }
    }
    return true;
}

} // namespace

// Returns a single array of count tasks. Null means either that there was nothing to copy or that
// memory ran out; callers that must tell the two apart test the source first, as
// dupAffinityResReqData does.
AffinityTaskData *dupAffinityTaskData(int count, const AffinityTaskData *tasks) {
    if (tasks == nullptr || count <= 0) return nullptr;
    AffinityTaskData *out = (AffinityTaskData *)calloc((size_t)count, sizeof *out);
    if (out == nullptr) return memFail("dupAffinityTaskData", "calloc"), nullptr;
    for (int i = 0; i < count; i++)
        if (!copyTask(&out[i], &tasks[i])) {
            memFail("dupAffinityTaskData", "calloc");
            // Includes entry i itself, which may already own some of its subtasks.
            for (int j = 0; j <= i; j++)
                freeupAffinityTaskData(&out[j]);
            free(out);
            return nullptr;
        }
    return out;
}

AffinityResReqData *dupAffinityResReqData(const AffinityResReqData *req) {
    const char *fn = "dupAffinityResReqData";
    if (req == nullptr) return nullptr;
    AffinityResReqData *out = (AffinityResReqData *)calloc(1, sizeof *out);
    if (out == nullptr) return memFail(fn, "calloc"), nullptr;
    out->bindLevel = req->bindLevel;
    out->memPolicy = req->memPolicy;
    bool ok = true;
    if (req->hosts != nullptr && req->numHosts > 0) {
        // From here on ok carries the first failure out of the loop, so that a single cleanup
        // below covers every case.
        ok = (out->hosts = (AffinityHostData *)calloc((size_t)req->numHosts, sizeof *out->hosts)) != nullptr;
        for (int h = 0; ok && h < req->numHosts; h++) {
            const AffinityHostData *sh = &req->hosts[h];
            AffinityHostData *dh = &out->hosts[out->numHosts++];
            dh->hostSpare = sh->hostSpare;
            dh->memSize = sh->memSize;
            ok = (dh->hostName = putstr_(sh->hostName)) != nullptr;
            if (ok && sh->tasks != nullptr && sh->numTasks > 0) {
                ok = (dh->tasks = dupAffinityTaskData(sh->numTasks, sh->tasks)) != nullptr;
                // The count follows only after the array was obtained; a failed copy leaves a null
                // array with count 0 for the release.
                if (ok) dh->numTasks = sh->numTasks;
            }
        }
    }
    if (!ok) {
        memFail(fn, "calloc");
        // This also frees out itself, hence no free after it.
        freeupAffinityResReqData(out);
        return nullptr;
    }
    return out;
}

// Overwrites dst without releasing it, so dst must not own anything on entry. An empty source
// gives an empty dst and 0. On failure dst is emptied again and -1 returned.
int cpAffinityJobData(AffinityJobData *dst, const AffinityJobData *src) {
    if (dst == nullptr) return -1;
    dst->numRequirements = 0;
    dst->requirements = nullptr;
    if (src == nullptr || src->requirements == nullptr || src->numRequirements <= 0) return 0;
    dst->requirements =
        (AffinityResReqData **)calloc((size_t)src->numRequirements, sizeof *dst->requirements);
    if (dst->requirements == nullptr) return memFail("cpAffinityJobData", "calloc"), -1;
    for (int i = 0; i < src->numRequirements; i++) {
        dst->numRequirements++;
        // The entry was counted already and stays null from calloc, so later requirements keep
        // their index.
        if (src->requirements[i] == nullptr) continue;
        if ((dst->requirements[i] = dupAffinityResReqData(src->requirements[i])) == nullptr) {
            freeupAffinityJobData(dst);
            return -1;
        }
    }
    return 0;
}

AffinityJobData *dupAffinityJobData(const AffinityJobData *job) {
    if (job == nullptr || job->numRequirements <= 0 || job->requirements == nullptr) return nullptr;
    AffinityJobData *out = (AffinityJobData *)calloc(1, sizeof *out);
    if (out == nullptr) return memFail("dupAffinityJobData", "calloc"), nullptr;
    // A failed copy has already released its contents, so only the outer record is left to free.
    if (cpAffinityJobData(out, job) < 0) {
        free(out);
        return nullptr;
    }
    return out;
}

/* ---- Per-host records of a job record ---- */

namespace {

// Releases the members of one record within the array; the slot itself stays.
// removeAffinity4JobEntInfo looks at hostName and tasks afterwards to see whether the slot is
// empty.
void clearHostRecord(struct hostAffinityAlloc *ha) {
    FreeXdr f;
    xdr_hostAffinityAlloc(&f.x, ha, nullptr);
}

bool fillHostRecord(struct hostAffinityAlloc *ha, const AffinityResReqData *r, const AffinityHostData *h) {
    // The slot comes from realloc and holds arbitrary bytes. It must be zeroed before anything can
    // fail, because the caller clears the record on failure.
    memset(ha, 0, sizeof *ha);
    ha->memSize = h->memSize;
    if ((ha->hostName = putstr_(h->hostName)) == nullptr) return false;
    if (h->tasks == nullptr || h->numTasks <= 0) return true;
    if ((ha->tasks = (struct taskAffinityAlloc *)calloc((size_t)h->numTasks, sizeof *ha->tasks)) == nullptr)
        return false;
    for (int t = 0; t < h->numTasks; t++) {
        const AffinityTaskData *tk = &h->tasks[t];
        struct taskAffinityAlloc *ta = &ha->tasks[ha->numTasks++];
        ta->bindLevel = r->bindLevel;
        ta->memPolicy = r->memPolicy;
        ta->numaId = tk->numaId;
        if (tk->subtasks != nullptr && tk->numSubtasks > 0) {
            // The job record has room for one pair of types per task, so those of the first
            // subtask stand for all. Without subtasks both stay 0.
            ta->puType = tk->subtasks[0].puType;
            ta->exclType = tk->subtasks[0].exclType;
        }
        if ((ta->puIds = strdup(taskPuIds(tk).c_str())) == nullptr) return false;
    }
    return true;
}

} // namespace

// Appends one record per host of each requirement to those the job record already has. It counts
// first and enlarges the array once: with 2 present and 3 to add, it is resized to 5 and the count
// moves from 2 to 5. On failure it returns -1 and keeps the records completed so far.
int fillAffinity4JobEntInfo(struct jobInfoEnt *jobEnt, const AffinityJobData *job) {
    const char *fn = "fillAffinity4JobEntInfo";
    if (jobEnt == nullptr || job == nullptr || job->requirements == nullptr) return 0;
    long add = 0;
    for (int i = 0; i < job->numRequirements; i++)
        if (job->requirements[i] != nullptr && job->requirements[i]->hosts != nullptr)
            add += job->requirements[i]->numHosts > 0 ? job->requirements[i]->numHosts : 0;
    if (add == 0) return 0;
    // A null array or a count that is not positive is taken as no records, whatever the other
    // member says.
    int have =
        jobEnt->affinityAlloc != nullptr && jobEnt->numAffinityAlloc > 0 ? jobEnt->numAffinityAlloc : 0;
    // Tested before the array is enlarged, so a refused call leaves the job record unchanged.
    if (have + add > (long)TQ_XDR_MAX_COUNT) {
        tq_syslog(LOG_ERR, "%s: too many affinity host records.", fn);
        return -1;
    }
    auto *arr = (struct hostAffinityAlloc *)realloc(jobEnt->affinityAlloc,
                                                    sizeof(struct hostAffinityAlloc) * (size_t)(have + add));
    if (arr == nullptr) return memFail(fn, "realloc"), -1;
    // Stored at once, since realloc may have moved the array and the old pointer is then invalid,
    // also on the failure paths below.
    jobEnt->affinityAlloc = arr;
    jobEnt->numAffinityAlloc = have;
    try {
        for (int i = 0; i < job->numRequirements; i++) {
            const AffinityResReqData *r = job->requirements[i];
            for (int h = 0; r != nullptr && r->hosts != nullptr && h < r->numHosts; h++) {
                struct hostAffinityAlloc *ha = &arr[jobEnt->numAffinityAlloc];
                if (!fillHostRecord(ha, r, &r->hosts[h])) {
                    clearHostRecord(ha);
                    memFail(fn, "calloc");
                    return -1;
                }
                // Raised only after the record is complete, so the count never covers a slot that
                // was cleared after a failure.
                jobEnt->numAffinityAlloc++;
            }
        }
    } catch (const std::bad_alloc &) {
        // The exception comes from building the unit text inside fillHostRecord, after the slot
        // was zeroed, so it can be cleared like any other partial record.
        clearHostRecord(&arr[jobEnt->numAffinityAlloc]);
        memFail(fn, "realloc");
        return -1;
    }
    return 0;
}

void freeAllHostsAffinityInfo(struct jobInfoEnt *jobEnt) {
    if (jobEnt == nullptr) return;
    for (int i = 0; jobEnt->affinityAlloc != nullptr && i < jobEnt->numAffinityAlloc; i++)
        clearHostRecord(&jobEnt->affinityAlloc[i]);
    FREEUP(jobEnt->affinityAlloc);
    jobEnt->numAffinityAlloc = 0;
}

// Clears every record whose host appears in job, matching by name only. Cleared slots keep their
// place and the count is unchanged: with hosts A, B, A and a job on A, slots 0 and 2 become empty
// and the count stays 3. The array goes only when no slot holds anything.
void removeAffinity4JobEntInfo(struct jobInfoEnt *jobEnt, const AffinityJobData *job) {
    if (jobEnt == nullptr || jobEnt->affinityAlloc == nullptr || job == nullptr ||
        job->requirements == nullptr)
        return;
    // The names are collected in a hash table first, so each record needs one lookup instead of a
    // scan over all hosts of the job.
    hTab hosts;
    h_initTab_(&hosts, 500);
    for (int i = 0; i < job->numRequirements; i++) {
        const AffinityResReqData *r = job->requirements[i];
        for (int h = 0; r != nullptr && r->hosts != nullptr && h < r->numHosts; h++) {
            int isNew = 0;
            if (r->hosts[h].hostName != nullptr) h_addEnt_(&hosts, r->hosts[h].hostName, &isNew);
        }
    }
    bool anyLeft = false;
    for (int i = 0; i < jobEnt->numAffinityAlloc; i++) {
        struct hostAffinityAlloc *ha = &jobEnt->affinityAlloc[i];
        if (ha->hostName != nullptr && h_getEnt_(&hosts, ha->hostName) != nullptr) clearHostRecord(ha);
        // Looks at the slot after the clearing, so slots emptied by earlier calls do not count as
        // left either.
        if (ha->hostName != nullptr || ha->tasks != nullptr) anyLeft = true;
    }
    h_freeTab_(&hosts, HTAB_KEEP_DATA);
    if (!anyLeft) freeAllHostsAffinityInfo(jobEnt);
}

/* ---- Topology attributes ---- */

int checkAffinityAttribute(xtree_t *node, unsigned int key) {
    if (node == nullptr || node->xtype != XOBJ_HOST) return 0;
    xattr_t *a = xtree_get_attr(node, key);
    if (a == nullptr || a->data.xtype != XTYPE_INT) return 0;
    return a->data.xvalue.intv;
}

void setAffinityAttribute(xtree_t *node, unsigned int key, int value) {
    if (node == nullptr || node->xtype != XOBJ_HOST) return;
    xattr_t *a = xtree_get_attr(node, key);
    if (a != nullptr && a->data.xtype == XTYPE_INT) {
        // An existing int attribute is changed in place, so that repeated calls do not add further
        // attributes under the same key.
        a->data.xvalue.intv = value;
        return;
    }
    xtree_new_attr(node, key, XTYPE_INT, value);
}
