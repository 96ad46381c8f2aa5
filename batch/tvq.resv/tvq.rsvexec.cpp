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

void skipBlanks(const char *&p) {
    while (*p == ' ')
        p++;
}

/* One event entry from p; p ends after its optional shift and blanks. */
int parseEvent(const char *&p, struct rsvAction *ev) {
    skipBlanks(p);
    if (strncmp(p, "pre", 3) == 0) {
        ev->event = RSV_EXEC_PRE;
        p += 3;
    } else if (strncmp(p, "post", 4) == 0) {
        ev->event = RSV_EXEC_POST;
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
        const char *v = p;
        while (*p && *p != ' ' && *p != ']')
            p++;
        std::string value(v, p);
        skipBlanks(p);
        if (*p != ']') return TVQE_RSV_EXEC_SYNTAX;
        p++;
        int n = my_atoi(value.c_str(), INT_MAX, -INT_MAX);
        if (n == TQ_ATOI_FAIL) return TVQE_RSV_EXEC_SYNTAX;
        if (!(ev->value = (int *)malloc(sizeof(int)))) return TVQE_NO_MEM;
        *ev->value = n;
        ev->flag = 1;
    }
    skipBlanks(p);
    return 0;
}

bool badShiftType(const struct rsvAction &a) {
    return a.flag && a.event != RSV_EXEC_PRE && a.event != RSV_EXEC_POST;
}

} // namespace

int tvq_freeRsvExecCmd(struct rsvExecCmd **cmd) {
    if (!cmd || !*cmd) return 0;
    struct rsvExecCmd *c = *cmd;
    for (int i = 0; c->actions && i < c->numActions; i++) {
        if (badShiftType(c->actions[i])) return -1;
        free(c->actions[i].value);
        c->actions[i].value = nullptr;
    }
    free(c->actions);
    free(c->cmd);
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
    int n = 1;
    for (char ch : events)
        n += ch == ',';
    c->numActions = n;
    c->actions = (struct rsvAction *)calloc((size_t)n, sizeof *c->actions);
    c->cmd = strdup(path);
    int rc = c->actions && c->cmd ? 0 : TVQE_NO_MEM;
    const char *p = events.c_str();
    for (int i = 0; rc == 0 && i < n; i++) {
        rc = parseEvent(p, &c->actions[i]);
        if (rc) break;
        if (i + 1 < n) {
            if (*p != ',') rc = TVQE_RSV_EXEC_SYNTAX;
            p++;
        } else if (*p) {
            rc = TVQE_RSV_EXEC_SYNTAX;
        }
    }
    if (rc) {
        if (!c->actions) c->numActions = 0;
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
    if (cmd->cmd && !(c->cmd = strdup(cmd->cmd))) err = TVQE_NO_MEM;
    if (!err && cmd->numActions > 0 && cmd->actions) {
        c->actions = (struct rsvAction *)calloc((size_t)cmd->numActions, sizeof *c->actions);
        if (!c->actions)
            err = TVQE_NO_MEM;
        else
            c->numActions = cmd->numActions;
    }
    for (int i = 0; !err && i < c->numActions; i++) {
        const struct rsvAction &from = cmd->actions[i];
        if (badShiftType(from)) {
            err = TVQE_RSV_EVENT_TYPE;
            break;
        }
        c->actions[i].event = from.event;
        if (!from.flag) continue;
        if (!(c->actions[i].value = (int *)malloc(sizeof(int)))) {
            err = TVQE_NO_MEM;
            break;
        }
        *c->actions[i].value = from.value ? *from.value : 0;
        c->actions[i].flag = 1;
    }
    if (err) {
        tvq_freeRsvExecCmd(&c);
        tvqerrno = err;
        return nullptr;
    }
    return c;
}
