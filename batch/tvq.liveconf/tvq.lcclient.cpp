/*
 * Sends live-reconfiguration requests to the master and turns its answers into a result, tvqerrno
 * and one readable text. Both calls take the same path: checkOne tests a request locally, send
 * encodes and exchanges it, decodeText takes the reply text, and finish counts the messages,
 * settles tvqerrno and folds repeats. A local refusal skips the exchange and goes straight to
 * finish. Folding splits the text at semicolons into a list, merges entries that differ in one
 * argument, and writes the list back, with plural wording where a table has it.
 */
#include "batch/tvq.liveconf/tvq.lcclient.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.liveconf/tvq.lckv.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Level 1 makes LiC_succeedPartiallyOrTotally answer 0 whatever the outcome.
int invokeLevel = 0;

// Each row holds the length and text of a message with one value per argument, then the wordings
// for when argument 1, 2 or 3 holds several names. The length must equal that of the first text,
// 39 in the first row, or findFormat misses the row; a null wording keeps the message's own text.
// The row of length 0 ends the table.
msgFormatRow msgFormatArray[] = {
    {39,
     {"Unknown user <%s> cannot join the group", "Unknown users <%s> cannot join the group", nullptr,
      nullptr}},
    {91,
     {"The user <%s> is not permitted in <%s> because the reserved word <%s> is already specified.",
      "The users <%s> are not permitted in <%s> because the reserved word <%s> is already specified.",
      nullptr, nullptr}},
    {46,
     {"<%s> is not a direct member of host group <%s>", "<%s> are not direct members of host group <%s>",
      nullptr, nullptr}},
    {0, {nullptr, nullptr, nullptr, nullptr}},
};
int numMsgFormatArray = -1;

// Sorts the table on first use, because bsearch needs the order that LiC_sortMsgCmp defines; new
// rows can therefore stand anywhere before the closing one.
const msgFormatRow *findFormat(const msgEntry *e) {
    if (numMsgFormatArray < 0) {
        numMsgFormatArray = 0;
        while (msgFormatArray[numMsgFormatArray].length != 0)
            numMsgFormatArray++;
        qsort(msgFormatArray, (size_t)numMsgFormatArray, sizeof msgFormatArray[0], LiC_sortMsgCmp);
    }
    msgFormatRow key{e->length, {e->format, nullptr, nullptr, nullptr}};
    return (const msgFormatRow *)bsearch(&key, msgFormatArray, (size_t)numMsgFormatArray,
                                         sizeof msgFormatArray[0], LiC_sortMsgCmp);
}

/* Stores an action as the int it travels as: a caller's record may hold a
 * number the enumeration has no name for. */
void setAction(LiveConfReq *req, int action) {
    memcpy(&req->actions, &action, sizeof action);
}

// Valid only while links is the first member of msgEntry.
msgEntry *asMsg(LIST_ENTRY_T *e) {
    return reinterpret_cast<msgEntry *>(e);
}

/* 1 plus the number of ';' in the text. */
int countMessages(const char *msg) {
    int n = 1;
    for (const char *p = msg; *p; p++)
        if (*p == ';') n++;
    return n;
}

/* The request record and the authentication record of one call, released
 * whatever way the call ends. */
struct Exchange {
    struct tavAuth auth;
    // Set only after authTicketTokens_ succeeded, so the destructor does not release credentials
    // that were never obtained.
    bool authFilled = false;
    char *reply = nullptr;
    Exchange() { memset(&auth, 0, sizeof auth); }
    ~Exchange() {
        free(reply);
        if (authFilled) freeAuthCredential_(&auth);
    }
};

/* Encodes body behind a header of opCode and the authentication record and
 * calls the master.  The reply length with the reply code in hdr, or -1
 * with tvqerrno set. */
int send(Exchange &x, void *body, xdrFunc_t codec, int bodySize, int opCode, TAVHeader *hdr) {
    if (bodySize < 0) {
        tvqerrno = TVQE_XDR;
        return -1;
    }
    size_t size = (size_t)bodySize + (size_t)xdr_tavAuthSize(&x.auth) + 128;
    std::vector<char> buf;
    try {
        buf.resize(size);
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    XDR xdrs;
    tq_xdrMemCreate(&xdrs, buf.data(), (u_int)size, XDR_ENCODE);
    initTAVHeader_(hdr);
    hdr->opCode = (short)opCode;
    bool ok = xdr_encodeMsg(&xdrs, body, hdr, codec, 0, &x.auth);
    int len = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (!ok) {
        tvqerrno = TVQE_XDR;
        return -1;
    }
    // x.reply receives the answer and is freed with x; hdr, which carried the request code out,
    // brings the reply code back.
    return callmaster(nullptr, buf.data(), len, &x.reply, hdr, nullptr, nullptr, nullptr);
}

/* Replaces *msg by the string the reply body holds.  false with tvqerrno
 * TVQE_XDR when it does not decode. */
bool decodeText(Exchange &x, int len, TAVHeader *hdr, char **msg) {
    // The text of the local checks is given up here, so *msg has to be null or a malloc'ed block.
    free(*msg);
    *msg = nullptr;
    XDR xdrs;
    static char empty[4];
    // A missing reply is decoded as zero bytes from a valid address instead of from a null
    // pointer.
    tq_xdrMemCreate(&xdrs, x.reply ? x.reply : empty, (u_int)(x.reply ? len : 0), XDR_DECODE);
    bool ok = xdr_var_string4hdr(&xdrs, msg, hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        free(*msg);
        *msg = nullptr;
        tvqerrno = TVQE_XDR;
    }
    return ok;
}

/* No such service class, or one of the refusals of a service-class or pool
 * setting, which run from TVQE_SLA_EXISTS to TVQE_SLA_CONFIG. */
bool isSlaCode(int code) {
    return code == TVQE_NO_SLA || (code >= TVQE_SLA_EXISTS && code <= TVQE_SLA_CONFIG);
}

/* The result of a call that got this far: the number of messages of a refusal
 * or a reply text (0 for TVQE_LIC_INFO), else result.  Then settles the
 * outcome and folds the repeated messages of the text. */
int finish(keymap *keys, char **text, bool counted, int result) {
    // The count is taken from the raw text before folding: 'a;b;c' gives 3 even when the three end
    // up as one message.
    if (counted) {
        if (tvqerrno == TVQE_LIC_INFO)
            result = 0;
        else if (*text != nullptr)
            result = countMessages(*text);
    }
    char *msg = *text;
    // This releases keys, so the table must not be used after it, and it may change tvqerrno.
    LiC_setRetErrCode(keys, msg);
    if (msg == nullptr || *msg == '\0') return result;
    LIST_T *list = nullptr;
    if (LiC_msgStr2msgList(msg, &list) == 0 && list != nullptr) {
        /* The merged text is written over a message text of LIC_MSG_LEN
         * bytes, and may be longer than the master's text it came from
         * (its pieces are joined by "; "): a decoded reply holds only its
         * own length. */
        size_t have = strlen(msg) + 1;
        if (have < LIC_MSG_LEN) {
            char *room = static_cast<char *>(realloc(msg, LIC_MSG_LEN));
            if (room != nullptr) {
                *text = msg = room;
                have = LIC_MSG_LEN;
            }
        }
        // If the block could not grow, the text stays unfolded rather than be written past its
        // end.
        if (have >= LIC_MSG_LEN) LiC_msgList2msgStr(list, msg);
        listDestroy(list, LiC_destoryMsgList);
    }
    return result;
}

/* The local checks of one request (steps shared by both calls): 0 to go
 * on, 1 when the checks refused it (go to the counting), -1 to end the
 * call with -1. */
int checkOne(LiveConfReq *req, keymap **keys, char *msg) {
    LiC_chockStartingSemicolon(req->key_value);
    // The checks below see a plain deletion; the callers have saved the action as given and put it
    // back with setAction before sending.
    if (LiC_reqAction(req) == LiC_ACTION_ENFORCEDELETE) req->actions = LiC_ACTION_DELETE;
    if (LiC_reqAction(req) == LiC_ACTION_DISABLE) return 0;
    if (req->identity == nullptr) return -1;
    if (strcmp(req->identity, "-") == 0) {
        tvqerrno = TVQE_LIC_REJECTED;
        LiC_msglog(LOG_DEBUG, "LiC_checkIdentity", msg, "<%s> is not a vaild value for object <%s>",
                   req->identity, LiC_dumpObjectType(LiC_reqObject(req)));
        return -1;
    }
    if (!LiC_checkObjectActions(req, msg)) {
        tvqerrno = TVQE_LIC_REJECTED;
        return 1;
    }
    if (LiC_parseCheckKeyValues(req, keys, 1, msg) < 0) return 1;
    return 0;
}

} // namespace

// A LiC_ACTION_DISABLE request goes out without local checks and without a new *msg, so the caller
// must then pass *msg as null or a malloc'ed block. For other actions *msg is overwritten with a
// new buffer of LIC_MSG_LEN bytes; what *msg holds on return is the caller's to free, also after
// -1.
int tvq_liveconfig(LiveConfReq *req, char **msg) {
    tvqerrno = 0;
    if (req == nullptr || msg == nullptr) return -1;
    Exchange x;
    keymap *keys = nullptr;
    int result = -1;
    int saved = LiC_reqAction(req);
    bool counted = false;
    if (saved != LiC_ACTION_DISABLE) {
        LiC_chockStartingSemicolon(req->key_value);
        *msg = (char *)calloc(1, LIC_MSG_LEN);
        if (*msg == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
        int rc = checkOne(req, &keys, *msg);
        if (rc < 0) {
            LiC_freeKeyList(keys);
            return -1;
        }
        // 1 means refused here: the request is not sent, and the messages written so far are
        // counted as the result.
        counted = rc == 1;
    } else {
        LiC_chockStartingSemicolon(req->key_value);
    }
    if (!counted) {
        if (authTicketTokens_(&x.auth, nullptr, nullptr, nullptr) < 0) {
            LiC_freeKeyList(keys);
            return -1;
        }
        x.authFilled = true;
        // The master must get the action as given, for example ENFORCEDELETE, not the DELETE the
        // checks worked with.
        setAction(req, saved);
        TAVHeader hdr;
        int len =
            send(x, req, (xdrFunc_t)xdr_liveConfRequest, xdrsize_liveConfRequest(req), TVQ_OP_LIVECONF, &hdr);
        if (len < 0) {
            LiC_freeKeyList(keys);
            return -1;
        }
        tvqerrno = hdr.opCode;
        int code = hdr.opCode;
        if (code == TVQE_LIC_PARTIAL || code == TVQE_LIC_REJECTED || code == TVQE_LIC_INFO ||
            code == TVQE_LIC_RESTARTING) {
            if (!decodeText(x, len, &hdr, msg)) {
                LiC_freeKeyList(keys);
                return -1;
            }
            counted = true;
        } else {
            // For other codes no reply text is decoded, so *msg keeps what the local checks wrote;
            // with code 0 such a text can still turn tvqerrno into TVQE_LIC_PARTIAL while the
            // result stays 0.
            result = code == 0 ? 0 : -1;
        }
    }
    return finish(keys, msg, counted, result);
}

int tvq_liveconfigPack(liveConfPackReq *pack, char **msg) {
    if (pack == nullptr || msg == nullptr) return -1;
    tvqerrno = 0;
    /* The count comes from the caller; a negative one has no requests. */
    int n = pack->numRequests;
    if (n < 0 || (n > 0 && pack->requests == nullptr)) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    *msg = (char *)calloc(1, LIC_MSG_LEN);
    std::vector<int> saved;
    try {
        saved.resize((size_t)n);
    } catch (...) {
        free(*msg);
        *msg = nullptr;
    }
    if (*msg == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    Exchange x;
    keymap *keys = nullptr;
    bool counted = false;
    // The first refused request stops the loop, and then nothing of the pack is sent.
    for (int i = 0; i < n && !counted; i++) {
        LiveConfReq *req = &pack->requests[i];
        saved[(size_t)i] = LiC_reqAction(req);
        if (saved[(size_t)i] == LiC_ACTION_DISABLE) {
            LiC_chockStartingSemicolon(req->key_value);
            continue;
        }
        /* Only the last checked request's table settles the outcome. */
        LiC_freeKeyList(keys);
        keys = nullptr;
        int rc = checkOne(req, &keys, *msg);
        if (rc < 0) {
            LiC_freeKeyList(keys);
            return -1;
        }
        counted = rc == 1;
    }
    int result = -1;
    if (!counted) {
        if (authTicketTokens_(&x.auth, nullptr, nullptr, nullptr) < 0) {
            LiC_freeKeyList(keys);
            return -1;
        }
        x.authFilled = true;
        // Every action is restored before encoding, since the whole pack travels as one message.
        for (int i = 0; i < n; i++)
            setAction(&pack->requests[i], saved[(size_t)i]);
        TAVHeader hdr;
        int len = send(x, pack, (xdrFunc_t)xdr_liveConfPackRequest, xdrsize_liveConfPackRequest(pack),
                       TVQ_OP_LIVECONF_PACK, &hdr);
        if (len < 0) {
            LiC_freeKeyList(keys);
            return -1;
        }
        tvqerrno = hdr.opCode;
        int code = hdr.opCode;
        if (code == 0) {
            /* An accepted pack carries the master's account of it as is. */
            LiC_freeKeyList(keys);
            if (!decodeText(x, len, &hdr, msg)) return -1;
            return 0;
        }
        // Unlike tvq_liveconfig, the pack call also decodes a text for the service-class and pool
        // codes.
        if (code == TVQE_LIC_PARTIAL || code == TVQE_LIC_REJECTED || code == TVQE_LIC_INFO ||
            code == TVQE_LIC_RESTARTING || isSlaCode(code)) {
            if (!decodeText(x, len, &hdr, msg)) {
                LiC_freeKeyList(keys);
                return -1;
            }
            counted = true;
        }
    }
    return finish(keys, msg, counted, result);
}

// Takes keys over and frees it on each path, so it must be scanned for values first. A text beside
// a code such as 0 makes tvqerrno TVQE_LIC_PARTIAL; when no key in the table has a value, it
// becomes TVQE_LIC_REJECTED instead. Without a text or a table the code stands.
void LiC_setRetErrCode(keymap *keys, char *msg) {
    int e = tvqerrno;
    if (msg == nullptr || *msg == '\0' || keys == nullptr || e == TVQE_LIC_INFO || e == TVQE_LIC_PARTIAL ||
        isSlaCode(e)) {
        LiC_freeKeyList(keys);
        return;
    }
    if (e != TVQE_LIC_REJECTED && e != TVQE_LIC_RESTARTING) tvqerrno = TVQE_LIC_PARTIAL;
    bool anyValue = false;
    for (int i = 0; keys[i].key; i++)
        if (keys[i].val != nullptr) anyValue = true;
    LiC_freeKeyList(keys);
    if (!anyValue) tvqerrno = TVQE_LIC_REJECTED;
}

int LiC_sortMsgCmp(const void *a, const void *b) {
    const msgFormatRow *x = (const msgFormatRow *)a, *y = (const msgFormatRow *)b;
    if (x->length != y->length) return x->length < y->length ? -1 : 1;
    return strcmp(x->format[0], y->format[0]);
}

// Gives 1 for equal entries and 0 otherwise, so it cannot serve as a qsort or bsearch comparison.
// Only the format counts: the same message about two different users is equal here.
int LiC_dupMsgCmp(const void *a, const void *b) {
    const msgEntry *x = (const msgEntry *)a, *y = (const msgEntry *)b;
    return x->length == y->length && strcmp(x->format, y->format) == 0;
}

// free accepts null, so this also releases an entry that newEntry built only in part.
void LiC_destoryMsgList(LIST_ENTRY_T *entry) {
    msgEntry *e = asMsg(entry);
    if (e == nullptr) return;
    free(e->format);
    for (char *a : e->args)
        free(a);
    free(e);
}

namespace {

/* A new entry of one trimmed piece: up to three <...> texts taken out as
 * arguments.  Null when storage runs out. */
msgEntry *newEntry(const std::string &piece) {
    auto *e = (msgEntry *)calloc(1, sizeof(msgEntry));
    if (e == nullptr) return nullptr;
    std::string format = piece;
    size_t from = 0;
    int nargs = 0;
    while (nargs < 3) {
        size_t lt = format.find('<', from);
        if (lt == std::string::npos) break;
        size_t gt = format.find('>', lt + 1);
        if (gt == std::string::npos) break;
        e->args[nargs] = strdup(format.substr(lt + 1, gt - lt - 1).c_str());
        if (e->args[nargs] == nullptr) {
            LiC_destoryMsgList(&e->links);
            return nullptr;
        }
        nargs++;
        format.replace(lt + 1, gt - lt - 1, "%s");
        // Four characters on is just behind the new placeholder and its brackets, so the inserted
        // text is not searched again; a '<' at position 13 makes the search go on at 17.
        from = lt + 4;
    }
    e->format = strdup(format.c_str());
    if (e->format == nullptr) {
        LiC_destoryMsgList(&e->links);
        return nullptr;
    }
    // The length is that of the format with its placeholders, not of the piece, so that it can
    // match a row of msgFormatArray.
    e->length = (int)format.size();
    return e;
}

int numArgs(const msgEntry *e) {
    int n = 0;
    while (n < 3 && e->args[n])
        n++;
    return n;
}

// Compares whole words separated by spaces: 'ann' is found in 'bob ann' but not in 'joanne'.
bool hasWord(const char *list, const char *word) {
    std::string l = list, w = word;
    for (size_t pos = 0; pos <= l.size();) {
        size_t end = l.find(' ', pos);
        if (end == std::string::npos) end = l.size();
        if (l.compare(pos, end - pos, w) == 0 && end - pos == w.size()) return true;
        pos = end + 1;
    }
    return false;
}

/* Folds e into an equal entry of the list: true when e was dropped or
 * merged (and freed), false when it is to be appended; *failed on
 * exhausted memory. */
bool fold(LIST_T *list, msgEntry *e, bool *failed) {
    // The list is circular and ends back at its own header, which is no msgEntry.
    for (LIST_ENTRY_T *p = list->forw; p != (LIST_ENTRY_T *)list; p = p->forw) {
        msgEntry *old = asMsg(p);
        if (!LiC_dupMsgCmp(old, e)) continue;
        int n = numArgs(old), m = numArgs(e);
        if (n == 0 || m == 0) {
            LiC_destoryMsgList(&e->links);
            return true;
        }
        int differ = 0, which = -1;
        for (int i = 0; i < 3; i++) {
            const char *a = old->args[i], *b = e->args[i];
            if ((a == nullptr) != (b == nullptr) || (a && strcmp(a, b) != 0)) {
                differ++;
                which = i;
            }
        }
        if (differ == 0) {
            LiC_destoryMsgList(&e->links);
            return true;
        }
        // Merging needs exactly one differing argument, and the same one each time. After a and b
        // were joined in argument 1 beside x, joining y into argument 2 would also claim the pair
        // b and y, which no message reported.
        if (differ == 1 && old->args[which] && e->args[which] &&
            (old->merged == 0 || old->merged == which + 1)) {
            /* A name the merged argument already holds adds nothing. */
            if (old->merged && hasWord(old->args[which], e->args[which])) {
                LiC_destoryMsgList(&e->links);
                return true;
            }
            // The joined text is copied before the old argument is freed, so running out of memory
            // leaves the old entry whole.
            std::string joined = std::string(old->args[which]) + " " + e->args[which];
            char *copy = strdup(joined.c_str());
            if (copy == nullptr) {
                *failed = true;
                LiC_destoryMsgList(&e->links);
                return true;
            }
            free(old->args[which]);
            old->args[which] = copy;
            old->merged = which + 1;
            LiC_destoryMsgList(&e->links);
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

// Returns 0 with *out left null when there is nothing to fold: one message only, or several that
// all differ. Only a list in which something was folded is handed out, and the caller destroys it
// with LiC_destoryMsgList. *out must be null on entry.
int LiC_msgStr2msgList(char *msg, LIST_T **out) {
    if (msg == nullptr || *msg == '\0' || out == nullptr || *out != nullptr) return -1;
    if (strchr(msg, ';') == nullptr) return 0;
    LIST_T *list = listCreate("message list");
    if (list == nullptr) return -1;
    bool folded = false, failed = false;
    std::string all = msg;
    size_t pos = 0;
    while (pos <= all.size() && !failed) {
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string piece = all.substr(pos, end - pos);
        pos = end + 1;
        size_t b = piece.find_first_not_of(" \t\n\r\f\v"), e = piece.find_last_not_of(" \t\n\r\f\v");
        piece = b == std::string::npos ? std::string() : piece.substr(b, e - b + 1);
        msgEntry *entry = newEntry(piece);
        if (entry == nullptr) {
            failed = true;
            break;
        }
        // fold has already freed entry when it returns true, also on failure, so entry is touched
        // only in the other branch.
        if (fold(list, entry, &failed))
            folded = true;
        else if (listInsertEntryAtBack(list, &entry->links) < 0) {
            LiC_destoryMsgList(&entry->links);
            failed = true;
        }
    }
    if (folded && !failed) {
        *out = list;
        return 0;
    }
    listDestroy(list, LiC_destoryMsgList);
    return failed ? -1 : 0;
}

// msg must have room for LIC_MSG_LEN bytes; longer text is cut. Two folded messages about unknown
// users a and b come out as one that starts with 'Unknown users' and names 'a b'.
void LiC_msgList2msgStr(LIST_T *list, char *msg) {
    if (list == nullptr || msg == nullptr) return;
    std::string text;
    for (LIST_ENTRY_T *p = list->forw; p != (LIST_ENTRY_T *)list; p = p->forw) {
        msgEntry *e = asMsg(p);
        const char *format = e->format;
        const msgFormatRow *row = findFormat(e);
        // merged is the number of the argument holding several names and so the index of the
        // wording; 0 selects the singular one.
        if (row && e->merged >= 0 && e->merged <= 3 && row->format[e->merged])
            format = row->format[e->merged];
        /* The format is one of ours or the piece itself with only its <...>
         * texts replaced; every other '%' of a piece from the master must
         * stay a plain character. */
        std::string piece;
        int arg = 0;
        for (const char *c = format; *c; c++) {
            // Only a %s between angle brackets takes an argument, at most three, matching what
            // newEntry took out; c then skips the 's' and the loop goes on at the closing bracket.
            if (c[0] == '%' && c[1] == 's' && c > format && c[-1] == '<' && c[2] == '>' && arg < 3) {
                piece += e->args[arg] ? e->args[arg] : "";
                arg++;
                c++;
            } else if (c[0] == '%' && c[1] == '%' && format != e->format) {
                // A doubled percent sign shrinks to one only in a table wording; in the message's
                // own text both characters stay.
                piece += '%';
                c++;
            } else {
                piece += *c;
            }
        }
        if (!text.empty()) text += "; ";
        text += piece;
    }
    snprintf(msg, LIC_MSG_LEN, "%s", text.c_str());
}

// Strips semicolons and white space in place: ' ; ;a=1' becomes 'a=1'. memmove is needed because
// the ranges overlap, and the + 1 moves the ending zero byte too.
void LiC_chockStartingSemicolon(char *s) {
    if (s == nullptr) return;
    size_t n = 0;
    while (s[n] == ';' || isspace((unsigned char)s[n]))
        n++;
    if (n) memmove(s, s + n, strlen(s + n) + 1);
}

// Answers 0 at invoke level 1, 2 for a partial success or when a text is left, and 1 otherwise. It
// reads tvqerrno, so it must run before another call changes that.
int LiC_succeedPartiallyOrTotally(char *msg) {
    if (invokeLevel == 1) return 0;
    if (tvqerrno == TVQE_LIC_PARTIAL || (msg != nullptr && *msg != '\0')) return 2;
    return 1;
}

void LiC_setInvokeLevel(int level) {
    invokeLevel = level;
}

int LiC_getInvokeLevel(void) {
    return invokeLevel;
}

namespace {
// Matches LiC_ACTION_DELETE only, so an ENFORCEDELETE request needs no confirmation in
// LiC_isConfirmNeededReq.
int isDelOf(const LiveConfReq *req, int object) {
    return req != nullptr && LiC_reqAction(req) == LiC_ACTION_DELETE && LiC_reqObject(req) == object;
}
} // namespace

int LiC_isDelUGReq(LiveConfReq *req) {
    return isDelOf(req, LiC_OBJECT_USERGROUP);
}
int LiC_isDelHostReq(LiveConfReq *req) {
    return isDelOf(req, LiC_OBJECT_HOST);
}
int LiC_isDelSLAReq(LiveConfReq *req) {
    return isDelOf(req, LiC_OBJECT_SERVICECLASS);
}
int LiC_isConfirmNeededReq(LiveConfReq *req) {
    return LiC_isDelUGReq(req) || LiC_isDelHostReq(req) || LiC_isDelSLAReq(req);
}

// Frees the strings, which must come from malloc, but not the record itself, and nulls them so
// that a second call does no harm.
void LiC_clearLiveConfReq(LiveConfReq *req) {
    if (req == nullptr) return;
    free(req->identity);
    free(req->key_value);
    free(req->comments);
    req->identity = req->key_value = req->comments = nullptr;
}
