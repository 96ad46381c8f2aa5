/* Codecs of the administration records of the load information protocol. */
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xcred.h"
#include "base/vuk/vuk.codec.int.h"
#include "kernel/modules/util/lib.dnscache.h"

using vukcodec::checkCount;
using vukcodec::peerVersion;

namespace {

/* The smallest a var string takes on the wire: its length word. */
constexpr unsigned kMinString = 4;

// A null array is skipped whatever n says, so a record whose arrays were nulled can be freed even
// if its count was never set. Null entries are harmless to free.
void freeStrings(char **arr, int n) {
    if (arr == nullptr) return;
    for (int i = 0; i < n; i++)
        free(arr[i]);
    free(arr);
}

/* A count of name/value pairs and the pairs.  Decode allocates both arrays
 * (zeroed, so that a failure part-way leaves them for the free step). */
bool_t pairs(XDR *xdrs, int *num, char ***names, char ***values) {
    // The count is the only record of how long both arrays are, so it must still hold the decoded
    // value here. Clearing the pointers and the count makes a second free do nothing.
    if (xdrs->x_op == XDR_FREE) {
        freeStrings(*names, *num);
        freeStrings(*values, *num);
        *names = *values = nullptr;
        *num = 0;
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, num)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        *names = *values = nullptr;
        // A pair needs at least two length words, 8 bytes, so that is the element size given to
        // the check. A refused count is set to zero so that no later loop trusts it.
        if (!checkCount(xdrs, *num, TQ_XDR_MAX_COUNT, 2 * kMinString)) {
            *num = 0;
            return FALSE;
        }
        if (*num > 0) {
            *names = (char **)tq_xdrAlloc(xdrs, *num, 2 * kMinString, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
            *values = *names ? (char **)calloc((size_t)*num, sizeof(char *)) : nullptr;
            // One test covers both allocations, because values is also null when names could not
            // be allocated. If only the second failed, names is released here.
            if (*values == nullptr) {
                FREEUP(*names);
                *num = 0;
                tqerrno = TQE_MALLOC;
                return FALSE;
            }
        }
    }
    // Names and values alternate on the wire: name 0, value 0, name 1, value 1. A failure part-way
    // returns with the arrays and the count still set, and the caller must run the free operation
    // to release them.
    for (int i = 0; i < *num; i++)
        if (!xdr_var_string(xdrs, &(*names)[i]) || !xdr_var_string(xdrs, &(*values)[i])) return FALSE;
    return TRUE;
}

/* A count already coded and that many var strings. */
bool_t strings(XDR *xdrs, int *num, char ***arr) {
    if (xdrs->x_op == XDR_FREE) {
        freeStrings(*arr, *num);
        *arr = nullptr;
        *num = 0;
        return TRUE;
    }
    // The count is already in *num, put there by the caller, because a record may carry other
    // fields between its count and its strings.
    if (xdrs->x_op == XDR_DECODE) {
        *arr = nullptr;
        if (!checkCount(xdrs, *num, TQ_XDR_MAX_COUNT, kMinString)) {
            *num = 0;
            return FALSE;
        }
        if (*num > 0) {
            *arr = (char **)tq_xdrAlloc(xdrs, *num, kMinString, TQ_XDR_MAX_COUNT, sizeof(char *), 0);
            if (*arr == nullptr) {
                *num = 0;
                return FALSE;
            }
        }
    }
    for (int i = 0; i < *num; i++)
        if (!xdr_var_string(xdrs, &(*arr)[i])) return FALSE;
    return TRUE;
}

// Decode drops the old pointer without freeing it, so the record must not own a string at that
// point. Nulling it first keeps a stale pointer from reaching a later free.
bool_t heapString(XDR *xdrs, char **s) {
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(*s);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) *s = nullptr;
    return xdr_var_string(xdrs, s);
}

/* A password buffer: all 64 bytes out; at most 64 in. */
bool_t passwd(XDR *xdrs, char *buf) {
    if (xdrs->x_op == XDR_FREE) return TRUE;
    // On encode this sends the whole buffer, however short the password in it.
    u_int len = VUK_PASSWD_LEN;
    // Clearing first means a shorter password leaves no old bytes behind it: after 10 bytes
    // arrive, the other 54 are zero. A password of the full 64 bytes has no terminator.
    if (xdrs->x_op == XDR_DECODE) memset(buf, 0, VUK_PASSWD_LEN);
    return tq_xdrBytes(xdrs, &buf, &len, VUK_PASSWD_LEN);
}

// Both password records start with these fields in this order. In the free operation passwd just
// returns TRUE, so the chain runs on to whatever the caller has after it.
bool_t userPasswdFields(XDR *xdrs, char **username, char *oldpass, char *newpass) {
    return heapString(xdrs, username) && passwd(xdrs, oldpass) && passwd(xdrs, newpass);
}

} // namespace

bool_t xdr_vukLock(XDR *xdrs, struct vukLock *lock, TAVHeader *hdr) {
    if (xdrs == nullptr || lock == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (!tq_xdrInt(xdrs, &lock->on) || !xdr_time_t(xdrs, &lock->time) || !tq_xdrInt(xdrs, &lock->uid))
        return FALSE;
    // Peers from version 9 on carry the user name on the wire. For older ones the encoder stops
    // after the uid and the decoder looks the name up from it; a uid that cannot be resolved fails
    // the decode.
    if (peerVersion(hdr) >= 9) return vukcodec::fixedString(xdrs, lock->tavUserName, TAV_USERNAME_LEN);
    if (xdrs->x_op == XDR_DECODE &&
        getTAVUserByUid_((uid_t)lock->uid, lock->tavUserName, sizeof lock->tavUserName) != 0)
        return FALSE;
    return TRUE;
}

bool_t xdr_tavUpdConf(XDR *xdrs, struct tavUpdConf *conf, TAVHeader *) {
    if (xdrs == nullptr || conf == nullptr) return FALSE;
    return pairs(xdrs, &conf->numParams, &conf->paramNames, &conf->paramValues);
}

bool_t xdr_tavUpdAdmins(XDR *xdrs, struct tavUpdAdmins *admins, TAVHeader *) {
    if (xdrs == nullptr || admins == nullptr) return FALSE;
    // In the free operation the count must stay untouched, since strings uses it as the array
    // length.
    if (xdrs->x_op != XDR_FREE && !tq_xdrInt(xdrs, &admins->numAdmins)) return FALSE;
    return strings(xdrs, &admins->numAdmins, &admins->admins);
}

bool_t xdr_tavAddHost(XDR *xdrs, struct tavAddHost *add, TAVHeader *) {
    if (xdrs == nullptr || add == nullptr) return FALSE;
    // If the host name fails to decode, pairs is never reached. Null arrays then let a later free
    // pass over them even though numParams was not set.
    if (xdrs->x_op == XDR_DECODE) add->paramNames = add->paramValues = nullptr;
    return heapString(xdrs, &add->hostName) &&
           pairs(xdrs, &add->numParams, &add->paramNames, &add->paramValues);
}

bool_t xdr_tavRemoveHost(XDR *xdrs, struct tavRemoveHost *rm, TAVHeader *) {
    if (xdrs == nullptr || rm == nullptr) return FALSE;
    return heapString(xdrs, &rm->hostName);
}

bool_t xdr_userPasswd(XDR *xdrs, struct userpass *up, TAVHeader *) {
    if (xdrs == nullptr || up == nullptr) return FALSE;
    return userPasswdFields(xdrs, &up->username, up->oldpass, up->newpass);
}

bool_t xdr_userPasswdWithAuth(XDR *xdrs, struct userpassWithAuth *up, TAVHeader *hdr) {
    if (xdrs == nullptr || up == nullptr) return FALSE;
    // Cleared before the other fields because a failure in them skips xdr_tavAuth, and a later
    // free still hands auth to that codec.
    if (xdrs->x_op == XDR_DECODE) memset(&up->auth, 0, sizeof up->auth);
    return userPasswdFields(xdrs, &up->username, up->oldpass, up->newpass) &&
           xdr_tavAuth(xdrs, &up->auth, hdr);
}

bool_t xdr_kepActivate(XDR *xdrs, struct kepActivatePriority *act, TAVHeader *) {
    if (xdrs == nullptr || act == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    return tq_xdrInt(xdrs, &act->priority);
}

bool_t xdr_kepXvukEnv(XDR *xdrs, struct kepXvukEnv *env, TAVHeader *) {
    if (xdrs == nullptr || env == nullptr) return FALSE;
    // A failed envSuffix ends the chain before envValue is touched, so its pointer is cleared up
    // front for the free step.
    if (xdrs->x_op == XDR_DECODE) env->envValue = nullptr;
    return heapString(xdrs, &env->envSuffix) && heapString(xdrs, &env->envValue);
}

bool_t xdr_vukHostAnnReq(XDR *xdrs, struct vukHostAnnReq *req, TAVHeader *) {
    if (xdrs == nullptr || req == nullptr) return FALSE;
    // The wire order is nhosts, count, then the names, which is why the number of names is coded
    // here and not in strings.
    if (xdrs->x_op != XDR_FREE && (!tq_xdrInt(xdrs, &req->nhosts) || !tq_xdrInt(xdrs, &req->count)))
        return FALSE;
    return strings(xdrs, &req->nhosts, &req->hostnames);
}

// Gives an upper estimate of the encoded body, starting from 8 bytes for the two integers.
// callVukVarXdrSize_ adds 16384 bytes to what such a size function returns.
int xdrsize_vukHostAnnReq(struct vukHostAnnReq *req) {
    if (req == nullptr) return 0;
    int size = 8;
    for (int i = 0; i < req->nhosts; i++) {
        const char *h = req->hostnames ? req->hostnames[i] : nullptr;
        // The division rounds down, and the fixed 8 covers both the length word and the padding
        // lost by that. A 5-letter name gives 8 + 6 / 4 * 4 = 12: 4 for the length and 8 for 6
        // bytes padded. A null name counts as 8.
        size += h ? 8 + (int)((strlen(h) + 1) / 4 * 4) : 8;
    }
    return size;
}

bool_t xdr_liveHostReplay(XDR *xdrs, struct liveHostReply *reply, TAVHeader *hdr) {
    // The header is required for the free operation too; without one nothing is released.
    if (xdrs == nullptr || reply == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(reply->hostInfo);
        FREEUP(reply->errMsg);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    // Only one of the two pointers is filled below, depending on type, so both are nulled for the
    // free step.
    if (decode) {
        reply->hostInfo = nullptr;
        reply->errMsg = nullptr;
    }
    if (!tq_xdrInt(xdrs, &reply->type)) return FALSE;
    // A nonzero type means an error text follows; zero means host information follows.
    if (reply->type != 0) {
        if (decode) reply->errMsg = nullptr;
        return xdr_var_errMsg(xdrs, &reply->errMsg);
    }
    if (decode) {
        // The zeroed block is attached to the reply before it is decoded, so the free operation
        // can find it after a failure.
        reply->hostInfo = (struct hostInfoReply *)calloc(1, sizeof *reply->hostInfo);
        if (reply->hostInfo == nullptr) {
            tqerrno = TQE_MALLOC;
            return FALSE;
        }
    }
    // This catches an encoder that was given type 0 without host information; the type word has
    // been written by then.
    if (reply->hostInfo == nullptr) return FALSE;
    return xdr_hostInfoReply(xdrs, reply->hostInfo, hdr);
}

bool_t xdr_tavLiveConf(XDR *xdrs, struct tavLiveConf *conf, TAVHeader *) {
    if (xdrs == nullptr || conf == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(conf->identity);
        return pairs(xdrs, &conf->numParams, &conf->paramNames, &conf->paramValues);
    }
    if (xdrs->x_op == XDR_DECODE) {
        conf->identity = nullptr;
        conf->paramNames = conf->paramValues = nullptr;
    }
    // The enum fields pass through int locals because the codec works on an int. On encode,
    // copying them back changes nothing.
    int action = (int)conf->actions, object = (int)conf->object_type;
    if (!tq_xdrInt(xdrs, &action) || !tq_xdrInt(xdrs, &object)) return FALSE;
    conf->actions = (livConfAction_t)action;
    conf->object_type = (livConfObject_t)object;
    return xdr_var_string(xdrs, &conf->identity) &&
           pairs(xdrs, &conf->numParams, &conf->paramNames, &conf->paramValues);
}

bool_t xdr_tavLiveConf_auth(XDR *xdrs, struct tavLiveConf *conf, TAVHeader *hdr) {
    if (xdrs == nullptr || conf == nullptr || hdr == nullptr) return FALSE;
    // The authentication record lives only within one call, so conf holds all there is to free.
    if (xdrs->x_op == XDR_FREE) return xdr_tavLiveConf(xdrs, conf, hdr);
    char *host = tq_getmyhostname2();
    if (host == nullptr) return FALSE;
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    // Only the sender creates credentials. They go out ahead of the configuration, so both
    // directions code auth first.
    if (xdrs->x_op == XDR_ENCODE) {
        xcredparams params;
        memset(&params, 0, sizeof params);
        char client[] = "user", server[] = "vuk";
        params.client = client;
        params.server = server;
        if (getAuth_(&auth, host, &params) != 0) return FALSE;
    }
    bool_t ok = xdr_tavAuth(xdrs, &auth, hdr);
    // Released before ok is looked at, so a failed codec does not leak what auth holds. The memset
    // above makes this valid for a partly filled record.
    xdr_tavfree((xdrFunc_t)xdr_tavAuth, &auth, hdr);
    // When auth fails, conf is not touched at all, so a decoding caller must have initialised it
    // before freeing it.
    return ok && xdr_tavLiveConf(xdrs, conf, hdr);
}

// Releases what conf owns but not conf itself, which stays with the caller.
void freeupTavLiveConf(struct tavLiveConf *conf) {
    if (conf == nullptr) return;
    FREEUP(conf->identity);
    // A nonzero count with a missing array is inconsistent, and the loop below would index through
    // null. By then identity is already released; the arrays are left as they are.
    if (conf->numParams != 0 && (conf->paramNames == nullptr || conf->paramValues == nullptr)) {
        tq_syslog(LOG_ERR, "%s: %s %s", "freeupTavLiveConf", "invalid", "Parameter");
        return;
    }
    for (int i = 0; i < conf->numParams; i++) {
        FREEUP(conf->paramNames[i]);
        FREEUP(conf->paramValues[i]);
    }
    FREEUP(conf->paramNames);
    FREEUP(conf->paramValues);
}
