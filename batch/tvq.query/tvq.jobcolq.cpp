/* The column-selective job query: the request built from the caller's
 * selection, and the send that opens the stream of column records (the
 * records are read in tvq.jobread.cpp with the classic road's). */
#include "batch/tvq.query/tvq.jobcolq.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobquery.int.h"
#include "batch/tvq.proto/tvq.strutil.h"

namespace {

/* The head of the open column query: the one with host groups its codec
 * allocated, or the short head copied into headExt. */
struct jobInfoHeadExt headExt;
// With the short form, headExt.head only borrows the pointer held here. headIsExt tells which of
// the two structures owns the decoded memory, so that it is freed once.
struct jobInfoHead4Query shortHead;
bool headIsExt = false;
// Reply header of the open query, kept because the codec that frees a head is given the same
// header as the one that decoded it.
TAVHeader headHdr;
/* The head of an answer without matching jobs. */
struct jobInfoHead emptyHead;

// Frees the decoded head by running its codec in XDR_FREE mode, which needs no buffer. After an
// empty answer headExt.head points at emptyHead, but headIsExt is false and shortHead.head is
// null, so that static is not freed. Everything ends zeroed, so a repeated call finds nothing to
// free.
void releaseHead() {
    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    if (headIsExt)
        xdr_jobInfoHeadExt(&x, &headExt, &headHdr);
    else if (shortHead.head != nullptr)
        xdr_jobInfoHead4Query(&x, &shortHead, &headHdr);
    xdr_destroy(&x);
    memset(&headExt, 0, sizeof headExt);
    memset(&shortHead, 0, sizeof shortHead);
    headIsExt = false;
}

// A null text passes, and so does one of exactly max characters.
bool tooLong(const char *s, size_t max) {
    return s != nullptr && strlen(s) > max;
}

bool_t encodeQuery(XDR *x, void *d, TAVHeader *h) {
    return xdr_jobInfoQuery(x, static_cast<struct jobInfoQuery *>(d), h);
}

} // namespace

int add_pair2submit_ext_wrap(submit_ext **ext, int key, const char *value) {
    if (value == nullptr) return 0;
    return add_pair2submit_ext(ext, key, value);
}

int putIntoQueryString(char **text, const char *key, const char *value, int *size, int *room) {
    if (text == nullptr || *text == nullptr || size == nullptr || room == nullptr || *room < 0) return 0;
    if (key == nullptr || value == nullptr) return 1;
    size_t vlen = strlen(value);
    if (vlen > JOBCOLQ_MAX_CLAUSE_VALUE) return 0;
    // The six are two blanks, '=', two parentheses and the terminator. Key "queue" with value
    // "night" needs 5 + 5 + 6 = 16 bytes, of which 15 are text.
    size_t need = strlen(key) + vlen + 6; /* " %s=(%s) " and the terminator */
    if (need > (size_t)*room) {
        // With size 100, room 10 and need 16 the block grows to 216 and room to 126; the clause
        // then takes 15, leaving 111. Size and room must go up by the same amount, or later calls
        // misjudge the free space.
        size_t grown = (size_t)*size * 2 + need;
        char *p = static_cast<char *>(realloc(*text, grown));
        if (p == nullptr) return 0;
        *text = p;
        *room += (int)(grown - (size_t)*size);
        *size = (int)grown;
    }
    size_t used = strlen(*text);
    int n = snprintf(*text + used, (size_t)*size - used, " %s=(%s) ", key, value);
    *room -= n;
    return 1;
}

int checkQueryInfo(struct queryInfo *qi) {
    if (qi == nullptr) return TVQE_BAD_ARG;
    // The cluster array is read in step with the job list, so it must hold jobListNum entries when
    // it is given; single entries may be null.
    for (int i = 0; qi->sourceClusterName != nullptr && i < qi->jobListNum; i++)
        if (tooLong(qi->sourceClusterName[i], JOBSEL_MAXLEN_CLUSTER)) return TVQE_BAD_CLUSTER;
    if (tooLong(qi->userName, JOBSEL_MAXLEN_USER)) return TVQE_BAD_USER;
    if (tooLong(qi->jobName, JOBCOLQ_MAXLEN_JOBNAME)) return TVQE_BAD_JOB_NAME;
    if (tooLong(qi->queueName, JOBCOLQ_MAXLEN_QUEUE)) return TVQE_BAD_QUEUE;
    if (tooLong(qi->appName, JOBCOLQ_MAXLEN_QUEUE)) return TVQE_APP_NAME_LONG;
    for (const char *s : {qi->jobGroupName, qi->projectName, qi->licenseProjectName, qi->serviceClassName})
        if (tooLong(s, JOBCOLQ_MAXLEN_GROUP)) return TVQE_BAD_ARG;
    if (tooLong(qi->jobDescription, JOBCOLQ_MAXLEN_GROUP)) return TVQE_DESCRIPTION_LONG;
    return 0;
}

void clearjobInfoQueryContent(struct jobInfoQuery *req) {
    if (req != nullptr) memset(req, 0, sizeof *req);
}

// Frees what the request owns but not the request itself, which stays the caller's.
int freeQueryReq(struct jobInfoQuery *req) {
    if (req == nullptr) return 0;
    FREEUP(req->queryText);
    FREEUP(req->cols);
    freeSubmitExt(&req->ext);
    req->numCols = 0;
    return 0;
}

namespace {

// Builds the request in three stages: the selection text, the extension pairs, then the columns.
// It clears req without freeing, so a request already filled must go through freeQueryReq first.
// The string and vector may throw when memory runs out; buildQueryReq catches that and releases
// what req holds by then.
int buildQuerySteps(struct jobInfoQuery *req, const char *user, int options, struct queryInfo *qi,
                    char **cluster, const int *colFlags, int numFlags, int options2) {
    if (req == nullptr) return -1;
    clearjobInfoQueryContent(req);
    struct queryInfo none;
    memset(&none, 0, sizeof none);
    if (qi == nullptr) qi = &none;

    /* The text is built in a std::string and handed over as one block of
     * at least the starting room, so that it always has space for the
     * clauses a caller may append. */
    std::string text;
    text.reserve(JOBCOLQ_TEXT_START);
    // A null user is replaced by the caller's name, while "" and "all" leave the clause out, so
    // null and "" select differently.
    if (user == nullptr) {
        char me[JOBSEL_MAXLEN_USER + 1];
        if (queryDefaultUser_(me, sizeof me) < 0) return -1;
        text += "user=(";
        text += me;
        text += ") ";
    } else if (user[0] != '\0' && strcmp(user, "all") != 0) {
        text += "user=(";
        text += user;
        text += ") ";
    }
    // Both lists get the same number of commas, so an entry keeps its position even without a
    // cluster. Jobs 12 and 1234[5], the second from c2, give jobIds=(12,1234[5]) and a cluster
    // list of (,c2).
    if (qi->jobListNum > 0 && qi->jobList != nullptr) {
        text += "jobIds=(";
        for (int i = 0; i < qi->jobListNum; i++) {
            if (i > 0) text += ',';
            // tvq_jobid2str returns one static buffer, so each result is appended before the next
            // call overwrites it.
            text += tvq_jobid2str(qi->jobList[i]);
        }
        text += ")jobSouceClusterNames=(";
        for (int i = 0; i < qi->jobListNum; i++) {
            if (i > 0) text += ',';
            if (qi->sourceClusterName != nullptr && qi->sourceClusterName[i] != nullptr)
                text += qi->sourceClusterName[i];
        }
        text += ")";
    }
    char clause[64];
    if (options != 0) {
        snprintf(clause, sizeof clause, " options=%d ", options);
        text += clause;
    }
    if (options2 != 0) {
        snprintf(clause, sizeof clause, " options2=%d ", options2);
        text += clause;
    }
    if (qi->reasonLevel == 1) {
        snprintf(clause, sizeof clause, " reasonLevel=%d ", 1);
        text += clause;
    }
    // Leaves at least 100 free bytes after the terminator. A text of 200 characters gets the
    // starting 10240, one of 10200 gets 10301.
    size_t room = text.size() + 100 > JOBCOLQ_TEXT_START ? text.size() + 101 : JOBCOLQ_TEXT_START;
    req->queryText = static_cast<char *>(malloc(room));
    if (req->queryText == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    memcpy(req->queryText, text.c_str(), text.size() + 1);

    char *hosts = nullptr;
    if (qi->hostName != nullptr) {
        char *named = nullptr;
        // processHostname may clear a bit in the options it is given, so it works on a copy and
        // the caller's value stays as it was put into the text.
        int opts = options;
        if (processHostname(qi->hostName, &opts, &named, &hosts) == 0 && named != nullptr) {
            if (cluster != nullptr) {
                // Whatever *cluster held is freed before it is replaced, so it must be null or
                // heap memory on entry.
                free(*cluster);
                *cluster = named;
            } else {
                free(named);
            }
        }
        // Reached with no usable host text both when the lookup failed and when the name was a
        // cluster, for which hosts is "". The selection is then sent as the user wrote it.
        if (hosts == nullptr || hosts[0] == '\0') {
            free(hosts);
            hosts = strdup(qi->hostName);
        }
    }
    const struct {
        int key;
        const char *value;
    } pairs[] = {
        {JOBCOLQ_EXT_JOBNAME, qi->jobName},
        {JOBCOLQ_EXT_QUEUE, qi->queueName},
        {JOBCOLQ_EXT_APP, qi->appName},
        {JOBCOLQ_EXT_JOBGROUP, qi->jobGroupName},
        {JOBCOLQ_EXT_PROJECT, qi->projectName},
        {JOBCOLQ_EXT_LICPROJECT, qi->licenseProjectName},
        {JOBCOLQ_EXT_SLA, qi->serviceClassName},
        {JOBCOLQ_EXT_JOBDESC, qi->jobDescription},
        {JOBCOLQ_EXT_HOST, hosts},
        {JOBCOLQ_EXT_RUSAGE, qi->rusageParam},
        {JOBCOLQ_EXT_RSVID, qi->rsvId},
    };
    // Null values are skipped by the wrapper, so only selections actually given become pairs. A
    // failure here also has to release the text and the pairs added before it.
    for (const auto &p : pairs)
        if (add_pair2submit_ext_wrap(&req->ext, p.key, p.value) != 0) {
            free(hosts);
            freeQueryReq(req);
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
    free(hosts);

    // The position of a flag is the column number: flags 0, 1, 0, 1 ask for columns 1 and 3. A
    // null flag array or one of zeros falls back to the default columns, so the list is not empty.
    std::vector<int64_t> cols;
    for (int i = 0; colFlags != nullptr && i < numFlags; i++)
        if (colFlags[i] != 0) cols.push_back(i);
    if (cols.empty()) cols.assign(jobInfoReplyDefaultCols, jobInfoReplyDefaultCols + JOBINFO_NDEFAULTCOLS);
    req->cols = static_cast<int64_t *>(malloc(cols.size() * sizeof(int64_t)));
    if (req->cols == nullptr) {
        freeQueryReq(req);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    memcpy(req->cols, cols.data(), cols.size() * sizeof(int64_t));
    req->numCols = (int)cols.size();
    return 0;
}

} // namespace

/* A query that cannot be built for want of memory is left empty. */
int buildQueryReq(struct jobInfoQuery *req, const char *user, int options, struct queryInfo *qi,
                  char **cluster, const int *colFlags, int numFlags, int options2) {
    // Turns an allocation exception from the steps into the same -1 and TVQE_NO_MEM as a failed
    // malloc.
    return tq_onNoMemory(
        [&] { return buildQuerySteps(req, user, options, qi, cluster, colFlags, numFlags, options2); },
        [&]() -> int {
            if (req != nullptr) freeQueryReq(req);
            tvqerrno = TVQE_NO_MEM;
            return -1;
        });
}

namespace {

// Runs one column query up to its decoded head: drops the previous head, encodes and sends the
// request, then reads the first reply. The result points at the static headExt and holds until the
// next query releases it. On success the channel stays open for the record fetches; failures after
// sending close it.
struct jobInfoHeadExt *queryColumnHead(struct jobInfoQuery *req, char *cluster) {
    static const char fn[] = "tvq_queryjobinfo_ext";
    // No columns at all is accepted, even with a null list; a positive count needs one.
    if (req == nullptr || req->numCols < 0 || (req->numCols > 0 && req->cols == nullptr)) {
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    /* The head tables and the reason record cache of the previous query
     * go; the classic road's code and requirement caches stay. */
    resetReasonTables_();
    releaseHead();

    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    int arc = authQueryCommand_(&auth);
    if (arc < 0) return nullptr;
    struct tavAuthCredentialHolder authHolder {
        &auth
    };
    // The bit must be set before encoding, because auth travels in the message.
    if (get_pairFromSubmit_ext(req->ext, JOBSEL_EXT_NONINTERACT) != nullptr) setAuthNonInteractBit(&auth);

    size_t textLen = req->queryText != nullptr ? strlen(req->queryText) : 0;
    // An upper bound for the encoded message. The text is counted rounded down to four bytes and
    // the 8 added below makes up the rest: 10 characters count 8 + 8 = 16, which is the XDR length
    // word plus 12 padded bytes.
    size_t size = (size_t)(req->ext != nullptr ? xdrsize_submit_ext(req->ext) : 0) +
                  (size_t)xdr_tavAuthSize(&auth) + (textLen / 4) * 4 + TAV_HDR_ENHANCED_LEN + 1068 +
                  12 * (size_t)req->numCols;
    /* The text travels with its length word and padding. */
    size += 8;
    tq_syslog(LOG_DEBUG, "%s: The length of the job info query message is: <%d>", fn, (int)size);
    std::vector<char> buf;
    // Caught here so that the failure is logged with this function's name; the outer handler sets
    // the error without logging.
    try {
        buf.resize(size);
    } catch (...) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }

    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_OP_COLUMN_QUERY;
    // Has to happen before encoding, since the header goes out with the request.
    if (hdr.version == 34)
        for (int i = 0; i < req->numCols; i++)
            if (req->cols[i] == JIR_COL_rlimits) hdr.reserved0 |= JOBINFO_HDR_SIGEXT;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool encoded = xdr_encodeMsg(&x, req, &hdr, encodeQuery, 0, &auth);
    int len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!encoded) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_encodeMsg");
        tvqerrno = TVQE_XDR;
        return nullptr;
    }

    // Cleared so that the channel number of an earlier query cannot be taken for this one's if the
    // call fails.
    jobQueryChan_ = -1;
    char *reply = nullptr;
    int rc;
    {
        // The braces end this object right after the call, before the reply is examined.
        QueryHeadCall streamed;
        rc = callmaster(cluster, buf.data(), len, &reply, &hdr, &jobQueryChan_, nullptr, nullptr);
    }
    // Frees the reply buffer on every return below, including the early ones.
    struct ReplyHolder {
        char **r;
        ~ReplyHolder() { FREEUP(*r); }
    } replyHolder{&reply};
    if (rc < 0) {
        closeJobQueryChan_();
        return nullptr;
    }
    // callmaster has put the reply's header into hdr by now. These two settings are taken before
    // the code is checked, so an empty answer updates them too.
    g_hub_support_3Thost = (hdr.reserved1 & 0x1) ? 1 : 0;
    trackEligiblePendInfo = (hdr.reserved1 & 0x2) ? 1 : 0;
    // The reply code becomes the error number as it stands: 0 for success, 1 for no matching job,
    // otherwise the reason for the failure.
    tvqerrno = hdr.opCode;
    if (hdr.opCode == 1) {
        /* No matching job: an empty answer, not a failure. */
        closeJobQueryChan_();
        memset(&emptyHead, 0, sizeof emptyHead);
        headExt.head = &emptyHead;
        jobQueryLastFlag_ = 0;
        return &headExt;
    }
    if (hdr.opCode != 0) {
        closeJobQueryChan_();
        return nullptr;
    }

    // Saved before decoding, because a head that was only partly decoded is released with this
    // header as well.
    headHdr = hdr;
    int options = getOptionsFromQueryString(req->queryText);
    int got = decodeQueryHead_(reply, rc, [&](XDR *body) {
        if (headWithHostGroups_(options, &hdr, 1)) {
            // Set before the codec runs, so that after a failed decode releaseHead frees the right
            // structure.
            headIsExt = true;
            return xdr_jobInfoHeadExt(body, &headExt, &hdr) != 0;
        }
        bool ok = xdr_jobInfoHead4Query(body, &shortHead, &hdr) != 0;
        headExt.head = shortHead.head;
        headExt.groups = nullptr;
        headExt.numSupportedColumns = shortHead.numSupportedFields;
        return ok;
    });
    // A negative result leaves tvqerrno as it is; a decode that fails, or that yields no head, is
    // reported as TVQE_XDR below.
    if (got < 0) {
        releaseHead();
        closeJobQueryChan_();
        return nullptr;
    }
    if (got == 0 || headExt.head == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn,
                  headIsExt ? "xdr_jobInfoHeadExt" : "xdr_jobInfoHead4Query");
        releaseHead();
        tvqerrno = TVQE_XDR;
        closeJobQueryChan_();
        return nullptr;
    }
    if (useQueryHead_(&headExt, headIsExt) < 0) {
        closeJobQueryChan_();
        return nullptr;
    }
    return &headExt;
}

} // namespace

/* Memory that runs out while the query is made or its head read ends
 * the query: the channel is closed and no head is kept. */
struct jobInfoHeadExt *tvq_queryjobinfo_ext_2(struct jobInfoQuery *req, char *cluster) {
    return tq_onNoMemory([&] { return queryColumnHead(req, cluster); },
                         [&]() -> struct jobInfoHeadExt * {
                             closeJobQueryChan_();
                             releaseHead();
                             tvqerrno = TVQE_NO_MEM;
                             return nullptr;
                         });
}

struct jobInfoHeadExt *tvq_queryjobinfo_ext(int numCols, int64_t *cols, char *queryText) {
    // The request only borrows the caller's columns and text, so it must not be passed to
    // freeQueryReq.
    struct jobInfoQuery req = {numCols, cols, queryText, nullptr};
    return tvq_queryjobinfo_ext_2(&req, nullptr);
}

int tvq_queryjobinfo(int numCols, int64_t *cols, char *queryText) {
    struct jobInfoHeadExt *he = tvq_queryjobinfo_ext(numCols, cols, queryText);
    // No matching job and a failed query both give -1; tvqerrno is 1 in the first case.
    int n = he != nullptr && he->head != nullptr && he->head->numJobs > 0 ? he->head->numJobs : -1;
    return n;
}

int tvq_queryjobinfo_2(struct jobInfoQuery *req, char *cluster) {
    struct jobInfoHeadExt *he = tvq_queryjobinfo_ext_2(req, cluster);
    return he != nullptr && he->head != nullptr && he->head->numJobs > 0 ? he->head->numJobs : -1;
}
