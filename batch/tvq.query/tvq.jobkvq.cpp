/* The key-value job queries: the selection as 17 pairs, one exchange
 * routine, and the answers read back by key. */
#include "batch/tvq.query/tvq.jobkvq.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobquery.int.h"
#include "batch/tvq.proto/tvq.strutil.h"

// Sends a job selection to the master batch daemon as 17 text pairs and turns the pairs that come
// back into slot counters or a job file record. Both queries go through askWithPairs, which checks
// the selection, lends it a user and a host text while it is encoded, and hands the pairs to
// tvq_queryjobinfo2. One PKVP record serves both directions: the request pairs are released before
// the answer is decoded into it. The connection sits in the shared jobQueryChan_, and the queries
// close it with tvq_closejobinfo once they have asked.
char *errorMsg = nullptr;

namespace {

// The position ties each key to its value: queryInfo2PKVPs fills a values array in this same
// order, so a key added or moved here must be added or moved there too.
const char *const pairKeys[JOBKVQ_NPAIRS] = {"jobListNum",
                                             "jobList",
                                             "options",
                                             "userName",
                                             "jobName",
                                             "queueName",
                                             "hostName",
                                             "appName",
                                             "jobGroupName",
                                             "projectName",
                                             "licenseProjectName",
                                             "serviceClassName",
                                             "jobDescription",
                                             "sourceClusterName",
                                             "options2",
                                             "rusageParam",
                                             "rsvId"};

// The index is the slot in the result array, and the -1 marking in tvq_queryjobcounters relies on
// it (0 run, 1 and 2 suspended, 3 to 5 unknown and pending). The texts are compared whole with the
// keys of the answer.
const char *const counterKeys[JOBKVQ_NCOUNTERS] = {
    "Slots of run jobs",  "Slots of SSUSP jobs",   "Slots of USUSP jobs", "Slots of UNKNOWN jobs",
    "Slots of PEND jobs", "Slots of FWDPEND jobs", "Slots of PROV jobs",  "Slots of PSUSP jobs"};

char *dupOrNull(const char *s) {
    return s != nullptr ? strdup(s) : nullptr;
}

// The old text is freed first, so a pointer a caller took from errorMsg earlier dies here. A null
// value leaves errorMsg null.
void keepError(const char *value) {
    free(errorMsg);
    errorMsg = dupOrNull(value);
}

bool startsWith(const char *s, const char *prefix) {
    return s != nullptr && strncmp(s, prefix, strlen(prefix)) == 0;
}

bool_t encodePairs(XDR *x, void *d, TAVHeader *h) {
    return xdr_PKVPs(x, static_cast<PKVP *>(d), h);
}

// Zeroing the record after the free makes a second call on it do nothing, which lets
// tvq_queryjobinfo2 and its callers both release the same record on a failure.
void releasePairs(PKVP *rec) {
    if (rec->param != nullptr || rec->daemon_time != nullptr) free_PKVPs(rec);
    memset(rec, 0, sizeof *rec);
}

/* Counters steps 1 to 4 and the job file's: the checked selection as
 * pairs, sent with the request code.  false with tvqerrno set. */
bool askWithPairs(struct queryInfo *qi, int opCode, PKVP *rec) {
    int bad = checkQueryInfo(qi);
    if (bad != 0) {
        tvqerrno = bad;
        return false;
    }
    // The selection belongs to the caller; its user and host are replaced just for the encoding
    // and put back from these two pointers.
    char *savedUser = qi->userName, *savedHost = qi->hostName;
    std::string user;
    char *cluster = nullptr, *hosts = nullptr;
    bool userGiven = qi->userName != nullptr;
    if (!userGiven) {
        char me[JOBSEL_MAXLEN_USER + 1];
        // When the user name cannot be found, user stays empty and the userName pair goes out
        // without a value.
        if (getTAVUser_(me, sizeof me) == 0) user = me;
    }
    if (qi->hostName != nullptr) {
        // processHostname may clear a bit of the options; it works on a copy so that the caller's
        // selection keeps its own.
        int opts = qi->options;
        (void)processHostname(qi->hostName, &opts, &cluster, &hosts);
        // processHostname gives an empty host text when one of the names is a cluster, and none
        // when it fails. In both cases the text as the caller gave it is sent.
        if (hosts == nullptr || hosts[0] == '\0') {
            free(hosts);
            hosts = strdup(qi->hostName);
        }
        qi->hostName = hosts;
    }
    if (!userGiven) qi->userName = user.empty() ? nullptr : const_cast<char *>(user.c_str());
    int rc = queryInfo2PKVPs(rec, qi);
    // Restored before hosts is freed and before user goes out of scope, since qi points into both
    // until here.
    qi->userName = savedUser;
    qi->hostName = savedHost;
    free(hosts);
    if (rc < 0) {
        free(cluster);
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    rc = tvq_queryjobinfo2(rec, cluster, opCode);
    free(cluster);
    return rc > 0;
}

} // namespace

// Each key and value is a copy, so the record does not depend on qi afterwards. On any failure
// after the first allocation the record is released and left zeroed.
int queryInfo2PKVPs(PKVP *rec, struct queryInfo *qi) {
    if (rec == nullptr || qi == nullptr) return -1;
    memset(rec, 0, sizeof *rec);
    rec->param = static_cast<struct param_entry *>(calloc(JOBKVQ_NPAIRS, sizeof(struct param_entry)));
    if (rec->param == nullptr) return -1;
    std::string ids, clusters;
    bool haveIds = qi->jobListNum > 0 && qi->jobList != nullptr;
    // The two lists run in parallel, with an empty place for a job without a cluster name: jobs
    // 101 and 102 with the clusters null and "c2" give "101,102" and ",c2".
    for (int i = 0; haveIds && i < qi->jobListNum; i++) {
        if (i > 0) {
            ids += ',';
            clusters += ',';
        }
        // The text lives in a buffer that the next call overwrites, so it is appended at once.
        ids += tvq_jobid2str(qi->jobList[i]);
        if (qi->sourceClusterName != nullptr && qi->sourceClusterName[i] != nullptr)
            clusters += qi->sourceClusterName[i];
    }
    // Without an array of names the loop has gathered bare commas; an empty text is sent instead.
    if (haveIds && qi->sourceClusterName == nullptr) clusters.clear();
    char num[3][16];
    snprintf(num[0], sizeof num[0], "%d", qi->jobListNum);
    snprintf(num[1], sizeof num[1], "%d", qi->options);
    snprintf(num[2], sizeof num[2], "%d", qi->options2);
    // The user name "all" means no restriction by user and is sent as a pair without a value.
    const char *user = qi->userName != nullptr && strcmp(qi->userName, "all") == 0 ? nullptr : qi->userName;
    const char *values[JOBKVQ_NPAIRS] = {num[0],
                                         haveIds ? ids.c_str() : nullptr,
                                         num[1],
                                         user,
                                         qi->jobName,
                                         qi->queueName,
                                         qi->hostName,
                                         qi->appName,
                                         qi->jobGroupName,
                                         qi->projectName,
                                         qi->licenseProjectName,
                                         qi->serviceClassName,
                                         qi->jobDescription,
                                         haveIds ? clusters.c_str() : nullptr,
                                         num[2],
                                         qi->rusageParam,
                                         qi->rsvId};
    // The count is set before the entries are filled, so that a release halfway covers the whole
    // array; calloc has left the unfilled entries null.
    rec->num_params = JOBKVQ_NPAIRS;
    for (int i = 0; i < JOBKVQ_NPAIRS; i++) {
        rec->param[i].key = strdup(pairKeys[i]);
        rec->param[i].value = dupOrNull(values[i]);
        if (rec->param[i].key == nullptr || (values[i] != nullptr && rec->param[i].value == nullptr)) {
            releasePairs(rec);
            return -1;
        }
    }
    time_t now = time(nullptr);
    char buf[32];
    rec->daemon_time = strdup(ctime_r(&now, buf) != nullptr ? buf : "");
    if (rec->daemon_time == nullptr) {
        releasePairs(rec);
        return -1;
    }
    return 0;
}

// Consumes the request: once rec is not null, its pairs are released on every path, whether or not
// anything was sent.
int tvq_queryjobinfo2(PKVP *rec, char *cluster, int opCode) {
    static const char fn[] = "tvq_queryjobinfo2";
    if (rec == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    int arc = authQueryCommand_(&auth);
    if (arc < 0) {
        releasePairs(rec);
        return -1;
    }
    struct tavAuthCredentialHolder authHolder {
        &auth
    };
    // The selection itself is not passed in, so the non-interactive bit is read back from the text
    // of the "options" pair.
    for (int i = 0; i < rec->num_params && rec->param != nullptr; i++) {
        if (rec->param[i].key == nullptr || strcmp(rec->param[i].key, "options") != 0) continue;
        if (rec->param[i].value != nullptr && (atoi(rec->param[i].value) & JOBSEL_NONINTERACT))
            setAuthNonInteractBit(&auth);
        break;
    }
    size_t size = (size_t)xdrsize_PKVPs(rec) + TAV_HDR_ENHANCED_LEN + (size_t)xdr_tavAuthSize(&auth) + 64;
    std::vector<char> buf;
    try {
        buf.resize(size);
    } catch (...) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        tvqerrno = TVQE_NO_MEM;
        releasePairs(rec);
        return -1;
    }
    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = (int16_t)opCode;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool encoded = xdr_encodeMsg(&x, rec, &hdr, encodePairs, 0, &auth);
    int len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    // The encoded bytes in buf are all that is needed now, and rec has to be empty to receive the
    // answer.
    releasePairs(rec);
    if (!encoded) {
        tvqerrno = TVQE_XDR;
        return -1;
    }
    // There is one channel variable for all job queries, so a connection left from an earlier one
    // is closed before callmaster stores the new one.
    closeJobQueryChan_();
    char *reply = nullptr;
    int rc = callmaster(cluster, buf.data(), len, &reply, &hdr, &jobQueryChan_, nullptr, nullptr);
    struct ReplyHolder {
        char **r;
        ~ReplyHolder() { FREEUP(*r); }
    } replyHolder{&reply};
    if (rc < 0) return -1;
    tvqerrno = hdr.opCode;
    // "No match" is handled like success because its answer can carry pairs too. With any other
    // code rec stays empty and the function still returns 1, so callers must look at tvqerrno.
    if (hdr.opCode == 0 || hdr.opCode == TVQE_NO_MATCH) {
        // Without a reply body the stream gets length 0 over a valid address.
        tq_xdrMemCreate(&x, reply != nullptr ? reply : buf.data(), (u_int)(reply != nullptr ? rc : 0),
                        XDR_DECODE);
        bool ok = xdr_PKVPs(&x, rec, &hdr);
        xdr_destroy(&x);
        if (!ok) {
            releasePairs(rec);
            tvqerrno = TVQE_XDR;
            return -1;
        }
    }
    return 1;
}

int *tvq_queryjobcounters(struct queryInfo *qi) {
    tvqerrno = 0;
    int *result = static_cast<int *>(calloc(JOBKVQ_NCOUNTERS, sizeof(int)));
    if (result == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    PKVP rec;
    memset(&rec, 0, sizeof rec);
    if (!askWithPairs(qi, TVQ_OP_JOB_COUNTERS, &rec)) {
        releasePairs(&rec);
        tvq_closejobinfo();
        free(result);
        return nullptr;
    }
    for (int i = 0; i < rec.num_params && rec.param != nullptr; i++) {
        const struct param_entry &p = rec.param[i];
        if (p.key == nullptr) continue;
        if (strcmp(p.key, "Error Message") == 0) {
            keepError(p.value);
            continue;
        }
        for (int k = 0; k < JOBKVQ_NCOUNTERS; k++)
            if (strcmp(p.key, counterKeys[k]) == 0) result[k] = p.value != nullptr ? atoi(p.value) : 0;
    }
    // This applies to a selection without a job list. With options 0x4 (PEND) entries 0, 1 and 2
    // become -1; with 0x40 (RUN) entries 1 and 2; with 0x8 (SUSP) entries 0, 3, 4 and 5. Entries 6
    // and 7 are never marked.
    if (qi->jobListNum == 0 && (tvqerrno == 0 || tvqerrno == TVQE_NO_MATCH)) {
        /* States the selection did not ask for are not counted. */
        int o = qi->options;
        const int PEND = 0x4, SUSP = 0x8, RUN = 0x40;
        if (o & PEND) {
            if (!(o & SUSP)) result[1] = result[2] = -1;
            if (!(o & RUN)) result[0] = -1;
        }
        if ((o & RUN) && !(o & SUSP)) result[1] = result[2] = -1;
        if ((o & SUSP) && !(o & RUN)) {
            result[0] = -1;
            if (!(o & PEND)) result[3] = result[4] = result[5] = -1;
        }
    }
    releasePairs(&rec);
    tvq_closejobinfo();
    return result;
}

struct jobQueryJobFile *tvq_queryjob_jobfile(struct queryInfo *qi) {
    tvqerrno = 0;
    struct jobQueryJobFile *jf = static_cast<struct jobQueryJobFile *>(calloc(1, sizeof *jf));
    if (jf == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    if (qi == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return jf;
    }
    // The script wins when both bits are set.
    int op = (qi->options2 & JOBKVQ_OPT2_SCRIPT) ? TVQ_OP_JOB_SCRIPT
             : (qi->options2 & JOBKVQ_OPT2_ENV)  ? TVQ_OP_JOB_ENV
                                                 : 0;
    if (op == 0) {
        /* Neither part asked: nothing is sent. */
        tvqerrno = TVQE_BAD_ARG;
        return jf;
    }
    PKVP rec;
    memset(&rec, 0, sizeof rec);
    if (!askWithPairs(qi, op, &rec)) {
        releasePairs(&rec);
        tvq_closejobinfo();
        return jf;
    }
    if (rec.num_params == 1 && rec.param != nullptr) {
        const struct param_entry &p = rec.param[0];
        // The key must be spelt exactly as it is here to match; text after this prefix is
        // accepted.
        if (startsWith(p.key, "Content of Job Scipt"))
            jf->script = dupOrNull(p.value);
        else if (p.key != nullptr && strcmp(p.key, "Error Message") == 0)
            keepError(p.value);
    } else if (rec.num_params > 0 && rec.param != nullptr) {
        // Line i comes from pair i, so an error pair among them leaves a null entry instead of
        // moving the later lines up.
        jf->envLines = static_cast<char **>(calloc((size_t)rec.num_params, sizeof(char *)));
        if (jf->envLines == nullptr) {
            tvqerrno = TVQE_NO_MEM;
        } else {
            // Set only once the array exists, because free_jobQueryJobFile walks the array by this
            // count.
            jf->numEnvLines = rec.num_params;
            for (int i = 0; i < rec.num_params; i++) {
                const struct param_entry &p = rec.param[i];
                if (startsWith(p.key, "Prefix of Env Key"))
                    jf->envLines[i] = dupOrNull(p.value);
                else if (p.key != nullptr && strcmp(p.key, "Error Message") == 0)
                    keepError(p.value);
            }
        }
    }
    releasePairs(&rec);
    tvq_closejobinfo();
    return jf;
}

void free_jobQueryJobFile(struct jobQueryJobFile *jf) {
    if (jf == nullptr) return;
    // Entries may be null, which free accepts. FREEUP is used on the list and the script since the
    // record outlives this call.
    for (int i = 0; jf->envLines != nullptr && i < jf->numEnvLines; i++)
        free(jf->envLines[i]);
    FREEUP(jf->envLines);
    FREEUP(jf->script);
    jf->numEnvLines = 0;
}
