/* Reservation requests to the master batch daemon (see tvq.rsvreq.h). */
#include "batch/tvq.resv/tvq.rsvreq.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.xdrshared.h"
#include "batch/tvq.resv/tvq.rsvent.h"

namespace {

const int RSV_NAME_MAXLEN = 40;
const int LONG_HOST_NAME = 63;
const size_t POLICY_REQ_MAX = 4096;

const int MOD_EXEC = 0x200;
const int MOD_ENABLE = 0x800;
const int MOD_DISABLE = 0x1000;
const int MOD_ADDHOST = 0x2000;
const int MOD_RMHOST = 0x4000;
const int MOD_DESC = 0x8000;
const int MOD_USERS_A = 0x200000;
const int MOD_USERS_B = 0x400000;
const int MOD_QUEUES = 0x4000000;
/* The changes a host, slot or disable change may not come with. */
const int MOD_OTHER = 0x1 | 0x2 | 0x4 | 0x8 | 0x40 | 0x100 | 0x200 | 0x400 | 0x8000 | 0x10000 | 0x20000 |
                      0x1000000 | 0x2000000 | 0x4000000 | 0x8000000 | 0x10000000 | 0x20000000 | 0x40000000;

bool empty(const char *s) {
    return s == nullptr || *s == '\0';
}

int fail(int code) {
    tvqerrno = code;
    return -1;
}

bool refuse(int code) {
    tvqerrno = code;
    return false;
}

template <typename T> T *nothing(int code) {
    tvqerrno = code;
    return nullptr;
}

/* One exchange: the authentication record and the reply body, released
 * however the call ends. */
struct Exchange {
    struct tavAuth auth;
    bool authFilled = false;
    char *reply = nullptr;
    int replyLen = 0;
    TAVHeader hdr;
    Exchange() {
        memset(&auth, 0, sizeof auth);
        memset(&hdr, 0, sizeof hdr);
    }
    ~Exchange() {
        free(reply);
        if (authFilled) freeAuthCredential_(&auth);
    }
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    /* query: the authentication of query commands. */
    bool authenticate(bool query) {
        int rc = query ? authQueryCommand_(&auth) : authTicketTokens_(&auth, nullptr, nullptr, nullptr);
        if (rc < 0) return false;
        authFilled = true;
        return true;
    }

    /* Encodes the header of opCode, the authentication record and body
     * (none without a codec) into at most room bytes (0: the body size
     * plus the record plus 128), calls the master and leaves its answer
     * code in tvqerrno.  false when the call could not be made. */
    bool call(int opCode, void *body, xdrFunc_t codec, int bodySize, size_t room = 0) {
        if (bodySize < 0) return refuse(TVQE_XDR);
        if (room == 0) room = (size_t)bodySize + (size_t)xdr_tavAuthSize(&auth) + 128;
        std::vector<char> buf;
        try {
            buf.resize(room);
        } catch (...) {
            return refuse(TVQE_NO_MEM);
        }
        XDR x;
        tq_xdrMemCreate(&x, buf.data(), (u_int)room, XDR_ENCODE);
        initTAVHeader_(&hdr);
        hdr.opCode = (short)opCode;
        bool ok = xdr_encodeMsg(&x, body, &hdr, codec, 0, &auth);
        int len = (int)xdr_getpos(&x);
        xdr_destroy(&x);
        if (!ok) return refuse(TVQE_XDR);
        replyLen = callmaster(nullptr, buf.data(), len, &reply, &hdr, nullptr, nullptr, nullptr);
        if (replyLen < 0) return false;
        tvqerrno = hdr.opCode;
        return true;
    }

    /* The reply body through codec into rec; false with TVQE_XDR when it does
     * not decode (what was decoded is freed). */
    bool decode(void *rec, xdrFunc_t codec) {
        static char none[4];
        XDR x;
        tq_xdrMemCreate(&x, reply ? reply : none, (u_int)(reply ? replyLen : 0), XDR_DECODE);
        bool ok = codec(&x, rec, &hdr);
        xdr_destroy(&x);
        if (!ok) tvqerrno = TVQE_XDR;
        return ok;
    }
};

/* A text of 1 to 40 characters, a letter first, then letters, digits, '_'
 * or '-'. */
bool validRsvName(const char *s) {
    size_t n = s ? strlen(s) : 0;
    if (n < 1 || n > (size_t)RSV_NAME_MAXLEN) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(s[0])) return false;
    for (size_t i = 1; i < n; i++)
        if (!alpha(s[i]) && !(s[i] >= '0' && s[i] <= '9') && s[i] != '_' && s[i] != '-') return false;
    return true;
}

/* Every asked host given, and a long one only as a bracketed pattern. */
bool validHosts(const struct addRsvRequest *r) {
    for (int i = 0; i < r->numHosts; i++) {
        const char *h = r->hosts ? r->hosts[i] : nullptr;
        if (h == nullptr) return false;
        if (strlen(h) > (size_t)LONG_HOST_NAME && (!strchr(h, '[') || !strchr(h, ']'))) return false;
    }
    return true;
}

void cutDescription(char *d) {
    if (d && strlen(d) > TVQ_RSVDESC_MAXLEN) d[TVQ_RSVDESC_MAXLEN] = '\0';
}

/* The checks of a new reservation, in their order; 0 or the number. */
int checkAdd(struct addRsvRequest *r) {
    int o = r->options;
    if (!(o & (RSV_OPT_USER | RSV_OPT_GROUP | RSV_OPT_SYSTEM))) return TVQE_BAD_ARG;
    if (!(o & RSV_OPT_SYSTEM) && empty(r->name)) return TVQE_BAD_ARG;
    if (r->count1 < 0 || ((o & RSV_OPT_SYSTEM) && !empty(r->v11))) return TVQE_BAD_ARG;
    r->count2 = r->count1;
    if (o & RSV_OPT_NOHOSTS) {
        if (!(o & RSV_OPT_USER) || r->count1 != 0 || (o & (RSV_OPT_SYSTEM | 0x10 | 0x20)) ||
            !empty(r->timeWindow))
            return TVQE_BAD_ARG;
    }
    if (r->numHosts < 0) return TVQE_BAD_ARG;
    if (!validHosts(r)) return TVQE_BAD_HOST;
    if ((o & RSV_OPT_NAMED) && !validRsvName(r->rsvName)) return TVQE_RSV_BAD_NAME;
    if (!(o & RSV_OPT_NOHOSTS)) {
        if (!(o & RSV_OPT_SYSTEM) && r->count1 <= 0) return TVQE_BAD_ARG;
        if (int rc = isValidTimeWindow(r->timeWindow, (o & RSV_OPT_RECURRING) != 0)) return rc;
    }
    cutDescription(r->text);
    return 0;
}

int addReservation(struct addRsvRequest *r, char *rsvId) {
    if (int rc = checkAdd(r)) return fail(rc);
    if (rsvId == nullptr) return fail(TVQE_BAD_ARG);
    Exchange x;
    if (!x.authenticate(false)) return -1;
    char none[] = "";
    if (r->text == nullptr) r->text = strdup("");
    if (r->text == nullptr) return fail(TVQE_NO_MEM);
    /* A system reservation may come without a name; the codec needs one. */
    char *name = r->name;
    if (name == nullptr) r->name = none;
    bool called = x.call(TVQ_OP_ADDRSV, r, (xdrFunc_t)xdr_addRsvRequest, xdrsize_addRsvRequest(r));
    r->name = name;
    if (!called || tvqerrno != 0) return -1;
    char *id = nullptr;
    XDR d;
    tq_xdrMemCreate(&d, x.reply ? x.reply : none, (u_int)(x.reply ? x.replyLen : 0), XDR_DECODE);
    bool ok = xdr_var_string(&d, &id);
    xdr_destroy(&d);
    /* The caller's buffer has no size of its own: an ID longer than any
     * the master makes is not copied. */
    if (!ok || id == nullptr || strlen(id) > TVQ_RSVID_MAXLEN) {
        free(id);
        return fail(TVQE_INTERNAL);
    }
    memcpy(rsvId, id, strlen(id) + 1);
    free(id);
    return 0;
}

/* The checks of a modification, in their order; 0 or the number. */
int checkMod(struct modRsvRequest *m) {
    struct addRsvRequest *r = &m->req;
    int o = r->options;
    if (m->s1 == nullptr || r->count1 < 0) return TVQE_BAD_ARG;
    r->count2 = r->count1;
    bool H = r->numHosts > 0, R = !empty(r->v7), N = r->count1 >= 1;
    bool windowGiven = !empty(r->timeWindow);
    bool W = windowGiven || (o & RSV_OPT_RECURRING);
    if (windowGiven && (o & RSV_OPT_RECURRING))
        if (int rc = isValidTimeWindow(r->timeWindow, 1)) return rc;
    int hostOrDisable = o & (MOD_DISABLE | MOD_ADDHOST | MOD_RMHOST);
    if (hostOrDisable & (hostOrDisable - 1)) return TVQE_BAD_ARG;
    if (hostOrDisable && ((o & MOD_OTHER) || W)) return TVQE_BAD_ARG;
    if ((H || R || N) && !(o & (MOD_ADDHOST | MOD_RMHOST))) return TVQE_BAD_ARG;
    bool disableText = !empty(m->s2);
    if (o & MOD_DISABLE) {
        if (((o & MOD_ENABLE) != 0) == disableText || H || R || N) return TVQE_BAD_ARG;
    }
    if (o & MOD_ADDHOST) {
        if (!(H || R || N)) return TVQE_BAD_ARG;
        if (R && !N) return TVQE_RSV_RES_WITHOUT_COUNT;
        if (N && !H && !R) return TVQE_BAD_ARG;
        if ((o & MOD_ENABLE) || disableText) return TVQE_BAD_ARG;
    }
    if (o & MOD_RMHOST) {
        if (R || !(H || N) || (o & MOD_ENABLE) || disableText) return TVQE_BAD_ARG;
    }
    if ((o & (RSV_OPT_USER | RSV_OPT_GROUP)) && (empty(r->name) || (o & RSV_OPT_SYSTEM))) return TVQE_BAD_ARG;
    if ((o & MOD_DESC) && empty(r->text)) return TVQE_BAD_ARG;
    if (o & MOD_EXEC) {
        const struct rsvExecCmd *c = (const struct rsvExecCmd *)r->reserved;
        if (!c || !c->path || (c->nEvents > 0 && !c->events)) return TVQE_BAD_ARG;
    }
    if (r->numHosts < 0 || (H && !r->hosts)) return TVQE_BAD_ARG;
    for (int i = 0; i < r->numHosts; i++)
        if (!r->hosts[i]) return TVQE_BAD_ARG;
    if (!empty(r->v11)) return TVQE_BAD_ARG;
    if (o & (MOD_USERS_A | MOD_USERS_B)) {
        if ((o & MOD_USERS_A) && (o & MOD_USERS_B)) return TVQE_BAD_ARG;
        if ((o & ~(MOD_USERS_A | MOD_USERS_B | RSV_OPT_USER)) || H || R || N || W) return TVQE_BAD_ARG;
    }
    if ((o & MOD_QUEUES) && r->params) {
        for (int i = 0; r->params->param && i < r->params->num_params; i++) {
            const struct param_entry &e = r->params->param[i];
            /* Only the value matters: how the entry came to be set (its
             * flags) is no reason to refuse it. */
            if (e.key && strcmp(e.key, "queues") == 0 && e.value == nullptr) return TVQE_BAD_ARG;
        }
    }
    cutDescription(r->text);
    return 0;
}

/* Gives every absent text an empty one of its own; false without memory. */
bool fillEmpty(std::initializer_list<char **> texts) {
    for (char **t : texts)
        if (*t == nullptr && (*t = strdup("")) == nullptr) return false;
    return true;
}

} // namespace

int tvq_addreservation(struct addRsvRequest *req, char *rsvId) {
    if (req == nullptr) return fail(TVQE_BAD_ARG);
    int rc = addReservation(req, rsvId);
    int e = tvqerrno;
    free(req->text);
    req->text = nullptr;
    tvqerrno = e;
    return rc;
}

int tvq_removereservation2(struct rmRsvRequest *req) {
    if (req == nullptr || req->rsvName == nullptr) return fail(TVQE_BAD_ARG);
    Exchange x;
    if (!x.authenticate(false)) return -1;
    if (!x.call(TVQ_OP_RMRSV, req, (xdrFunc_t)xdr_rmRsvRequest, xdrsize_rmRsvRequest(req))) return -1;
    return tvqerrno == 0 ? 0 : -1;
}

int tvq_removereservation(void) {
    return tvq_removereservation2(nullptr);
}

int tvq_modreservation(struct modRsvRequest *req) {
    if (req == nullptr) return fail(TVQE_BAD_ARG);
    if (int rc = checkMod(req)) return fail(rc);
    Exchange x;
    if (!x.authenticate(false)) return -1;
    struct addRsvRequest *r = &req->req;
    if (!fillEmpty({&r->name, &r->v7, &r->timeWindow, &r->text, &req->s1, &req->s2}))
        return fail(TVQE_NO_MEM);
    if (!x.call(TVQ_OP_MODRSV, req, (xdrFunc_t)xdr_modRsvRequest, xdrsize_modRsvRequest(req))) return -1;
    return tvqerrno == 0 ? 0 : -1;
}

void tvq_freeRsvInfoEnts(struct rsvInfoEnt *ents, int count) {
    struct rsvInfoReply all = {count, 0, ents};
    RsvInfoReply_destroy(&all);
}

struct rsvInfoEnt *tvq_reservationinfo(const char *rsvId, int *count) {
    if (count == nullptr) return nothing<struct rsvInfoEnt>(TVQE_BAD_ARG);
    *count = 0;
    Exchange x;
    if (!x.authenticate(true)) return nullptr;
    size_t room = (size_t)xdr_tavAuthSize(&x.auth) + (size_t)getTavHeaderLen();
    if (!x.call(TVQ_OP_RSVINFO, nullptr, nullptr, 0, room) || tvqerrno != 0) return nullptr;
    struct rsvInfoReply reply;
    memset(&reply, 0, sizeof reply);
    if (!x.decode(&reply, (xdrFunc_t)xdr_rsvInfoReply)) return nullptr;
    /* The decoded entries are the caller's copies: the chosen ones move to
     * the array handed out, the others are freed with the reply. */
    int n = reply.numReservations > 0 ? reply.numReservations : 0;
    std::vector<int> taken;
    for (int i = 0; i < n; i++) {
        const char *id = reply.reservations[i].rsvId;
        if (rsvId == nullptr || (id && strcmp(id, rsvId) == 0)) taken.push_back(i);
        if (rsvId != nullptr && !taken.empty()) break;
    }
    if (taken.empty()) {
        RsvInfoReply_destroy(&reply);
        tvqerrno = rsvId ? TVQE_BAD_RSVID : 0;
        return nullptr;
    }
    auto *out = (struct rsvInfoEnt *)calloc(taken.size(), sizeof(struct rsvInfoEnt));
    if (out == nullptr) {
        RsvInfoReply_destroy(&reply);
        return nothing<struct rsvInfoEnt>(TVQE_NO_MEM);
    }
    for (size_t k = 0; k < taken.size(); k++) {
        out[k] = reply.reservations[taken[k]];
        memset(&reply.reservations[taken[k]], 0, sizeof(struct rsvInfoEnt));
    }
    RsvInfoReply_destroy(&reply);
    *count = (int)taken.size();
    tvqerrno = 0;
    return out;
}

namespace {

struct rsvPolicyReply policyReply;

bool_t encodePolicyReq(XDR *x, void *d, TAVHeader *h) {
    return xdr_infoReq(x, static_cast<struct infoReq *>(d), h);
}

} // namespace

struct rsvPolicyInfoEnt *tvq_reservationPolicy(int *numNames, char **names, int *numEnts, int options) {
    if (numEnts) *numEnts = 0;
    if (numNames == nullptr) return nothing<struct rsvPolicyInfoEnt>(TVQE_BAD_ARG);
    if (!(options & 0x1)) {
        if (*numNames < 0 || (*numNames > 0 && names == nullptr))
            return nothing<struct rsvPolicyInfoEnt>(TVQE_BAD_ARG);
        for (int i = 0; i < *numNames; i++) {
            if (names[i] == nullptr || strlen(names[i]) > TVQ_RSVPOLICY_NAMELEN) {
                *numNames = i;
                return nothing<struct rsvPolicyInfoEnt>(TVQE_RSV_NO_POLICY);
            }
        }
    }
    Exchange x;
    if (!x.authenticate(true)) return nullptr;
    char none[] = "";
    struct infoReq req = {options, *numNames, names, none};
    if (!x.call(TVQ_OP_RSVPOLICY, &req, encodePolicyReq, 0, POLICY_REQ_MAX)) return nullptr;
    int code = tvqerrno;
    if (code != 0 && code != TVQE_RSV_NO_POLICY) return nullptr;
    TAVHeader freeHdr = x.hdr;
    xdr_tavfree((xdrFunc_t)xdr_rsvPolicyReply, &policyReply, &freeHdr);
    memset(&policyReply, 0, sizeof policyReply);
    if (!x.decode(&policyReply, (xdrFunc_t)xdr_rsvPolicyReply)) return nullptr;
    tvqerrno = code;
    if (code == TVQE_RSV_NO_POLICY) {
        *numNames = policyReply.v1;
        return nullptr;
    }
    if (numEnts) *numEnts = policyReply.numPolicies;
    return policyReply.policies;
}

void rsvPolicy_clearRsrcRsvPolicy(struct rsrcRsvPolicy *p) {
    if (p == nullptr) return;
    free(p->name);
    p->name = nullptr;
    for (int i = 0; p->texts && i < p->numTexts; i++)
        free(p->texts[i]);
    free(p->texts);
    p->texts = nullptr;
    p->numTexts = 0;
    for (struct rsrcRsvPolicyList &l : p->lists) {
        for (int i = 0; l.items && i < l.count; i++)
            free(l.items[i].name);
        free(l.items);
        l.items = nullptr;
        l.count = 0;
    }
}
