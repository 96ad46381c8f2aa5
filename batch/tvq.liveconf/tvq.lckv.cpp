/*
 * Turns the key=value text of a request into a filled key table and decides whether the request
 * may go on. LiC_parseCheckKeyValues drives it: it settles whether a text is needed, has
 * LiC_readKeyValueString fill the table, converts limit units, tests keys against the action
 * matrix, then runs the value grammar and the object's own check. The order matters, since each
 * step relies on what the earlier ones have refused or rewritten. Reading stops at its first
 * fault, while the later checks go on and gather their messages in the same text.
 */
#include "batch/tvq.liveconf/tvq.lckv.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.unit.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.liveconf/tvq.lcvalue.h"
#include "batch/tvq.proto/tvq.error.h"

#define MSG(func, msg, ...) LiC_msglog(LOG_DEBUG, func, msg, __VA_ARGS__)

namespace {

const char *const WS = " \t\n\r\f\v";

// A text of blanks only gives an empty string; without the npos test substr would throw.
std::string strip(const std::string &s) {
    size_t b = s.find_first_not_of(WS), e = s.find_last_not_of(WS);
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Compares exactly, unlike LiC_isDefinedKey, so callers must pass the table's own spelling, not
// the user's. A null table gives -1.
int rowOf(const keymap *keys, const char *key) {
    for (int i = 0; keys && keys[i].key; i++)
        if (strcmp(keys[i].key, key) == 0) return i;
    return -1;
}

// Also replaces the TVQE_BAD_ARG that a failed reading leaves, so callers of
// LiC_parseCheckKeyValues see one error code for a refused request.
int refuse() {
    tvqerrno = TVQE_LIC_REJECTED;
    return -1;
}

/* MEM, TMP and SWP given with a unit letter become plain numbers of the
 * limit unit (TMP in MB unless its unit is enabled).  A value that does not
 * convert stays for the grammar and the limit check to judge. */
void convertLimitUnits(keymap *keys) {
    const char *tmpUnit = genParams_[TAV_ENABLE_TMP_UNIT].paramValue;
    bool tmpEnabled = tmpUnit && strcasecmp(tmpUnit, "Y") == 0;
    for (const char *key : {"MEM", "TMP", "SWP"}) {
        int row = rowOf(keys, key);
        // Nothing to do for a key that was not given or that already holds a plain integer.
        if (row < 0 || keys[row].val == nullptr || islongint_(keys[row].val)) continue;
        /* Longer values than the working buffer holds cannot be numbers
         * with a unit; they are left as given. */
        char work[512];
        if (strlen(keys[row].val) >= sizeof work) continue;
        // The conversion works on a copy, so the user's text is intact if it turns out not to
        // convert.
        strcpy(work, keys[row].val);
        int unit = strcmp(key, "TMP") == 0 && !tmpEnabled ? 2 : -1;
        int64_t v = convCustomizedUnit4Limit64(work, unit);
        if (v < 0) continue;
        char num[32];
        snprintf(num, sizeof num, "%lld", (long long)v);
        // The copy is made before the old value is freed: when storage runs out, the key keeps its
        // old value.
        char *copy = strdup(num);
        if (copy == nullptr) continue;
        free(keys[row].val);
        keys[row].val = copy;
    }
}

/* Keys the action may not carry; 0 when every given key may be. */
int checkKeywordsActions(LiveConfReq *req, keymap *keys, const int *matrix, int rows, char *msg) {
    static const char *const func = "LiC_checkKeywordsActions";
    int action = LiC_reqAction(req);
    // The table or matrix is null for an object type without a row in the check table, so such
    // requests end here. The action is bounded because it serves as a column of an 8-wide row.
    if (keys == nullptr || matrix == nullptr || action < 0 || action > 7) {
        MSG(func, msg, "Invalid keyword checking");
        return -1;
    }
    int column = action;
    // The request becomes a plain delete for all later steps, while the local action keeps the old
    // value, so that the message below still names what was asked for.
    if (action == LiC_ACTION_ENFORCEDELETE) {
        req->actions = LiC_ACTION_DELETE;
        column = LiC_ACTION_DELETE;
    } else if (action == LiC_ACTION_SET) {
        column = 5;
    }
    int bad = 0;
    // Runs on after a bad key, so that every key the action may not carry gets its own message.
    for (int i = 0; i < rows && keys[i].key; i++)
        if (keys[i].val != nullptr && matrix[i * 8 + column] == 0) {
            MSG(func, msg, "Live reconfiguration does not support <%s> for the key <%s>",
                LiC_dumpActions(action, LiC_reqObject(req)), keys[i].key);
            bad = 1;
        }
    return bad ? -1 : 0;
}

/* Puts each "KEY=VALUE" piece of the text into the keys, or calls fault
 * with what is wrong with the first piece that does not fit. */
template <typename Fault> void readPieces(keymap *keys, const char *key_value, Fault &fault) {
    std::string all = key_value;
    size_t pos = 0;
    // For "A=1;B=2" (size 7) the pieces end at 3 and 7 and pos goes 0, 4, 8, which ends the loop.
    // A trailing ';' only yields an empty piece, which is skipped.
    while (pos <= all.size()) {
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string piece = all.substr(pos, end - pos);
        pos = end + 1;
        if (piece.empty()) continue;
        size_t eq = piece.find('=');
        std::string key = strip(piece.substr(0, eq));
        // A piece of blanks is ignored, but "=5" has a value and no key and is a fault.
        if (key.empty()) {
            if (eq != std::string::npos) return fault("Key-value string missing keyword ");
            continue;
        }
        if (LiC_checkKeywords(keys, key.c_str()) < 0)
            return fault("Key-value string contains unknown keyword <" + key + ">");
        if (eq == std::string::npos) return fault("Key-value string missing '=' after keyword <" + key + ">");
        if (piece.find('=', eq + 1) != std::string::npos)
            return fault("Key-value string contains more than one '=' after keyword <" + key + ">");
        size_t vstart = eq + 1;
        while (vstart < piece.size() && piece[vstart] == ' ')
            vstart++;
        std::string value = piece.substr(vstart);
        // Tested before the parentheses are taken off, so "USERS=" is a fault while "USERS=()"
        // passes and stores an empty value.
        if (value.empty()) return fault("Key-value string missing value after keyword <" + key + ">");
        if (value.find('#') != std::string::npos)
            return fault("Key-value string contains special character \"#\" ");
        value = strip(value);
        std::string paren = "'(' or ')' mismatched or used inside the value for keyword <" + key + ">";
        // One enclosing pair is removed: "(a b)" becomes "a b". A parenthesis left after that, as
        // in "(a (b))", is a fault.
        if (!value.empty() && value[0] == '(') {
            if (value.size() < 2 || value.back() != ')') return fault(paren);
            value = value.substr(1, value.size() - 2);
        }
        if (value.find_first_of("()") != std::string::npos) return fault(paren);
        value = strip(value);
        // Must come before putValue, since a key counts as given once its value is not null. Case
        // is ignored, so "users=a;USERS=b" is a duplicate.
        if (LiC_isDefinedKey(keys, key.c_str()))
            return fault("Key-value string contains duplicate keyword <" + key + ">");
        if (putValue(keys, key.c_str(), value.c_str()) < 0) return fault("Out of memory");
    }
}

} // namespace

int LiC_isDefinedKey(keymap *keys, const char *key) {
    if (keys == nullptr || key == nullptr) return 0;
    int r = LiC_checkKeywords(keys, key);
    return r >= 0 && keys[r].val != nullptr;
}

// The pointer is cleared because a null val is what marks a key as not given, and because the
// table is freed later. Only a negative row is caught; the upper end is up to the caller.
void LiC_resetAKey(keymap *keys, int row) {
    if (keys == nullptr || row < 0) return;
    free(keys[row].val);
    keys[row].val = nullptr;
}

void LiC_readKeyValueString(keymap *keys, char *key_value, char *msg) {
    static const char *const func = "LiC_readKeyValueString";
    // Cleared first because the caller tells success from failure by tvqerrno alone.
    tvqerrno = 0;
    auto fault = [&](const std::string &text) {
        MSG(func, msg, "%s", text.c_str());
        tvqerrno = TVQE_BAD_ARG;
    };
    if (keys == nullptr || msg == nullptr) {
        const char *text = "Parameters error at checking key-vaule string";
        if (msg) MSG(func, msg, "%s", text);
        tq_syslog(LOG_ERR, "%s: %s", func, text);
        tvqerrno = TVQE_BAD_ARG;
        return;
    }
    if (key_value == nullptr) return;
    /* Storage that runs out while the pieces are cut is the same fault as
     * a key whose value cannot be kept. */
    tq_onNoMemory([&] { readPieces(keys, key_value, fault); },
                  [&] {
                      MSG(func, msg, "%s", "Out of memory");
                      tvqerrno = TVQE_BAD_ARG;
                  });
}

int LiC_parseCheckKeyValues(LiveConfReq *req, keymap **keys, int flag, char *msg) {
    static const char *const func = "LiC_parseCheckKeyValues";
    if (req == nullptr || msg == nullptr || keys == nullptr) return -1;
    int object = LiC_reqObject(req);
    int action = LiC_reqAction(req);
    if (object < 0 || object >= LiC_OBJECT_END) {
        MSG("LiC_checkKeywordsActions", msg, "Invalid keyword checking");
        return refuse();
    }
    const struct LiC_checkParseFuncs *row = &LiC_initCheckParseFuncs()[object];
    const char *kv = req->key_value;
    bool empty = kv == nullptr || *kv == '\0';
    bool needed = true;
    if (action == LiC_ACTION_CREATE) {
        if (req->identity && strchr(req->identity, '#')) {
            MSG(func, msg, "Cannot create or add an object with special character \"#\" ");
            return refuse();
        }
        if (object == LiC_OBJECT_LIMIT) {
            // A limit may be created from an empty text; only a null one is refused.
            needed = kv == nullptr;
            if (needed) empty = true;
        } else if (object == LiC_OBJECT_HOST && empty) {
            /* A new host may come without any key: its check alone runs. */
            int rc = row->check ? row->check(req, nullptr, msg, flag) : 0;
            return rc == -1 ? refuse() : rc;
        } else if (object == LiC_OBJECT_SERVICECLASS) {
            // Without keys the creation still goes through the steps below with an empty table, so
            // the object's check runs.
            needed = false;
        }
    } else if (action == LiC_ACTION_DELETE) {
        // Returns without setting *keys, as do the other exits above the table's creation, so the
        // caller must have given it a value that can be freed.
        return 0;
    } else if (action == LiC_ACTION_UPDATE && empty &&
               (object == LiC_OBJECT_USERGROUP || object == LiC_OBJECT_HOSTGROUP)) {
        return 0;
    }
    if (needed && empty) {
        MSG(func, msg, "Key-value string required.");
        return refuse();
    }

    // Handed to the caller at once, before anything below can refuse the request. A null table is
    // caught by checkKeywordsActions, which is why the loops further down need no test.
    keymap *table = row->keyList ? row->keyList() : nullptr;
    *keys = table;
    if (table != nullptr) {
        LiC_readKeyValueString(table, req->key_value, msg);
        if (tvqerrno != 0) return refuse();
    }
    // Has to run before the value grammar, whose mask for these keys knows plain numbers and
    // percentages only.
    if (object == LiC_OBJECT_LIMIT && table) convertLimitUnits(table);

    int rows = 0;
    const int *matrix = row->keyActionMatrix ? row->keyActionMatrix(&rows) : nullptr;
    if (checkKeywordsActions(req, table, matrix, rows, msg) < 0) return refuse();

    if (object == LiC_OBJECT_QUEUE) {
        int r = rowOf(table, "FAIRSHARE");
        char *v = r >= 0 ? table[r].val : nullptr;
        // Overwrites 11 characters with 11, so the rest of the value and its end stay in place.
        if (v && strlen(v) >= 11 && strncasecmp(v, "USER_SHARES", 11) == 0) memcpy(v, "USER_SHARES", 11);
    }

    bool failed = false;
    for (int i = 0; table[i].key; i++) {
        if (table[i].val == nullptr) continue;
        if (strcmp(table[i].key, "GOALS") == 0 || strcmp(table[i].key, "ACCESS_CONTROL") == 0) continue;
        // Does not stop at a bad value, so that the user sees the faults of all keys together.
        if (LiC_checkValue(table, i, req, msg) != 1) failed = true;
    }
    if (failed) {
        /* Keys already named in a message are left out of the object check,
         * which then only adds what it finds in the others. */
        for (int i = 0; table[i].key; i++)
            if (table[i].val != nullptr && strstr(msg, table[i].key) != nullptr) LiC_resetAKey(table, i);
        // The result is ignored, as the request is refused anyway; the call is made for its
        // messages.
        if (row->check) row->check(req, table, msg, flag);
        return refuse();
    }
    int rc = row->check ? row->check(req, table, msg, flag) : 0;
    return rc == -1 ? refuse() : rc;
}
