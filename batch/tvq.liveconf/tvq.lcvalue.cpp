#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.liveconf/tvq.lcvalue.int.h"

static bool isItem(const char *item, const char *a, const char *b) {
    return strcmp(item, a) == 0 || strcmp(item, b) == 0;
}

static bool endsWithAt(const char *item) {
    size_t n = strlen(item);
    return n > 0 && item[n - 1] == '@';
}

int LiC_checkValue(keymap *keys, int row, LiveConfReq *req, char *msg) {
    static const char fname[] = "LiC_checkValue";
    if (req == nullptr || keys == nullptr || row < 0) return -1;
    for (int i = 0; i <= row; i++)
        if (keys[i].key == nullptr) return -1; /* the row is not in the table */
    const char *key = keys[row].key;
    const char *value = keys[row].val;
    if (value == nullptr) return -1;

    int action = LiC_reqAction(req);
    int object = LiC_reqObject(req);
    bool memberAction = action == LiC_ACTION_ADDMEMBER || action == LiC_ACTION_RMMEMBER;
    /* A value given as "-": nothing to add or remove, anything else clears. */
    if (*value == '\0') {
        if (!memberAction) return 1;
        LiC_msglog(LOG_DEBUG, fname, msg, "Missing a valid value for the key <%s>", key);
        return 0;
    }

    LiC_beginValue(value, keys[row].position);
    const char *debug = getenv("TVQ_LIVCONF_SYNTAX_DEBUG");
    if (debug != nullptr && strcmp(debug, "Y") == 0) LiC_vs.debug = 1;
    (void)yyparse(); /* what counts is whether anything failed */

    bool ok = true;
    /* A syntax fault does not hide the later findings on the items read so
     * far (a name given twice, all with addmember): the user sees them in
     * one go.  Only a duplicate or an others/default clash ends the checks. */
    bool stop = false;
    /* A typed key takes only its own kinds of element, and at least one of
     * them unless plain words are allowed too. */
    int mask = LiC_vs.reqValType, found = LiC_vs.valType;
    bool badType = mask != 0 && ((found & ~mask) != 0 || (found == 0 && !(mask & LIC_VT_UNTYPED)));
    if (LiC_vs.failed || badType) {
        LiC_msglog(LOG_DEBUG, fname, msg, "<%s> is not valid value for the key <%s>", value, key);
        ok = false;
    }

    /* Host groups may name a member twice; nothing else may. */
    if (object != LiC_OBJECT_HOSTGROUP) {
        std::string dups;
        for (int i = 0; i < LiC_vs.numItems; i++) {
            if (LiC_vs.items[i].count <= 1) continue;
            if (!dups.empty()) dups += ' ';
            dups += LiC_vs.items[i].item;
        }
        if (!dups.empty()) {
            LiC_msglog(LOG_DEBUG, fname, msg, "<%s> contains duplicate items <%s>", key, dups.c_str());
            ok = false;
            stop = true;
        }
    }

    bool userShares =
        object == LiC_OBJECT_QUEUE || (object == LiC_OBJECT_USERGROUP && row == LIC_UG_ROW_USER_SHARES);
    if (!stop && userShares) {
        bool others = false, deflt = false;
        for (int i = 0; i < LiC_vs.numItems; i++) {
            others |= isItem(LiC_vs.items[i].item, "others", "others@");
            deflt |= isItem(LiC_vs.items[i].item, "default", "default@");
        }
        if (others && deflt) {
            LiC_msglog(LOG_DEBUG, fname, msg, "Cannot define both <others> and <default> in user shares");
            ok = false;
            stop = true;
        }
    }

    if (!stop && memberAction) {
        const char *actionName = LiC_dumpActions(action, object);
        for (int i = 0; i < LiC_vs.numItems; i++) {
            const char *item = LiC_vs.items[i].item;
            if (isItem(item, "all", "allremote")) {
                LiC_msglog(LOG_DEBUG, "LiC_checkValueForActions", msg, "<%s> cannot contain \"%s\" with <%s>",
                           key, item, actionName);
                ok = false;
            } else if (item[0] == '~' || item[0] == '!') {
                LiC_msglog(LOG_DEBUG, "LiC_checkValueForActions", msg,
                           "<%s> cannot contain member with prefixed '%c' with <%s>", key, item[0],
                           actionName);
                ok = false;
            }
        }
    }

    if (ok) {
        static const char kfname[] = "LiC_checkValue4KeyObj";
        bool usergroup = object == LiC_OBJECT_USERGROUP;
        for (int i = 0; i < LiC_vs.numItems; i++) {
            const char *item = LiC_vs.items[i].item;
            bool sharedAt = isItem(item, "others@", "default@");
            const char *m = nullptr, *m2 = nullptr;
            if (LiC_vs.valueFormat == 2) {
                if ((action == LiC_ACTION_UPDATE || action == LiC_ACTION_CREATE) && LiC_vs.numItems == 1 &&
                    strcmp(item, "others") == 0) {
                    LiC_msglog(LOG_DEBUG, kfname, msg, "Cannot define shares only for <others> in <%s>", key);
                    ok = false;
                }
                if (object == LiC_OBJECT_QUEUE && sharedAt) {
                    LiC_msglog(LOG_DEBUG, kfname, msg, "Cannot change user shares with <%s>", item);
                    ok = false;
                }
                continue;
            }
            if (LiC_vs.valueFormat != 1) continue;
            if (object == LiC_OBJECT_QUEUE && sharedAt) {
                LiC_msglog(LOG_DEBUG, kfname, msg, "Cannot change user shares with <%s>", item);
                ok = false;
            } else if (usergroup && row == LIC_UG_ROW_USER_SHARES) {
                if (endsWithAt(item))
                    m = "Cannot change user shares for a user or usergroup with the suffix \"@\"";
                else if (strcmp(item, "all") == 0)
                    m = "Unknown user name <all>";
            } else if (usergroup && row == LIC_UG_ROW_GROUP_MEMBER) {
                if (item[0] == '~') m = "User group members cannot be excluded with \"~\"";
                if (endsWithAt(item)) m2 = "Cannot change usergroup member with the suffix \"@\"";
            } else if (usergroup && row == LIC_UG_ROW_GROUP_ADMIN) {
                if (item[0] == '~') m = "User group admin cannot be excluded with \"~\"";
            }
            for (const char *text : {m, m2})
                if (text != nullptr) {
                    LiC_msglog(LOG_DEBUG, kfname, msg, "%s", text);
                    ok = false;
                }
        }
    }

    LiC_endValue();
    return ok ? 1 : 0;
}
