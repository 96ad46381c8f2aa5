/* Field groups of the job control and movement records (see
 * tvq.evjob.int.h). */
#include "batch/tvq.log/tvq.evjob.int.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evhosts.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"

namespace tvqlog {

namespace {

/* Shortest text of a remote job control record: two "" and two counts. */
constexpr int kMinRmtRecord = 10;
/* Shortest text of one index range: " 1 1 1". */
constexpr int kMinRange = 6;

// Reads a count and that many records with a reader that works on a cursor instead of on b. The
// count is bounded by the shortest record: 35 characters left can hold at most 3 records of 10.
template <typename Rec, typename Reader>
bool records(Body &b, int *num, Rec **out, const char *countName, Reader read) {
    int n;
    *num = 0;
    if (!b.count(&n, countName, kMinRmtRecord) || !b.array(out, n)) return false;
    for (int i = 0; i < n; i++) {
        // The start is kept beside the moving cursor; their difference is the length the reader
        // consumed.
        const char *at = b.rest();
        const char *cursor = at;
        /* The entry that fails is counted too: it may hold what it read. */
        *num = i + 1;
        // The reader parses through a Body of its own and b does not move with it. Skipping the
        // consumed length brings b level, for example by 24 after a record of 24 characters. This
        // comes before the test of rc, so b also stands past what a failed entry used.
        int rc = read(&cursor, &(*out)[i]);
        b.skip((size_t)(cursor - at));
        if (rc != 0) return b.fail(rc);
    }
    return true;
}

} // namespace

// Looks the name up from the uid. On success the last byte is set to zero, so out ends within size
// whatever the lookup wrote; on failure out is the empty text. size must be at least 1.
bool userOfUid(Body &b, int uid, char *out, size_t size, const char *fn) {
    if (getTAVUserByUid_((uid_t)uid, out, (unsigned int)size) == 0) {
        out[size - 1] = '\0';
        return true;
    }
    out[0] = '\0';
    /* %M is the log facility's own: the base library's error text. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    tq_syslog(LOG_ERR, "%s: %s() failed. %M.", fn, "getTAVUserByUid_");
#pragma GCC diagnostic pop
    return b.fail(TVQE_TQ_CALL);
}

// onLine tells whether the record carries the name itself; if not, nothing is read from the line
// and the uid decides.
bool userName(Body &b, bool onLine, int uid, char *out, size_t size, const char *fn) {
    if (onLine) return b.fixed(out, size, "userName", true);
    return userOfUid(b, uid, out, size, fn);
}

// With pass false nothing is read: both names become empty heap texts and the two IDs keep their
// values.
bool clusterIds(Body &b, bool pass, char **src, int64_t *srcId, char **dst, int64_t *dstId) {
    if (!pass) {
        if (dupText(src, "") != 0 || dupText(dst, "") != 0) return b.fail(TVQE_NO_MEM);
        return true;
    }
    return b.dup(src, "srcCluster") && b.i64(srcId, "srcJobId") && b.dup(dst, "dstCluster") &&
           b.i64(dstId, "dstJobId");
}

bool rmtRecords(Body &b, int *num, struct rmtJobCtrlRecord **out, const char *countName) {
    return records(b, num, out, countName, readRmtJobCtrlRecordFromLine);
}

bool rmtRecords2(Body &b, int *num, struct rmtJobCtrlRecord2 **out, const char *countName) {
    return records(b, num, out, countName, readNewRmtJobCtrlRecordFromLine);
}

// The count goes out first, so a null recs is accepted for num = 0 and fails for a larger num. The
// record writer prints straight to the file of o, and o.sub takes over its result, which ends the
// loop on the first error.
void putRmtRecords(Out &o, int num, const struct rmtJobCtrlRecord *recs) {
    o.i32(num);
    for (int i = 0; i < num && o.err() == 0; i++)
        o.sub(recs != nullptr ? writeRmtJobCtrlRecord2File(o.file(), &recs[i]) : TVQE_SYS_CALL);
}

void putRmtRecords2(Out &o, int num, const struct rmtJobCtrlRecord2 *recs) {
    o.i32(num);
    for (int i = 0; i < num && o.err() == 0; i++)
        o.sub(recs != nullptr ? writeNewRmtJobCtrlRecord2File(o.file(), &recs[i]) : TVQE_SYS_CALL);
}

// Relies on *num covering each entry that may own storage, which is why records counts an entry
// before reading it. Afterwards the list is null and empty, so a repeated call does nothing.
void freeRmtRecords(int *num, struct rmtJobCtrlRecord **recs) {
    if (*recs != nullptr)
        for (int i = 0; i < *num; i++)
            freeRmtJobCtrlRecord(&(*recs)[i]);
    free(*recs);
    *recs = nullptr;
    *num = 0;
}

void freeRmtRecords2(int *num, struct rmtJobCtrlRecord2 **recs) {
    if (*recs != nullptr)
        for (int i = 0; i < *num; i++)
            freeRmtJobCtrlRecord2(&(*recs)[i]);
    free(*recs);
    *recs = nullptr;
    *num = 0;
}

// The column is taken once, before the first value, so a failure names the start of the group and
// the place within it: a bad second value in a group at column 40 gives offset[40:2].
bool bareInts(Body &b, std::initializer_list<int *> vs, const char *names) {
    int at = b.offset(), i = 0;
    for (int *v : vs) {
        if (!optionalInt(b, v)) {
            appendDetail(" offset[%d:%d] %s", at, i + 1, names);
            return b.fail(TVQE_EVENT_FORMAT);
        }
        i++;
    }
    return true;
}

// Keeps the detail text from before the read and puts it back on failure, so that only the form
// with the group's names is appended. No b.fail is needed, since b.i64 has already failed on b.
bool bareInt64(Body &b, int64_t *v, const char *names) {
    std::string detail = tvqEventErrMsg;
    int at = b.offset();
    if (b.i64(v, names)) return true;
    setDetail(detail.c_str());
    appendDetail(" offset[%d:1] %s", at, names);
    return false;
}

// The caller has read n already. The list is read as written and its runs are then expanded in
// place, so *num can end above n: the two entries "3*a" and "b" become four names.
bool hostNames(Body &b, int n, int *num, char ***list, const char *countName, const char *elem) {
    *num = 0;
    if (n <= 0) return true;
    // Each name takes at least kMinString characters, so a larger n cannot be true and is refused
    // before it sizes the list.
    if ((size_t)n > b.left() / kMinString) {
        appendDetail(" offset[%d:1]: %s", b.offset(), countName);
        return b.fail(TVQE_EVENT_FORMAT);
    }
    if (!nameList(b, n, num, list, elem)) return false;
    // When the expansion fails, the list stays as read and still belongs to the caller.
    int rc = uncompressHostList(num, list);
    return rc == 0 ? true : b.fail(rc);
}

// Turns the flag that the copy functions clear into a return code, and sets tvqerrno along with
// it.
int copied(const DeepCopy &c) {
    if (c.ok) return 0;
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}

// Frees the three texts of each entry before the array that holds them.
void freeStinFiles(int *count, struct stinfile **files) {
    if (*files != nullptr)
        for (int i = 0; i < *count; i++) {
            free((*files)[i].host);
            free((*files)[i].name);
            free((*files)[i].hash);
        }
    free(*files);
    *files = nullptr;
    *count = 0;
}

// i is passed three times, for formats with up to three %d, as tripleFmt in indexRange may have.
std::string indexedName(const char *fmt, int i) {
    char buf[256];
    snprintf(buf, sizeof buf, fmt, i, i, i);
    return buf;
}

// Reads a count and its ranges into one block shared by the three arrays. A count of 0 gives an
// empty range, or an error when refuseZero is set; that test lies within the scan group, so the
// error is placed at the count.
bool indexRange(Body &b, struct arrayIndexRange *r, const char *countName, const char *tripleFmt,
                bool refuseZero) {
    *r = {};
    int n;
    b.startScan();
    bool ok = b.count(&n, countName, kMinRange);
    if (ok && n == 0 && refuseZero) ok = b.failAt(1, countName);
    b.endScan();
    if (!ok) return false;
    if (n == 0) return true;
    // One block of 3n ints: for n = 2 the starts lie at 0, the ends at 2 and the steps at 4. Only
    // indexRangeStart is a pointer that free accepts; the other two point inside the block.
    int *block = static_cast<int *>(calloc((size_t)n * 3, sizeof(int)));
    if (block == nullptr) return b.fail(TVQE_NO_MEM);
    // Filled in before the values are read, so after a failure r still holds the block for
    // release, with zeros for the ranges not reached.
    r->indexRangeCnt = n;
    r->indexRangeStart = block;
    r->indexRangeEnd = block + n;
    r->indexRangeStep = block + 2 * n;
    for (int i = 0; i < n; i++) {
        std::string names = indexedName(tripleFmt, i);
        if (!b.ints({&r->indexRangeStart[i], &r->indexRangeEnd[i], &r->indexRangeStep[i]}, names.c_str()))
            return false;
    }
    return true;
}

// Writes an unquoted word, so null and empty are refused too: an empty word would leave no field
// at all. An error already held by o is kept and nothing more is written.
Out &putWord(Out &o, const char *w) {
    if (o.err() != 0) return o;
    bool bare = w != nullptr && *w != '\0';
    for (const char *p = w; bare && *p != '\0'; p++)
        if (isspace((unsigned char)*p)) bare = false;
    /* A blank inside would split the word and shift every later field. */
    if (!bare) return o.sub(TVQE_SYS_CALL);
    return o.print(" %s", w);
}

// An empty source gives an empty copy and is no error. After a failed copy dst is cleared, so it
// never holds half a range.
void copyRange(DeepCopy &c, struct arrayIndexRange *dst, const struct arrayIndexRange *src) {
    *dst = {};
    if (src->indexRangeCnt <= 0 || src->indexRangeStart == nullptr) return;
    if (copyArrayRange(dst, src) != 0) {
        *dst = {};
        c.ok = false;
    }
}

// Carries on after a failed allocation and only clears c.ok. The zeroed array is handed to the
// caller before it is filled, and each inner count is set once its data is copied, so a partial
// copy can be released with freeRmtRecords.
void copyRmt(DeepCopy &c, struct rmtJobCtrlRecord **dst, int *num, const struct rmtJobCtrlRecord *src,
             int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    auto *d = static_cast<struct rmtJobCtrlRecord *>(calloc((size_t)srcNum, sizeof **dst));
    if (d == nullptr) {
        c.ok = false;
        return;
    }
    *dst = d;
    *num = srcNum;
    for (int i = 0; i < srcNum; i++) {
        const struct rmtJobCtrlRecord &s = src[i];
        // A null name is copied as an empty text, because the record writers fail on null.
        c.str(&d[i].rmtCluster, s.rmtCluster != nullptr ? s.rmtCluster : "");
        c.str(&d[i].rmtJobCtrlId, s.rmtJobCtrlId != nullptr ? s.rmtJobCtrlId : "");
        if (s.numSuccJobId > 0 && s.succJobIdArray != nullptr) {
            d[i].succJobIdArray = static_cast<int64_t *>(malloc((size_t)s.numSuccJobId * sizeof(int64_t)));
            if (d[i].succJobIdArray == nullptr) {
                c.ok = false;
            } else {
                memcpy(d[i].succJobIdArray, s.succJobIdArray, (size_t)s.numSuccJobId * sizeof(int64_t));
                d[i].numSuccJobId = s.numSuccJobId;
            }
        }
        // IDs and reasons are kept together or not at all. If either array is missing in the
        // source, the copy has a count of 0; if either allocation fails, both are freed, and free
        // takes the null one.
        if (s.numFailJobId > 0 && s.failJobIdArray != nullptr && s.failReason != nullptr) {
            size_t n = (size_t)s.numFailJobId;
            d[i].failJobIdArray = static_cast<int64_t *>(malloc(n * sizeof(int64_t)));
            d[i].failReason = static_cast<int *>(malloc(n * sizeof(int)));
            if (d[i].failJobIdArray == nullptr || d[i].failReason == nullptr) {
                free(d[i].failJobIdArray);
                free(d[i].failReason);
                d[i].failJobIdArray = nullptr;
                d[i].failReason = nullptr;
                c.ok = false;
            } else {
                memcpy(d[i].failJobIdArray, s.failJobIdArray, n * sizeof(int64_t));
                memcpy(d[i].failReason, s.failReason, n * sizeof(int));
                d[i].numFailJobId = s.numFailJobId;
            }
        }
    }
}

namespace {

/* One job entry of the new form with three range arrays of its own. */
bool copyArrayJob(struct jobArrayID *d, const struct jobArrayID *s) {
    d->baseID = s->baseID;
    const struct jobArrayIndex &x = s->arrayIndex;
    int n = x.indexRangeCnt;
    if (n <= 0 || x.indexRangeStart == nullptr || x.indexRangeEnd == nullptr || x.indexRangeStep == nullptr)
        return true;
    size_t bytes = (size_t)n * sizeof(int);
    // Three separate blocks, unlike the single block of indexRange, so each pointer is released on
    // its own. They are attached to d only when all three exist.
    int *a = static_cast<int *>(malloc(bytes)), *e = static_cast<int *>(malloc(bytes)),
        *st = static_cast<int *>(malloc(bytes));
    if (a == nullptr || e == nullptr || st == nullptr) {
        free(a);
        free(e);
        free(st);
        return false;
    }
    memcpy(a, x.indexRangeStart, bytes);
    memcpy(e, x.indexRangeEnd, bytes);
    memcpy(st, x.indexRangeStep, bytes);
    d->arrayIndex.indexRangeCnt = n;
    d->arrayIndex.indexRangeStart = a;
    d->arrayIndex.indexRangeEnd = e;
    d->arrayIndex.indexRangeStep = st;
    return true;
}

bool copyArrayJobs(struct jobArrayID **dst, int *num, const struct jobArrayID *src, int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return true;
    *dst = static_cast<struct jobArrayID *>(calloc((size_t)srcNum, sizeof **dst));
    if (*dst == nullptr) return false;
    *num = srcNum;
    bool ok = true;
    // The copy stands before && ok, so it runs for the later entries even after one has failed; a
    // failed entry keeps its baseID and no ranges.
    for (int i = 0; i < srcNum; i++)
        ok = copyArrayJob(&(*dst)[i], &src[i]) && ok;
    return ok;
}

} // namespace

void copyRmt2(DeepCopy &c, struct rmtJobCtrlRecord2 **dst, int *num, const struct rmtJobCtrlRecord2 *src,
              int srcNum) {
    *dst = nullptr;
    *num = 0;
    if (src == nullptr || srcNum <= 0) return;
    auto *d = static_cast<struct rmtJobCtrlRecord2 *>(calloc((size_t)srcNum, sizeof **dst));
    if (d == nullptr) {
        c.ok = false;
        return;
    }
    *dst = d;
    *num = srcNum;
    for (int i = 0; i < srcNum; i++) {
        const struct rmtJobCtrlRecord2 &s = src[i];
        c.str(&d[i].rmtCluster, s.rmtCluster != nullptr ? s.rmtCluster : "");
        c.str(&d[i].rmtJobCtrlId, s.rmtJobCtrlId != nullptr ? s.rmtJobCtrlId : "");
        if (!copyArrayJobs(&d[i].succJobIdArray, &d[i].numSuccJobId, s.succJobIdArray, s.numSuccJobId))
            c.ok = false;
        if (!copyArrayJobs(&d[i].failJobIdArray, &d[i].numFailJobId, s.failJobIdArray, s.numFailJobId))
            c.ok = false;
        // Uses the count of the copy, not of the source: it is 0 when the job array could not be
        // allocated, and the reasons are then left out too.
        if (d[i].numFailJobId > 0 && s.failReason != nullptr) {
            size_t bytes = (size_t)d[i].numFailJobId * sizeof(int);
            if ((d[i].failReason = static_cast<int *>(malloc(bytes))) == nullptr)
                c.ok = false;
            else
                memcpy(d[i].failReason, s.failReason, bytes);
        }
    }
}

// Slots still null after the copy get an empty text. uncompressHostList can leave such slots at
// the end of a list, and writeHostList fails on a null name.
void copyNamesOrEmpty(DeepCopy &c, char ***dst, int *num, char *const *src, int srcNum) {
    c.names(dst, num, src, srcNum);
    for (int i = 0; *dst != nullptr && i < *num; i++)
        if ((*dst)[i] == nullptr) c.str(&(*dst)[i], "");
}

} // namespace tvqlog
