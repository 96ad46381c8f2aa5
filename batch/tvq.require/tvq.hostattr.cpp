/* Host attribute requests and the attribute records' free functions. */
#include "batch/tvq.require/tvq.hostattr.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"

namespace {

/* Request codes. */
constexpr int kOpAttrReq = 233;
constexpr int kOpAttrInfo = 234;

const char kValidate[] = "validateAttrInfoReq";

bool debugOn() {
    return (logclass & LC_TRACE) != 0;
}

void say(char *errText, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void say(char *errText, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(errText, ATTR_ERRTEXT_LEN, fmt, ap);
    va_end(ap);
}

/* Cuts leading and trailing blanks, moving the text to the start so the
 * caller's pointer stays the name's. */
void trimInPlace(char *s) {
    char *b = s;
    while (isspace((unsigned char)*b))
        b++;
    size_t n = strlen(b);
    while (n > 0 && isspace((unsigned char)b[n - 1]))
        n--;
    memmove(s, b, n);
    s[n] = '\0';
}

bool hostCharsOk(const char *s) {
    bool inside = false, seenPair = false;
    for (size_t i = 0; s[i]; i++) {
        unsigned char c = (unsigned char)s[i];
        if (isalnum(c) || c == '.' || c == '_') continue;
        if (c == '[') {
            if (inside || seenPair) return false;
            inside = seenPair = true;
            continue;
        }
        if (c == ']') {
            if (!inside || s[i - 1] == '[') return false;
            inside = false;
            continue;
        }
        if (c == '-' && !inside) continue;
        if (inside && (c == ':' || c == ',' || c == '-')) {
            if (!isdigit((unsigned char)s[i - 1]) || !isdigit((unsigned char)s[i + 1])) return false;
            continue;
        }
        return false;
    }
    return !inside;
}

/* The request dump of a debug run. */
void dumpAttrInfoReq(const struct _attrInfoReq *req) {
    static const char fn[] = "dumpAttrInfoReq";
    auto show = [](const char *s) { return s ? s : "NULL"; };
    tq_syslog(LOG_DEBUG, "%s: Attribute req info begins:", fn);
    tq_syslog(LOG_DEBUG, "\treq->hostNum = %d", req->hostNum);
    for (int i = 0; req->hosts && i < req->hostNum; i++)
        tq_syslog(LOG_DEBUG, "\t\thosts[%d] = %s", i, show(req->hosts[i]));
    tq_syslog(LOG_DEBUG, "\treq->attrNum = %d", req->attrNum);
    for (int i = 0; req->attrs && i < req->attrNum; i++)
        tq_syslog(LOG_DEBUG, "\t\tattrs[%d] = %s", i, show(req->attrs[i]));
    tq_syslog(LOG_DEBUG, "\tuser = %s", show(req->user));
    tq_syslog(LOG_DEBUG, "\tdesc = %s", show(req->desc));
}

int checkAttrActionOptions(const struct _attrInfoReq *req, char *errText) {
    if (req->action < ATTR_ACTION_CREATE || req->action > ATTR_ACTION_SHOW) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    const char *act = getActionName(req->action);
    bool hosts = req->hostNum > 0 && req->hosts;
    bool attrs = req->attrNum >= 1;
    int bad = 0;
    if (req->action != ATTR_ACTION_SHOW) {
        if (hosts && attrs && req->user)
            bad = 1, say(errText, "%s is not supported for <%s>", "'-u user'", act);
        else if (!hosts)
            bad = 1, say(errText, "%s must be specified for <%s>", "'-m host'", act);
        else if (!attrs)
            bad = 1, say(errText, "%s must be specified for <%s>", "attribute", act);
    }
    if (!bad && req->action != ATTR_ACTION_CREATE && req->desc)
        bad = 1, say(errText, "%s is not supported for <%s>", "'-d description'", act);
    if (bad) tvqerrno = TVQE_BAD_ARG;
    return bad ? -1 : 0;
}

int validateAttrInfoReq(struct _attrInfoReq *req, char *errText) {
    if (debugOn()) {
        tq_syslog(LOG_DEBUG, "%s: Entering this routine...", kValidate);
        dumpAttrInfoReq(req);
        tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "checkAttrActionOptions");
    }
    const char *failed = nullptr;
    if (checkAttrActionOptions(req, errText) < 0)
        failed = "%s: checkAttrActionOptions failed...";
    else if (validateAndRefineList(&req->hosts, &req->hostNum, errText, checkHostName,
                                   req->action == ATTR_ACTION_DELETE) < 0)
        failed = "%s: validateHostsField failed...";
    else if (validateAndRefineList(&req->attrs, &req->attrNum, errText, checkAttrName, 0) < 0)
        failed = "%s: validateAttrsField failed...";
    else if (req->desc) {
        trimInPlace(req->desc);
        if (strlen(req->desc) > ATTR_DESC_MAX) {
            say(errText, "Description must be less than %d characters", ATTR_DESC_MAX + 1);
            tvqerrno = TVQE_BAD_ARG;
            failed = "%s: validateDescField failed...";
        }
    }
    if (!failed) return 0;
    if (debugOn()) tq_syslog(LOG_INFO, failed, kValidate);
    return -1;
}

/* Encodes header, authentication and request for one request code into
 * buf; false with tvqerrno set. */
bool encodeAttrRequest(int opCode, struct _attrInfoReq *req, std::vector<char> &buf, TAVHeader *hdr) {
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, nullptr, nullptr, nullptr) < 0) return false;
    struct tavAuthCredentialHolder holder {
        &auth
    };
    size_t size = (size_t)xdr_tavAuthSize(&auth) + (size_t)getTavHeaderLen() +
                  (size_t)xdrsize_attrInfoReq(req) + ATTR_ERRTEXT_LEN;
    try {
        buf.resize(size);
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    initTAVHeader_(hdr);
    hdr->opCode = (int16_t)opCode;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool ok = xdr_encodeMsg(&x, req, hdr, (xdrFunc_t)xdr_attrInfoReq, 0, &auth);
    buf.resize(ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    if (!ok) tvqerrno = TVQE_XDR;
    return ok;
}

struct ReplyBuf {
    char *p = nullptr;
    ~ReplyBuf() { free(p); }
};

void freeStrings(char **&list, int &count) {
    for (int i = 0; list && i < count; i++)
        free(list[i]);
    free(list);
    list = nullptr;
    count = 0;
}

/* Writes the text of a refusal that names an attribute or a host. */
void describeRefusal(int action, const struct _attrErrReply *er, char *errText) {
    const char *a = er->attrName, *h = er->hostName;
    switch (tvqerrno) {
    case TVQE_PERMISSION:
        if (a) say(errText, "No permission to delete another user's attribute <%s>", a);
        break;
    case TVQE_ATTR_BAD_SERVER:
        if (h) say(errText, "The specified host <%s> is not a valid server in cluster", h);
        break;
    case TVQE_ATTR_TAKEN:
        if (!a || !h) break;
        if (action == ATTR_ACTION_CREATE)
            say(errText, "The specified attribute <%s> already exists on host <%s>", a, h);
        else
            say(errText, "No permission to delete another user's attribute <%s> on host <%s>", a, h);
        break;
    case TVQE_ATTR_NOT_FOUND:
        if (a) say(errText, "The specified attribute <%s> was not found", a);
        break;
    case TVQE_ATTR_NOT_ON_HOST:
        if (a && h) say(errText, "The specified attribute <%s> was not found on host <%s>", a, h);
        break;
    }
}

/* The record function of every pair: the fields, then the record. */
template <typename T> void freeRecord(T **rec, void (*fields)(T *)) {
    if (!rec || !*rec) return;
    fields(*rec);
    FREEUP(*rec);
}

} // namespace

const char *getActionName(int action) {
    switch (action) {
    case ATTR_ACTION_CREATE: return "create";
    case ATTR_ACTION_DELETE: return "delete";
    case ATTR_ACTION_SHOW: return "show";
    }
    return "unknown";
}

int isAttrErrInfoNo(void) {
    int e = tvqerrno;
    return e == TVQE_PERMISSION || e == TVQE_ATTR_BAD_SERVER || e == TVQE_ATTR_TAKEN ||
           e == TVQE_ATTR_NOT_FOUND || e == TVQE_ATTR_NOT_ON_HOST;
}

int checkHostName(char *name, char *errText) {
    if (!name || !errText) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    trimInPlace(name);
    if (!*name)
        say(errText, "Empty %s name specified", "host");
    else if (strlen(name) > ATTR_HOSTNAME_MAX)
        say(errText, "%s name <%s> must be less than %d characters", "host", name, ATTR_HOSTNAME_MAX + 1);
    else if (!hostCharsOk(name))
        say(errText, "<%s> is not a valid host name", name);
    else
        return 0;
    tvqerrno = TVQE_BAD_HOST_NAME;
    return -1;
}

int checkAttrName(char *name, char *errText) {
    if (!name || !errText) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    trimInPlace(name);
    static const char *const reserved[] = {"attribute", "samehost", "samecu"};
    bool isReserved = false;
    for (const char *r : reserved)
        isReserved = isReserved || strcmp(name, r) == 0;
    bool charsOk = true;
    for (const char *p = name; *p; p++)
        charsOk = charsOk && (isalnum((unsigned char)*p) || strchr("=._-", *p));
    if (!*name)
        say(errText, "Empty %s name specified", "attribute");
    else if (strlen(name) > ATTR_NAME_MAX)
        say(errText, "%s name <%s> must be less than %d characters", "attribute", name, ATTR_NAME_MAX + 1);
    else if (!isalpha((unsigned char)name[0]))
        say(errText, "Attribute name <%s> must begin with a letter", name);
    else if (isReserved)
        say(errText, "Attribute name <%s> is a reserved TAV keyword", name);
    else if (!charsOk)
        say(errText,
            "Attribute name <%s> is not valid. Attributes can only contain alphanumberic characters, or one "
            "of "
            "the following special characters: = . _ -",
            name);
    else
        return 0;
    tvqerrno = TVQE_ATTR_BAD_NAME;
    return -1;
}

int validateAndRefineList(char ***list, int *count, char *errText, int (*checker)(char *, char *),
                          int allAllowed) {
    if (!list || !count) return -1;
    if (*count < 1 || !*list) return 0;
    hTab names;
    h_initTab_(&names, 5);
    struct TabGuard {
        hTab *t;
        ~TabGuard() { h_freeTab_(t, HTAB_KEEP_DATA); }
    } guard{&names};
    bool rebuild = false, allSeen = false;
    for (int i = 0; i < *count; i++) {
        char *name = (*list)[i];
        if (!name) {
            tvqerrno = TVQE_BAD_ARG;
            return -1;
        }
        if (checker && checker(name, errText) < 0) return -1;
        if (!*name) {
            rebuild = true;
            continue;
        }
        if (allAllowed && strcmp(name, "all") == 0) allSeen = true;
        int isNew = 0;
        h_addEnt_(&names, name, &isNew);
        if (!isNew) rebuild = true;
    }
    if (!rebuild && !allSeen) return 0;
    if (!rebuild && names.numEnts == 1) return 0;
    if (names.numEnts == 0) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    std::vector<const char *> keep;
    bool listed = tq_withMemory([&] {
        if (allSeen) {
            keep.push_back("all");
        } else {
            sTab cursor;
            for (hEnt *e = h_firstEnt_(&names, &cursor); e; e = h_nextEnt_(&cursor))
                keep.push_back(e->keyname);
        }
    });
    if (!listed) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    char **fresh = (char **)calloc(keep.size(), sizeof(char *));
    bool ok = fresh != nullptr;
    for (size_t i = 0; ok && i < keep.size(); i++)
        ok = (fresh[i] = strdup(keep[i])) != nullptr;
    if (!ok) {
        int n = (int)keep.size();
        freeStrings(fresh, n);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    freeStrings(*list, *count);
    *list = fresh;
    *count = (int)keep.size();
    return 0;
}

int tvq_attrReq(struct _attrInfoReq *req, char **errText) {
    tvqerrno = 0;
    if (!req || !errText) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    free(*errText);
    *errText = (char *)calloc(1, ATTR_ERRTEXT_LEN);
    if (!*errText) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    char *text = *errText;
    if (validateAttrInfoReq(req, text) < 0) return -1;

    std::vector<char> buf;
    TAVHeader hdr;
    if (!encodeAttrRequest(kOpAttrReq, req, buf, &hdr)) return -1;
    ReplyBuf reply;
    int rc = callmaster(nullptr, buf.data(), (int)buf.size(), &reply.p, &hdr, nullptr, nullptr, nullptr);
    if (rc < 0) return -1;
    tvqerrno = (int16_t)hdr.opCode;
    if (tvqerrno == 0) return 0;
    if (isAttrErrInfoNo()) {
        int code = tvqerrno;
        struct _attrErrReply er = {nullptr, nullptr};
        char none = 0;
        XDR x;
        tq_xdrMemCreate(&x, reply.p && rc > 0 ? reply.p : &none, (u_int)(reply.p && rc > 0 ? rc : 0),
                        XDR_DECODE);
        bool ok = xdr_attrErrReply(&x, &er, &hdr);
        xdr_destroy(&x);
        tvqerrno = code;
        if (ok) describeRefusal(req->action, &er, text);
        freeAttrErrReplyFields(&er);
        if (!ok) tvqerrno = TVQE_XDR;
    }
    return -1;
}

int tvq_attrInfo(struct _attrInfoReq *req, struct _attrInfoReply **reply) {
    tvqerrno = 0;
    if (!req || !reply) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    freeAttrInfoReply(reply);
    std::vector<char> buf;
    TAVHeader hdr;
    if (!encodeAttrRequest(kOpAttrInfo, req, buf, &hdr)) return -1;
    ReplyBuf body;
    int rc = callmaster(nullptr, buf.data(), (int)buf.size(), &body.p, &hdr, nullptr, nullptr, nullptr);
    if (rc < 0) return -1;
    tvqerrno = (int16_t)hdr.opCode;
    if (tvqerrno != 0) return -1;
    struct _attrInfoReply *r = (struct _attrInfoReply *)calloc(1, sizeof *r);
    if (!r) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    char none = 0;
    XDR x;
    tq_xdrMemCreate(&x, body.p && rc > 0 ? body.p : &none, (u_int)(body.p && rc > 0 ? rc : 0), XDR_DECODE);
    bool ok = xdr_attrInfoReply(&x, r, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        freeAttrInfoReply(&r);
        tvqerrno = TVQE_XDR;
        return -1;
    }
    *reply = r;
    return 0;
}

void freeAttrUserHostInfoFields(struct _attrUserHostInfo *info) {
    if (!info) return;
    FREEUP(info->creator);
    FREEUP(info->desc);
    freeStrings(info->hosts, info->hostNum);
}

void freeAttrUserHostInfo(struct _attrUserHostInfo **info) {
    freeRecord(info, freeAttrUserHostInfoFields);
}

void freeAttrInfoFields(struct _attrInfo *info) {
    if (!info) return;
    FREEUP(info->attrName);
    for (int i = 0; info->uHostInfos && i < info->uNum; i++)
        freeAttrUserHostInfoFields(&info->uHostInfos[i]);
    FREEUP(info->uHostInfos);
    info->uNum = 0;
    info->ttl = 0;
}

void freeAttrInfo(struct _attrInfo **info) {
    freeRecord(info, freeAttrInfoFields);
}

void freeAttrInfoReqFields(struct _attrInfoReq *req) {
    if (!req) return;
    freeStrings(req->attrs, req->attrNum);
    freeStrings(req->hosts, req->hostNum);
    FREEUP(req->user);
    FREEUP(req->desc);
    req->action = 0;
}

void freeAttrInfoReq(struct _attrInfoReq **req) {
    freeRecord(req, freeAttrInfoReqFields);
}

void freeAttrErrReplyFields(struct _attrErrReply *reply) {
    if (!reply) return;
    FREEUP(reply->attrName);
    FREEUP(reply->hostName);
}

void freeAttrErrReply(struct _attrErrReply **reply) {
    freeRecord(reply, freeAttrErrReplyFields);
}

void freeAttrInfoReplyFields(struct _attrInfoReply *reply) {
    if (!reply) return;
    for (int i = 0; reply->attrInfos && i < reply->attrNum; i++)
        freeAttrInfoFields(&reply->attrInfos[i]);
    FREEUP(reply->attrInfos);
    reply->attrNum = 0;
}

void freeAttrInfoReply(struct _attrInfoReply **reply) {
    freeRecord(reply, freeAttrInfoReplyFields);
}

void freeHostAttrInfoFields(struct hostAttrInfo *info) {
    if (!info) return;
    FREEUP(info->attr);
    FREEUP(info->creator);
    FREEUP(info->desc);
    info->ttl = 0;
}

void freeHostAttrInfo(struct hostAttrInfo **info) {
    freeRecord(info, freeHostAttrInfoFields);
}

void freeAttrUserHubFields(struct attrUserHub *hub) {
    if (!hub) return;
    h_freeTab_(&hub->hostTab, HTAB_KEEP_DATA);
    FREEUP(hub->name);
}

void freeAttrUserHub(struct attrUserHub **hub) {
    freeRecord(hub, freeAttrUserHubFields);
}

void freeAttrUserHub4HData(void *data) {
    struct attrUserHub *hub = (struct attrUserHub *)data;
    freeAttrUserHub(&hub);
}

void freeAttrInfoHubFields(struct attrInfoHub *hub) {
    if (!hub) return;
    h_freeTab_(&hub->userTab, freeAttrUserHub4HData);
    hub->num = 0;
}

void freeAttrInfoHub(struct attrInfoHub **hub) {
    freeRecord(hub, freeAttrInfoHubFields);
}
