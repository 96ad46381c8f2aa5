/*
 * Checks, describes, copies and frees live-reconfiguration requests, and produces the texts that
 * tell a user which operations exist. The table LiC_ObjectActions is the single source for what is
 * allowed: both the request check and the printed operation table read it through
 * LiC_getObjectActions, which turns an action number into a column. Request numbers are read as
 * plain integers and checked for range before they index anything. Refusals go through LiC_msglog,
 * which logs them and appends them to the caller's message buffer. Copies of requests and key
 * lists are deep and have their own free functions.
 */
#include "batch/tvq.liveconf/tvq.lcreq.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"

/* Columns of LiC_ObjectActions that the set action and the table text use. */
#define LIC_COL_DELETE 4
// Action numbers equal column numbers only up to delete, so set needs a column of its own here.
#define LIC_COL_SET 5

// The row is the object type's number, so the rows have to stay in the order of the enumeration
// and of objectNames. A row left out at the end would be all zeros, which refuses every action for
// that object.
const int LiC_ObjectActions[LiC_OBJECT_END][8] = {
    /* addmember, rmmember, update, create, delete, set, 0, 0 */
    {0, 0, 1, 0, 0, 1, 0, 0}, /* user */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* usergroup */
    {0, 0, 1, 1, 0, 0, 0, 0}, /* host */
    {1, 1, 1, 0, 0, 0, 0, 0}, /* hostgroup */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* hostpartition */
    {1, 1, 1, 0, 0, 0, 0, 0}, /* queue */
    {1, 1, 1, 1, 1, 1, 0, 0}, /* limit */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* application */
    {0, 0, 0, 0, 0, 0, 0, 0}, /* computeunit */
    {1, 1, 1, 0, 0, 0, 0, 0}, /* gpool */
    {1, 1, 1, 1, 1, 0, 0, 0}, /* serviceclass */
    {0, 0, 1, 1, 1, 0, 0, 0}, /* advance rsv */
    {1, 1, 1, 1, 1, 0, 0, 0}, /* resourceMap */
    {1, 1, 1, 1, 1, 0, 0, 0}, /* resource rsv */
    {1, 1, 1, 1, 1, 0, 0, 0}, /* base host */
};

// Same order as the rows above. Two types read "host", so a printed name doesn't always identify
// the type.
static const char *const objectNames[LiC_OBJECT_END] = {
    "user",          "usergroup",
    "host",          "hostgroup",
    "hostpartition", "queue",
    "limit",         "application",
    "computeunit",   "gpool",
    "serviceclass",  "advance reservation",
    "resourceMap",   "resource reservation",
    "host",
};

// Indexed by the action number, not by the table column. Two numbers read "delete", so a forced
// deletion looks like a plain one in messages.
static const char *const actionNames[LiC_ACTION_END] = {
    "addmember", "rmmember", "update", "create", "delete", "delete", "disable", "set",
};

/* Live-reconfiguration debug lines show while its class or the first class
 * flag is on. */
static bool debugOn() {
    return LC2_ON(LC2_LIVECONF) || LC2_ON(0);
}

// Keeps null out of "%s" arguments and string appends.
static const char *orEmpty(const char *s) {
    return s ? s : "";
}

// Copies the bytes instead of reading the enumeration, because a request may carry a number that
// no enumerator has. The callers do the range check on the resulting int.
int LiC_reqAction(const LiveConfReq *req) {
    int v;
    static_assert(sizeof(req->actions) == sizeof v, "the action travels as an int");
    memcpy(&v, &req->actions, sizeof v);
    return v;
}

int LiC_reqObject(const LiveConfReq *req) {
    int v;
    static_assert(sizeof(req->object_type) == sizeof v, "the object type travels as an int");
    memcpy(&v, &req->object_type, sizeof v);
    return v;
}

// Returns a constant string for any number, never null, so the result can go straight into a
// format and must not be freed.
const char *LiC_dumpObjectType(int object) {
    if (object < 0 || object >= LiC_OBJECT_END) return "unknown";
    return objectNames[object];
}

const char *LiC_dumpActions(int action, int object) {
    if (action < 0 || action >= LiC_ACTION_END) return "unknown";
    // Creating a host is shown as "add", the same word that heads the host part of the operation
    // table.
    if (action == LiC_ACTION_CREATE && object == LiC_OBJECT_HOST) return "add";
    return actionNames[action];
}

// Gives 1 when the table allows the action and 0 in all other cases, including numbers out of
// range and actions without a column, such as disable. For example, set on a user group reads
// column 5 of its row and gives 1; on a host group the same column gives 0.
int LiC_getObjectActions(int object, int action) {
    if (object < 0 || object >= LiC_OBJECT_END || action < 0) return 0;
    int col;
    if (action <= LiC_ACTION_DELETE)
        col = action;
    else if (action == LiC_ACTION_ENFORCEDELETE)
        col = LIC_COL_DELETE;
    else if (action == LiC_ACTION_SET)
        col = LIC_COL_SET;
    else
        return 0;
    return LiC_ObjectActions[object][col];
}

int LiC_isObjectSupportAction(int object, int action) {
    return LiC_getObjectActions(object, action);
}

// Returns 1 for a supported request and 0 otherwise, with the reason appended to msg. A null
// request becomes -1 for both numbers and so takes the path for invalid requests. With a null msg
// the answer is the same, but nothing is logged.
int LiC_checkObjectActions(const LiveConfReq *req, char *msg) {
    static const char fname[] = "LiC_checkObjectActions";
    int action = req ? LiC_reqAction(req) : -1;
    int object = req ? LiC_reqObject(req) : -1;
    if (action < 0 || action >= LiC_ACTION_END || object < 0 || object >= LiC_OBJECT_END) {
        if (msg != nullptr) {
            LiC_msglog(LOG_DEBUG, fname, msg, "invalid Live Reconfig Request");
            LiC_dump_liveconfigReq(req);
        }
        return 0;
    }
    if (LiC_getObjectActions(object, action)) return 1;
    LiC_msglog(LOG_DEBUG, fname, msg, "Live reconfiguration does not support <%s> for the object <%s> ",
               LiC_dumpActions(action, object), LiC_dumpObjectType(object));
    return 0;
}

// Accepts a null request and numbers out of range, which print as "unknown";
// LiC_checkObjectActions calls it for just such requests.
void LiC_dump_liveconfigReq(const LiveConfReq *req) {
    static const char fname[] = "dump_liveconfigReq";
    if (!debugOn()) return;
    if (req == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: recieving a NULL Live Reconfig request", fname);
        return;
    }
    tq_syslog(LOG_DEBUG, "%s: recieving a Live Reconfig request", fname);
    int object = LiC_reqObject(req);
    tq_syslog(LOG_DEBUG, "%s: identity = %s (%s)", fname, orEmpty(req->identity), LiC_dumpObjectType(object));
    tq_syslog(LOG_DEBUG, "%s: action = %s", fname, LiC_dumpActions(LiC_reqAction(req), object));
    tq_syslog(LOG_DEBUG, "%s: key-value string = %s", fname, orEmpty(req->key_value));
    tq_syslog(LOG_DEBUG, "%s: comments string = %s", fname, orEmpty(req->comments));
    tq_syslog(LOG_DEBUG, "%s: seq number = [%d]", fname, req->seq);
}

// The copy owns its three strings and is released with LiC_freeLiveConfReq. Null comes back for a
// null request or when memory runs out.
LiveConfReq *LiC_copyLiveConfReq(const LiveConfReq *req) {
    if (req == nullptr) return nullptr;
    LiveConfReq *copy = (LiveConfReq *)calloc(1, sizeof(*copy));
    if (copy != nullptr) {
        /* Byte copies: the numbers may lie outside the enumerations. */
        memcpy(&copy->actions, &req->actions, sizeof copy->actions);
        memcpy(&copy->object_type, &req->object_type, sizeof copy->object_type);
        copy->identity = putstr_(req->identity);
        copy->key_value = putstr_(req->key_value);
        copy->comments = putstr_(req->comments);
        copy->seq = 0; /* a copy stands alone, outside any pack */
        if (copy->identity && copy->key_value && copy->comments) return copy;
        // The struct was zeroed, so strings that could not be copied are null and freeing the
        // partial copy works.
        LiC_freeLiveConfReq(copy);
    }
    tq_syslog(LOG_ERR, "%s: %s() failed.", "copyLiveConfReq", "calloc");
    return nullptr;
}

// Frees the strings but not the struct, for requests whose struct the caller keeps. The pointers
// are cleared, so a second call does no harm.
void LiC_freeupLiveConfReq(LiveConfReq *req) {
    if (req == nullptr) return;
    free(req->identity);
    free(req->key_value);
    free(req->comments);
    req->identity = req->key_value = req->comments = nullptr;
}

void LiC_freeLiveConfReq(LiveConfReq *req) {
    if (req == nullptr) return;
    LiC_freeupLiveConfReq(req);
    free(req);
}

// The copy has one zeroed row more than count, and its null key ends the list for the free
// functions. Copying stops at count or at the first null key: with count 3 and two keys, four rows
// are allocated and the last two stay empty. A negative count gives an empty list.
keymap *LiC_copyKeyList(const keymap *table, int count) {
    if (table == nullptr) return nullptr;
    if (count < 0) count = 0;
    keymap *copy = (keymap *)calloc((size_t)count + 1, sizeof(keymap));
    bool ok = copy != nullptr;
    /* Never more rows than the copy holds, whatever the source's length. */
    for (int i = 0; ok && i < count && table[i].key != nullptr; i++) {
        copy[i].key = putstr_(table[i].key);
        copy[i].val = table[i].val ? putstr_(table[i].val) : nullptr;
        copy[i].position = table[i].position;
        ok = copy[i].key != nullptr && (table[i].val == nullptr || copy[i].val != nullptr);
        // LiC_freeKeyList stops at the first null key and would miss the value of this row, so it
        // is freed here.
        if (!ok && copy[i].key == nullptr) free(copy[i].val);
    }
    if (ok) return copy;
    LiC_freeKeyList(copy);
    tq_syslog(LOG_ERR, "%s: %s() failed.", "copyKeyList", "calloc");
    return nullptr;
}

// Empties the values but keeps keys and positions, so the table can be filled again.
void LiC_freeVal4KeyList(keymap *table) {
    if (table == nullptr) return;
    for (keymap *k = table; k->key != nullptr; k++) {
        free(k->val);
        k->val = nullptr;
    }
}

// Frees strings, then the array, so it fits only tables built wholly on the heap and ended by a
// null key.
void LiC_freeKeyList(keymap *table) {
    if (table == nullptr) return;
    for (keymap *k = table; k->key != nullptr; k++) {
        free(k->key);
        free(k->val);
    }
    free(table);
}

// Formats the message, logs it and appends it to msg, separated by "; " from earlier text. msg
// must have room for LIC_MSG_LEN bytes and hold a terminated string, empty before the first
// message. A null msg suppresses the log line too.
void LiC_msglog(int level, const char *func, char *msg, const char *fmt, ...) {
    static char text[LIC_MSG_LEN];
    if (msg == nullptr || fmt == nullptr) return;
    memset(text, 0, sizeof(text));
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    // Smaller syslog levels are more severe: LOG_INFO and above in severity are logged at all
    // times, debug messages only while debugging is on.
    if (level <= LOG_INFO || debugOn()) tq_syslog(level, "%s: %s", orEmpty(func), text);

    size_t used = strnlen(msg, LIC_MSG_LEN - 1);
    if (used == 0) {
        memcpy(msg, text, strlen(text) + 1);
        return;
    }
    // With 10 characters of room the separator takes 2, at most 8 of the text follow, and the
    // terminator lands on the last byte of the buffer.
    size_t room = LIC_MSG_LEN - 1 - used; /* characters that still fit */
    // The separator itself doesn't fit, so msg stays unchanged; the message has already been
    // logged.
    if (room < 2) return;
    memcpy(msg + used, "; ", 2);
    used += 2;
    room -= 2;
    size_t n = strnlen(text, room);
    memcpy(msg + used, text, n);
    msg[used + n] = '\0';
}

/* One line of the action table: six cells and the object's name. */
static void appendObjectLine(std::string &out, int object, const char *prefix) {
    // The order must match the names in appendHeader, or the marks end up under the wrong
    // headings.
    static const int cells[] = {LiC_ACTION_ADDMEMBER, LiC_ACTION_RMMEMBER, LiC_ACTION_UPDATE,
                                LiC_ACTION_CREATE,    LiC_ACTION_DELETE,   LiC_ACTION_SET};
    char cell[16];
    out += orEmpty(prefix);
    for (int action : cells) {
        // Each cell is padded to ten characters, the width used in the header, so the columns line
        // up.
        snprintf(cell, sizeof(cell), "%-10s", LiC_getObjectActions(object, action) ? "Y" : "-");
        out += cell;
    }
    out += "\t#";
    out += LiC_dumpObjectType(object);
    out += '\n';
}

static void appendHeader(std::string &out, const char *prefix, const char *create) {
    const char *names[] = {"addmember", "rmmember", "update", create, "delete", "set"};
    char cell[16];
    out += orEmpty(prefix);
    for (const char *n : names) {
        snprintf(cell, sizeof(cell), "%-10s", n);
        out += cell;
    }
    out += '\n';
}

// Returns an allocated string that the caller frees, or null when memory runs out. The prefix
// begins each header and object line, but not the blank line between the two parts.
char *LiC_generateOperationTableString(const char *prefix) {
    /* Only the object types a user can change through a request have a
     * line; hosts have their own header because their create reads "add". */
    static const int objects[] = {LiC_OBJECT_USER,        LiC_OBJECT_USERGROUP, LiC_OBJECT_HOSTGROUP,
                                  LiC_OBJECT_QUEUE,       LiC_OBJECT_LIMIT,     LiC_OBJECT_GUARPOOL,
                                  LiC_OBJECT_SERVICECLASS};
    try {
        std::string out;
        appendHeader(out, prefix, "create");
        for (int object : objects)
            appendObjectLine(out, object, prefix);
        out += '\n';
        appendHeader(out, prefix, "add");
        appendObjectLine(out, LiC_OBJECT_HOST, prefix);
        return strdup(out.c_str());
    } catch (...) {
        return nullptr;
    }
}

// Appends one table line to *text, which must be null or allocated with malloc, since it is
// replaced and the old string freed. Pointers to the old string are invalid afterwards. A bad
// object number or lack of memory leaves *text as it was.
void LiC_strcatActionsPerObject(int object, const char *prefix, char **text) {
    if (text == nullptr || object < 0 || object >= LiC_OBJECT_END) return;
    try {
        std::string out = orEmpty(*text);
        appendObjectLine(out, object, prefix);
        char *grown = strdup(out.c_str());
        if (grown == nullptr) return;
        // The old text is released only once the longer one exists.
        free(*text);
        *text = grown;
    } catch (...) {
    }
}
