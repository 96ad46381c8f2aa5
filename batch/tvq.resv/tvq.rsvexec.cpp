/* The exec option of a reservation: 'pre[shift=N],post=/path args'. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.number.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvent.h"

namespace {

// Turns the text of an exec option into a heap record of events plus one command path, and copies
// and frees such records. The parser splits the text at an '=': the left part goes event by event
// through parseEvent, which moves the caller's cursor forward, and the right part becomes the
// path. Parsing and copying both start from a zeroed record and hand it to tvq_freeRsvExecCmd on
// failure, so a half-filled record has to stay releasable at each step.
void skipBlanks(const char *&p) {
    while (*p == ' ')
        p++;
}

/* One event entry from p; p ends after its optional shift and blanks. */
int parseEvent(const char *&p, struct rsvAction *ev) {
    skipBlanks(p);
    if (strncmp(p, "pre", 3) == 0) {
        ev->type = RSV_EXEC_PRE;
        p += 3;
    } else if (strncmp(p, "post", 4) == 0) {
        ev->type = RSV_EXEC_POST;
        p += 4;
    } else {
        return TVQE_RSV_EXEC_SYNTAX;
    }
    skipBlanks(p);
    if (*p == '[') {
        p++;
        skipBlanks(p);
        if (strncmp(p, "shift", 5) != 0) return TVQE_RSV_EXEC_SYNTAX;
        p += 5;
        skipBlanks(p);
        if (*p != '=') return TVQE_RSV_EXEC_SYNTAX;
        p++;
        skipBlanks(p);
        // The value runs to the next blank or ']': 'shift= 5 ]' yields "5", while 'shift=5 6]'
        // stops at the 6 and fails the ']' test.
        const char *v = p;
        while (*p && *p != ' ' && *p != ']')
            p++;
        std::string value(v, p);
        skipBlanks(p);
        if (*p != ']') return TVQE_RSV_EXEC_SYNTAX;
        p++;
        int n = my_atoi(value.c_str(), INT_MAX, -INT_MAX);
        if (n == TQ_ATOI_FAIL) return TVQE_RSV_EXEC_SYNTAX;
        if (!(ev->arg = (int *)malloc(sizeof(int)))) return TVQE_NO_MEM;
        *ev->arg = n;
        // Raised after the allocation, so an entry that ran out of memory does not claim a shift
        // it has no storage for.
        ev->hasArg = 1;
    }
    skipBlanks(p);
    return 0;
}

// True for an entry that claims a shift but is neither pre nor post; freeing and copying both
// refuse such an entry.
bool badShiftType(const struct rsvAction &a) {
    return a.hasArg && a.type != RSV_EXEC_PRE && a.type != RSV_EXEC_POST;
}

} // namespace

// Frees the record and clears the caller's pointer; a NULL or empty pointer gives 0. An entry
// refused by badShiftType ends the call with -1 and leaves *cmd set.
int tvq_freeRsvExecCmd(struct rsvExecCmd **cmd) {
    if (!cmd || !*cmd) return 0;
    struct rsvExecCmd *c = *cmd;
    for (int i = 0; c->events && i < c->nEvents; i++) {
        if (badShiftType(c->events[i])) return -1;
        free(c->events[i].arg);
        c->events[i].arg = nullptr;
    }
    free(c->events);
    free(c->path);
    free(c);
    *cmd = nullptr;
    return 0;
}

int tvq_parseRsvExecOption(const char *text, struct rsvExecCmd **out) {
    if (!out || *out) return TVQE_TQ_CALL;
    if (!text) return 0;
    const char *eq = strrchr(text, '=');
    if (!eq) return TVQE_RSV_EXEC_SYNTAX;
    const char *path = eq + 1;
    while (*path == ' ')
        path++;
    if (!*path) return TVQE_RSV_EXEC_SYNTAX;
    std::string events(text, eq);

    struct rsvExecCmd *c = (struct rsvExecCmd *)calloc(1, sizeof *c);
    if (!c) return TVQE_NO_MEM;
    // One event more than there are commas: 'pre,post' gives 2. An empty entry as in 'pre,,post'
    // is counted too and then fails in parseEvent.
    int n = 1;
    for (char ch : events)
        n += ch == ',';
    c->nEvents = n;
    c->events = (struct rsvAction *)calloc((size_t)n, sizeof *c->events);
    c->path = strdup(path);
    int rc = c->events && c->path ? 0 : TVQE_NO_MEM;
    const char *p = events.c_str();
    for (int i = 0; rc == 0 && i < n; i++) {
        rc = parseEvent(p, &c->events[i]);
        if (rc) break;
        if (i + 1 < n) {
            if (*p != ',') rc = TVQE_RSV_EXEC_SYNTAX;
            p++;
        } else if (*p) {
            // Text left over after the last event, such as the x in 'pre x=/path', is a syntax
            // error.
            rc = TVQE_RSV_EXEC_SYNTAX;
        }
    }
    if (rc) {
        if (!c->events) c->nEvents = 0;
        tvq_freeRsvExecCmd(&c);
        return rc;
    }
    *out = c;
    return 0;
}

struct rsvExecCmd *tvq_dupRsvExecCmd(const struct rsvExecCmd *cmd) {
    if (!cmd) return nullptr;
    struct rsvExecCmd *c = (struct rsvExecCmd *)calloc(1, sizeof *c);
    if (!c) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    int err = 0;
    if (cmd->path && !(c->path = strdup(cmd->path))) err = TVQE_NO_MEM;
    // nEvents is set only once the array exists, so the loop below cannot index a missing one.
    if (!err && cmd->nEvents > 0 && cmd->events) {
        c->events = (struct rsvAction *)calloc((size_t)cmd->nEvents, sizeof *c->events);
        if (!c->events)
            err = TVQE_NO_MEM;
        else
            c->nEvents = cmd->nEvents;
    }
    for (int i = 0; !err && i < c->nEvents; i++) {
        const struct rsvAction &from = cmd->events[i];
        if (badShiftType(from)) {
            err = TVQE_RSV_EVENT_TYPE;
            break;
        }
        c->events[i].type = from.type;
        if (!from.hasArg) continue;
        if (!(c->events[i].arg = (int *)malloc(sizeof(int)))) {
            err = TVQE_NO_MEM;
            break;
        }
        *c->events[i].arg = from.arg ? *from.arg : 0;
        c->events[i].hasArg = 1;
    }
    if (err) {
        tvq_freeRsvExecCmd(&c);
        tvqerrno = err;
        return nullptr;
    }
    return c;
}
