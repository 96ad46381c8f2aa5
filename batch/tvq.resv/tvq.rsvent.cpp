/* The reservation record, its user list and its status-file line.
 *
 * The line is written by the time table and read back when the engine
 * starts, so the reader takes nothing in it on trust: counts are bounded by
 * what the rest of the line can hold, and every text is read into storage
 * as long as the line itself. */
#include "batch/tvq.resv/tvq.rsvent.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.split.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvent.int.h"

namespace {

// Slots not filled yet must be null, which is why the arrays come from rsvCalloc. A null array is
// accepted.
void freeStrings(char **v, int n) {
    for (int i = 0; v && i < n; i++)
        free(v[i]);
    free(v);
}

void destroyEntry(LIST_ENTRY_T *e) {
    free(e);
}

/* Replaces users (and userName) by the given names, in strcmp order. */
int setUsers(RsvEnt *rsv, const std::vector<std::string> &names) {
    const char *fn = "setUsers";
    char **v = nullptr;
    // The new array and name are complete before the old ones are freed, so running out of memory
    // leaves the record as it was. No names give a null array, a count of 0 and an empty userName.
    if (!names.empty()) {
        v = (char **)rsvCalloc(names.size(), sizeof *v, fn);
        if (!v) return TVQE_NO_MEM;
        for (size_t i = 0; i < names.size(); i++) {
            if (!(v[i] = rsvStrdup(names[i].c_str()))) {
                freeStrings(v, (int)names.size());
                return TVQE_NO_MEM;
            }
        }
        qsort(v, names.size(), sizeof *v, cmpString);
    }
    // userName is the first name after sorting: "zed amy" gives the users amy and zed, and the
    // userName amy.
    char *first = rsvStrdup(v ? v[0] : "");
    if (!first) {
        freeStrings(v, (int)names.size());
        return TVQE_NO_MEM;
    }
    freeStrings(rsv->users, rsv->numUsers);
    rsv->users = v;
    rsv->numUsers = (int)names.size();
    free(rsv->userName);
    rsv->userName = first;
    return 0;
}

/* Any blank the word reader skips ends a name, or a name holding a carriage
 * return would be written where a plain word must stand. */
std::vector<std::string> splitWords(const char *s) {
    return tqSplit(s ? s : "", " \t\n\v\f\r");
}

/* How many reservations of the table other than rsv list the name; those
 * of other clusters (an '@' in the ID) are not counted. */
int rsvCountOf(hTab *tab, const RsvEnt *rsv, const std::string &name) {
    int n = 0;
    sTab cur;
    for (hEnt *e = h_firstEnt_(tab, &cur); e; e = h_nextEnt_(&cur)) {
        const RsvEnt *r = (const RsvEnt *)e->hData;
        if (!r || !r->rsvId || strchr(r->rsvId, '@')) continue;
        // A reservation that has no ID yet cannot be told from the others, so nothing is left out
        // for it.
        if (rsv->rsvId && strcmp(r->rsvId, rsv->rsvId) == 0) continue;
        for (int i = 0; i < r->numUsers; i++) {
            if (r->users[i] && name == r->users[i]) {
                n++;
                break;
            }
        }
    }
    return n;
}

// Writes a blank and then the text in quotes, doubling a quote inside it so that
// LineReader::quoted can tell it from the closing one: a"b becomes "a""b". A null text is written
// as "".
void putQuoted(std::string &out, const char *s) {
    out += " \"";
    for (; s && *s; s++) {
        if (*s == '"') out += '"';
        out += *s;
    }
    out += '"';
}

/* Reads the fields after the leading ones.  Each field starts one
 * character after the end of the previous one, as the writer separates
 * them by one blank. */
struct LineReader {
    const char *line;
    size_t len;
    size_t pos;
    std::vector<char> buf;

    // buf is as long as the line with its terminator, so a %s below cannot overrun it. The line is
    // borrowed and must outlive the reader.
    explicit LineReader(const char *l) : line(l), len(strlen(l)), pos(0), buf(len + 1) {}

    void step() {
        // pos stops at the terminator, so a read after the last field sees an empty string and not
        // memory behind the line.
        if (pos < len) pos++;
    }
    const char *rest() const { return line + pos; }
    bool word(std::string &out) {
        step();
        int n = 0;
        if (sscanf(line + pos, "%s%n", buf.data(), &n) != 1) return false;
        pos += (size_t)n;
        out = buf.data();
        return true;
    }
    /* A word that may be empty: the writer then leaves two blanks in a
     * row, and skipping blanks would take the next field for it. */
    bool wordOrEmpty(std::string &out) {
        step();
        // pos stays on the second blank, which separates the next field. In 7  "x" the first blank
        // is stepped over, the second marks the empty word, and quoted() then steps from it onto
        // the quote.
        if (line[pos] == ' ' || line[pos] == '\0') {
            out.clear();
            return true;
        }
        // word() makes its own step, so the one taken above is undone.
        pos--;
        return word(out);
    }
    bool number(long long &v) {
        step();
        int n = 0;
        if (sscanf(line + pos, "%lld%n", &v, &n) != 1) return false;
        pos += (size_t)n;
        return true;
    }
    bool integer(int &v) {
        long long x;
        // The range is checked before narrowing, so an oversized number is refused and not
        // wrapped.
        if (!number(x) || x < -2147483648LL || x > 2147483647LL) return false;
        v = (int)x;
        return true;
    }
    /* 1 read, 0 no opening quote, -1 no closing quote. */
    int quoted(std::string &out) {
        step();
        if (line[pos] != '"') return 0;
        out.clear();
        for (size_t i = pos + 1; i < len; i++) {
            if (line[i] != '"') {
                out += line[i];
            } else if (line[i + 1] == '"') {
                out += '"';
                i++;
            } else {
                pos = i + 1;
                return 1;
            }
        }
        pos = len;
        return -1;
    }
    /* Upper bound of items of at least minChars characters left. */
    long long room(size_t minChars) const { return (long long)((len - pos) / minChars); }
};

// READ_PARTIAL means that a quoted text ran to the end of the line, and the record is kept with
// what was read. READ_BAD and READ_NOMEM make RsvEnt_newByString destroy it.
enum ReadResult { READ_OK, READ_PARTIAL, READ_BAD, READ_NOMEM };

// Takes the fields in the order writeLine puts them, with the version deciding which ones a line
// has. A new field needs the same place in both functions, and a version test here so that older
// lines can still be read. What was read before a failure stays in rsv, for the caller to keep or
// destroy.
ReadResult readTail(LineReader &r, RsvEnt *rsv, double version, const char *field5) {
    const char *fn = "RsvEnt_newByString";
    std::string w;
    if (rsv->numAlloc > 0) {
        // The shortest host item has four characters: a blank, a name of one letter, a blank and a
        // digit.
        if (rsv->numAlloc > r.room(4)) return READ_BAD;
        rsv->alloc = (struct ResAlloc *)rsvCalloc((size_t)rsv->numAlloc, sizeof *rsv->alloc, fn);
        if (!rsv->alloc) return READ_NOMEM;
        for (int i = 0; i < rsv->numAlloc; i++) {
            if (!r.word(w) || !r.integer(rsv->alloc[i].count)) return READ_BAD;
            RsvMiscFuncs *f = Rsv_getHelperFuncs();
            // RsvEnt_freeAllocVector passes this name to free, so the officialName helper must
            // return memory that free accepts. Where it gives null, the name in the line is
            // copied.
            char *name = f->officialName ? f->officialName(w.c_str()) : nullptr;
            if (!name && !(name = rsvStrdup(w.c_str()))) return READ_NOMEM;
            rsv->alloc[i].resName = name;
        }
    } else if (rsv->numAlloc < 0) {
        return READ_BAD;
    }
    if (version > 5.0) {
        if (!r.wordOrEmpty(w)) return READ_BAD;
        snprintf(rsv->creator, sizeof rsv->creator, "%s", w.c_str());
    }
    if (version > 7.02) {
        int q = r.quoted(w);
        if (q == 0) return READ_BAD;
        if (q < 0) return READ_PARTIAL;
        free(rsv->description);
        if (!(rsv->description = rsvStrdup(w.c_str()))) return READ_NOMEM;
        int nd;
        // A duration is eight numbers, each with its blank, hence at least 16 characters.
        if (!r.integer(nd) || nd < 0 || nd > r.room(16)) return READ_BAD;
        if (nd > 0 && !(rsv->disabledDurations = listCreate("disabledDurations"))) return READ_NOMEM;
        for (int i = 0; i < nd; i++) {
            int v[8];
            for (int &x : v)
                if (!r.integer(x)) return READ_BAD;
            // Allocated once all eight numbers have been read, so a bad number leaves nothing to
            // free.
            auto *d = (struct rsvDisabledDuration *)rsvCalloc(1, sizeof(struct rsvDisabledDuration), fn);
            if (!d) return READ_NOMEM;
            d->first = {v[0], v[1], v[2], v[3]};
            d->last = {v[4], v[5], v[6], v[7]};
            // Entries are appended as they come and are not merged again; the order of the list is
            // the one writeLine found when it wrote the line.
            listInsertEntryAtBack(rsv->disabledDurations, (LIST_ENTRY_T *)d);
        }
        long long at;
        if (!r.number(at)) return READ_BAD;
        rsv->activeTime = at > 0 ? (time_t)at : 0;
    }
    if (version >= 9.13) {
        int q = r.quoted(w);
        if (q == 0) return READ_BAD;
        if (q < 0) return READ_PARTIAL;
        free(rsv->rsvUnit);
        if (!(rsv->rsvUnit = rsvStrdup(w.c_str()))) return READ_NOMEM;
        q = r.quoted(w);
        if (q == 0) return READ_BAD;
        if (q < 0) return READ_PARTIAL;
        // With a null table the limit on reservations per user is not applied. The names are
        // sorted and made unique on the way.
        if (RsvEnt_setUser(nullptr, w.c_str(), nullptr, rsv) == TVQE_NO_MEM) return READ_NOMEM;
        /* an empty list would leave a reservation nobody may use, and a
         * line that cannot be read back: field 5 names its user then */
        if (rsv->numUsers == 0 && setUsers(rsv, splitWords(field5))) return READ_NOMEM;
    } else {
        if (setUsers(rsv, splitWords(field5))) return READ_NOMEM;
    }
    int np;
    // The parameters are an optional end of the line: a missing or unreadable count, or one below
    // 1, ends the reading with success.
    if (!r.integer(np) || np < 1) return READ_OK;
    if (np > r.room(4)) return READ_BAD;
    rsv->params.param = (struct param_entry *)rsvCalloc((size_t)np, sizeof(struct param_entry), fn);
    if (!rsv->params.param) return READ_NOMEM;
    for (int i = 0; i < np; i++) {
        std::string key;
        if (!r.word(key)) return READ_BAD;
        int q = r.quoted(w);
        if (q == 0) return READ_BAD;
        if (q < 0) return READ_PARTIAL;
        struct param_entry &pe = rsv->params.param[i];
        pe.key = rsvStrdup(key.c_str());
        pe.value = rsvStrdup(w.c_str());
        // The count is raised before the copies are checked, so that a half-copied pair is still
        // covered when the record is destroyed.
        rsv->params.num_params = i + 1;
        if (!pe.key || !pe.value) return READ_NOMEM;
        pe.flags = 1;
    }
    return READ_OK;
}

} // namespace

int cmpString(const void *a, const void *b) {
    return strcmp(*(char *const *)a, *(char *const *)b);
}

// The caller releases the record with RsvEnt_destroy and then free, since the former frees only
// the contents. rsvId is not set here.
RsvEnt *RsvEnt_new(int options, const char *userName, const char *timeWindow) {
    const char *fn = "RsvEnt_new";
    RsvEnt *r = (RsvEnt *)rsvCalloc(1, sizeof *r, fn);
    if (!r) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    r->version = rsvStrdup(RSV_VERSION);
    r->rsvReqTime = time(nullptr);
    r->options = options;
    r->userName = rsvStrdup(userName);
    r->timeWindow = rsvStrdup(timeWindow);
    r->nextInstance = rsvStrdup("");
    r->params.daemon_time = rsvStrdup("");
    if (!r->version || !r->userName || !r->timeWindow || !r->nextInstance || !r->params.daemon_time) {
        RsvEnt_destroy(r);
        free(r);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    // The duration is computed from the window once. Code that replaces timeWindow must compute it
    // again, as RsvEnt_newByString does.
    r->duration = RsvTimeWindow_duration(r->timeWindow);
    return r;
}

void RsvEnt_freeAllocVector(struct ResAlloc **alloc, int count) {
    if (!alloc || !*alloc) return;
    for (int i = 0; i < count; i++)
        free((*alloc)[i].resName);
    free(*alloc);
    *alloc = nullptr;
}

// Makes a deep copy, to be released with RsvEnt_freeAllocVector and the numAlloc of the source.
// Null means either that there was nothing to copy or that memory ran out.
struct ResAlloc *RsvEnt_DupAllocVector(const RsvEnt *rsv) {
    if (!rsv || rsv->numAlloc < 1 || !rsv->alloc) return nullptr;
    auto *v =
        (struct ResAlloc *)rsvCalloc((size_t)rsv->numAlloc, sizeof(struct ResAlloc), "RsvEnt_DupAllocVector");
    if (!v) return nullptr;
    for (int i = 0; i < rsv->numAlloc; i++) {
        // The struct copy shares resName with the source until the next line replaces it. If that
        // fails the slot holds null, and passing i frees just the names copied before it.
        v[i] = rsv->alloc[i];
        if (!(v[i].resName = rsvStrdup(rsv->alloc[i].resName))) {
            RsvEnt_freeAllocVector(&v, i);
            return nullptr;
        }
    }
    return v;
}

void RsvEnt_destroy(RsvEnt *r) {
    if (!r) return;
    free(r->version);
    free(r->rsvId);
    free(r->userName);
    RsvEnt_freeAllocVector(&r->alloc, r->numAlloc);
    r->numAlloc = 0;
    free(r->timeWindow);
    if (r->jobList) listDestroy(r->jobList, destroyEntry);
    tvq_freeRsvExecCmd(&r->execCmd);
    free(r->description);
    free(r->nextInstance);
    if (r->disabledDurations) listDestroy(r->disabledDurations, destroyEntry);
    free(r->rsvUnit);
    freeStrings(r->users, r->numUsers);
    r->numUsers = 0;
    free_PKVPs(&r->params);
    r->version = r->rsvId = r->userName = r->timeWindow = nullptr;
    r->description = r->nextInstance = r->rsvUnit = nullptr;
    r->users = nullptr;
    r->jobList = r->disabledDurations = nullptr;
}

time_t RsvEnt_getDuration(const RsvEnt *rsv) {
    return rsv ? rsv->duration : 0;
}

// Works on a copy of the user names and changes rsv only through setUsers at the end, so a refused
// request leaves the list as it was. The result is 0 or an error code. With the users amy and bob,
// adding "bob cat" and removing "amy" leaves bob and cat.
int RsvEnt_setUser(RsvTimeTbl *table, const char *add, const char *remove, RsvEnt *rsv) {
    const char *fn = "RsvEnt_setUser";
    if (!rsv) return TVQE_BAD_ARG;
    if (!add && !remove) return 0;
    enum { EXISTING, ADDED };
    // The map sorts the names and drops duplicates; the mark tells which ones were listed before
    // the call.
    std::map<std::string, int> set;
    for (int i = 0; i < rsv->numUsers; i++)
        if (rsv->users[i]) set.emplace(rsv->users[i], EXISTING);
    size_t before = set.size();
    bool anyAdded = false;
    if (add) {
        for (const std::string &w : splitWords(add))
            anyAdded |= set.emplace(w, ADDED).second;
        if (!anyAdded) {
            tq_syslog(LOG_DEBUG,
                      "%s: all specified user/group names to be added are already in AR. Nothing "
                      "to do",
                      fn);
            return 0;
        }
    }
    if (remove) {
        int removedExisting = 0;
        for (const std::string &w : splitWords(remove)) {
            auto it = set.find(w);
            if (it == set.end()) continue;
            // Only names listed before the call count: adding and removing the same new name in
            // one call removes nothing and gives TVQE_RSV_USERS_NOT_IN.
            removedExisting += it->second == EXISTING;
            set.erase(it);
        }
        if (removedExisting == 0) return TVQE_RSV_USERS_NOT_IN;
    }
    if (set.empty()) return TVQE_RSV_NO_USER;
    // Worked out again, since the removal may have taken out the names just added.
    anyAdded = false;
    for (auto &[name, mark] : set)
        anyAdded |= mark == ADDED;
    std::vector<std::string> names;
    for (auto &[name, mark] : set)
        names.push_back(name);
    if (anyAdded) {
        if (table) {
            RsvMiscFuncs *f = Rsv_getHelperFuncs();
            int limit = f->userLimit ? f->userLimit() : 100;
            // A limit outside 1 to 10000 falls back to 100, the value used when there is no
            // helper.
            if (limit < 1 || limit > 10000) limit = 100;
            for (auto &[name, mark] : set) {
                if (mark != ADDED) continue;
                // The count leaves out rsv itself: at a limit of 100, a name in 99 other
                // reservations is accepted and one in 100 is refused. Names listed before the call
                // are not checked.
                if (rsvCountOf(&table->idTab, rsv, name) >= limit) {
                    tq_syslog(LOG_ERR,
                              "%s: Too many reservations for <%s> in the system; can't accept any "
                              "new reservatoin for the moment",
                              fn, name.c_str());
                    return TVQE_RSVID_LIMIT;
                }
            }
        }
        return setUsers(rsv, names);
    }
    if (set.size() == before) {
        tq_syslog(LOG_DEBUG, "%s: specified names all are exist names. AR entry unchanged", fn);
        return 0;
    }
    return setUsers(rsv, names);
}

namespace {

/* The fields of the status line, appended to s (which may throw
 * std::bad_alloc when it cannot grow). */
void writeLine(const RsvEnt *r, std::string &s) {
    char num[64];
    auto add = [&](const char *fmt, long long v) {
        snprintf(num, sizeof num, fmt, v);
        s += num;
    };
    s += r->version ? r->version : RSV_VERSION;
    add(" %lld", (long long)r->rsvReqTime);
    add(" %lld", r->options);
    s += ' ';
    s += r->rsvId ? r->rsvId : "";
    s += ' ';
    s += r->numUsers > 0 && r->users[0] ? r->users[0] : (r->userName ? r->userName : "");
    s += ' ';
    // An empty window is written as "-", because sscanf with %s would skip the blanks and take the
    // next field for it; RsvEnt_newByString turns it back.
    s += r->timeWindow && *r->timeWindow ? r->timeWindow : "-";
    int nAlloc = r->alloc ? r->numAlloc : 0;
    add(" %lld", nAlloc);
    add(" %lld", r->uid);
    for (int i = 0; i < nAlloc; i++) {
        s += ' ';
        s += r->alloc[i].resName ? r->alloc[i].resName : "";
        add(" %lld", r->alloc[i].count);
    }
    s += ' ';
    s += r->creator;
    putQuoted(s, r->description);
    add(" %lld", r->disabledDurations ? r->disabledDurations->numEnts : 0);
    if (r->disabledDurations) {
        for (LIST_ENTRY_T *e = r->disabledDurations->forw; e != (LIST_ENTRY_T *)r->disabledDurations;
             e = e->forw) {
            auto *d = (struct rsvDisabledDuration *)e;
            // The order of these eight values must match v[0] to v[7] in readTail.
            for (int v : {d->first.mday, d->first.wday, d->first.mon, d->first.year, d->last.mday,
                          d->last.wday, d->last.mon, d->last.year})
                add(" %lld", v);
        }
    }
    add(" %lld", r->activeTime > 0 ? (long long)r->activeTime : 0);
    putQuoted(s, r->rsvUnit);
    // The users are joined by blanks within one quoted text, which splitWords parts again on
    // reading.
    std::string users;
    for (int i = 0; i < r->numUsers; i++) {
        if (i) users += ' ';
        users += r->users[i] ? r->users[i] : "";
    }
    putQuoted(s, users.c_str());
    int np = r->params.param ? r->params.num_params : 0;
    add(" %lld", np);
    for (int i = 0; i < np; i++) {
        s += ' ';
        s += r->params.param[i].key ? r->params.param[i].key : "";
        putQuoted(s, r->params.param[i].value);
    }
}

} // namespace

// Sorts the users of the record in place first, so that field 5 and the user list come out in a
// fixed order. The caller frees the text; null means a null record or no memory.
char *RsvEnt_ToString(RsvEnt *r) {
    const char *fn = "RsvEnt_ToString";
    if (!r) return nullptr;
    if (r->users && r->numUsers > 1) qsort(r->users, (size_t)r->numUsers, sizeof *r->users, cmpString);
    std::string s;
    try {
        writeLine(r, s);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: failed to re-allocate memory (<%d> bytes) for sbuf", fn,
                  (int)(s.capacity() * 2 + 1));
        return nullptr;
    }
    char *out = (char *)rsvCalloc(s.size() + 1, 1, fn);
    if (!out) {
        tq_syslog(LOG_ERR, "%s: failed to allocate memory (<%d> bytes) for sbuf", fn, (int)(s.size() + 1));
        return nullptr;
    }
    // Only the characters are copied; the extra zeroed byte from rsvCalloc ends the string.
    memcpy(out, s.data(), s.size());
    return out;
}

RsvEnt *RsvEnt_newByString(const char *line) {
    const char *fn = "RsvEnt_newByString";
    if (!line) return nullptr;
    RsvEnt *rsv = RsvEnt_new(0, "", "");
    if (!rsv) return nullptr;
    /* Memory that runs out while the line is read gives no entry. */
    return tq_onNoMemory(
        [&]() -> RsvEnt * {
            LineReader r(line);
            std::vector<char> ver(r.len + 1), id(r.len + 1), user(r.len + 1), win(r.len + 1);
            long long reqTime = 0;
            int options = 0, numAlloc = 0, uid = 0, n = 0;
            int got = sscanf(line, "%s%lld%d%s%s%s%d%d%n", ver.data(), &reqTime, &options, id.data(),
                             user.data(), win.data(), &numAlloc, &uid, &n);
            // Seven conversions mean that no uid could be read. The scan is repeated without it,
            // because %n was not reached the first time and n must mark the end of the seventh
            // field. got then becomes 8, so that both formats pass the same test below.
            if (got == 7) {
                tq_syslog(LOG_WARNING, "%s: the reservation string <%s> has the old format", fn, line);
                uid = 0;
                n = 0;
                got = sscanf(line, "%s%lld%d%s%s%s%d%n", ver.data(), &reqTime, &options, id.data(),
                             user.data(), win.data(), &numAlloc, &n) == 7
                          ? 8
                          : got;
            }
            if (got != 8 || n <= 0) {
                tq_syslog(LOG_ERR, "%s: the reservation string <%s> has the wrong format", fn, line);
                RsvEnt_destroy(rsv);
                free(rsv);
                return nullptr;
            }
            r.pos = (size_t)n;
            rsv->rsvReqTime = (time_t)reqTime;
            rsv->options = options;
            rsv->uid = uid;
            rsv->numAlloc = numAlloc;
            free(rsv->userName);
            free(rsv->timeWindow);
            rsv->rsvId = rsvStrdup(id.data());
            rsv->userName = rsvStrdup(user.data());
            rsv->timeWindow = rsvStrdup(strcmp(win.data(), "-") == 0 ? "" : win.data());
            // Starts as READ_NOMEM, so that a failed copy above goes through the same cleanup as a
            // failed read.
            ReadResult res = READ_NOMEM;
            if (rsv->rsvId && rsv->userName && rsv->timeWindow) {
                rsv->duration = RsvTimeWindow_duration(rsv->timeWindow);
                // The version in the line governs only how it is read. The record keeps the
                // RSV_VERSION that RsvEnt_new gave it, so writing it again yields the full set of
                // fields.
                res = readTail(r, rsv, atof(ver.data()), user.data());
            }
            if (res == READ_PARTIAL) {
                tq_syslog(LOG_WARNING,
                          "%s: missing data for reservation <%s>, initializing the reservation with the "
                          "available data",
                          fn, rsv->rsvId);
                /* the users must come from somewhere even when the line broke off
                 * before its user list */
                if (rsv->numUsers == 0 && setUsers(rsv, splitWords(user.data()))) res = READ_NOMEM;
            }
            if (res == READ_BAD || res == READ_NOMEM) {
                if (res == READ_NOMEM) tvqerrno = TVQE_NO_MEM;
                tq_syslog(LOG_ERR, "%s: the reservation string <%s> has the wrong format", fn, r.rest());
                if (rsv->alloc == nullptr) rsv->numAlloc = 0;
                RsvEnt_destroy(rsv);
                free(rsv);
                return nullptr;
            }
            return rsv;
        },
        [&]() -> RsvEnt * {
            // rsv is created outside the first lambda, so it can still be released here after the
            // exception has unwound the reading.
            tvqerrno = TVQE_NO_MEM;
            if (rsv->alloc == nullptr) rsv->numAlloc = 0;
            RsvEnt_destroy(rsv);
            free(rsv);
            return nullptr;
        });
}

char *RsvReq_ToString(const struct addRsvRequest *req) {
    // The text lives in one static buffer: the next call overwrites it, the caller must not free
    // it, and threads must not call this at the same time. A longer text is cut at 1023
    // characters.
    static char buf[1024];
    if (!req) return nullptr;
    snprintf(buf, sizeof buf, "options(%d) name(%s) procRange(%d, %d), askedHosts(%d) timeWindow(%s)",
             req->options, req->name ? req->name : "", req->count1, req->count2, req->numHosts,
             req->timeWindow ? req->timeWindow : "");
    return buf;
}
