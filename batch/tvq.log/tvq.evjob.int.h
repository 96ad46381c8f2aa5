/* Field groups that the job control, message, administration, resize and
 * job movement records share: user names taken from user IDs, the
 * cluster-qualified job IDs, remote job control results, array index
 * ranges and bare words, with their writers and copies. */
#ifndef TVQ_EVJOB_INT_H
#define TVQ_EVJOB_INT_H

#include <stdint.h>

#include <string>

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.log/tvq.evstart.int.h"
#include "batch/tvq.log/tvq.evwrite.int.h"

namespace tvqlog {

/* The cluster user name of uid into out (size bytes).  A failed lookup is
 * logged under fn and fails the record with TVQE_TQ_CALL. */
bool userOfUid(Body &b, int uid, char *out, size_t size, const char *fn);
/* The quoted userName (1 to size - 1 characters) when onLine, else the
 * name of uid. */
bool userName(Body &b, bool onLine, int uid, char *out, size_t size, const char *fn);

/* srcCluster, srcJobId, dstCluster, dstJobId when pass; else "", 0, "", 0. */
bool clusterIds(Body &b, bool pass, char **src, int64_t *srcId, char **dst, int64_t *dstId);
inline Out &putClusterIds(Out &o, const char *src, int64_t srcId, const char *dst, int64_t dstId) {
    return o.str(src).i64(srcId).str(dst).i64(dstId);
}

/* A count (named countName) and that many remote job control records; the
 * count follows the records held, the one that failed included, so that
 * the release frees what it read. */
bool rmtRecords(Body &b, int *num, struct rmtJobCtrlRecord **out, const char *countName);
bool rmtRecords2(Body &b, int *num, struct rmtJobCtrlRecord2 **out, const char *countName);
void putRmtRecords(Out &o, int num, const struct rmtJobCtrlRecord *recs);
void putRmtRecords2(Out &o, int num, const struct rmtJobCtrlRecord2 *recs);
void freeRmtRecords(int *num, struct rmtJobCtrlRecord **recs);
void freeRmtRecords2(int *num, struct rmtJobCtrlRecord2 **recs);

/* An index range list: the count (names countName) and its triples (names
 * from tripleFmt with the index filled in up to three times).  A count of
 * 0 fails when refuseZero is set. */
bool indexRange(Body &b, struct arrayIndexRange *r, const char *countName, const char *tripleFmt,
                bool refuseZero = false);
inline Out &putRange(Out &o, const struct arrayIndexRange &r) {
    return o.err() != 0 ? o : o.sub(writeArrayRange(o.file(), &r));
}

/* A word without blanks, as JOB_OCCUPY_REQ carries them: at most this
 * long on reading; an empty word or one holding a blank cannot be
 * written. */
constexpr size_t kMaxWord = 1023;
Out &putWord(Out &o, const char *w);

/* Integers of one scan whose detail carries no colon after the offset,
 * " offset[<position>:<scanned + 1>] <names>", as the resize and forward
 * records give it. */
bool bareInts(Body &b, std::initializer_list<int *> vs, const char *names);
bool bareInt64(Body &b, int64_t *v, const char *names);
/* n names of a host list whose count was read already (named countName
 * when the line cannot hold them), with the runs expanded; n of 0 or less
 * reads nothing. */
bool hostNames(Body &b, int n, int *num, char ***list, const char *countName, const char *elem);

/* Runs a body reader f over a Body of body; TVQE_EVENT_FORMAT for a missing
 * member, and storage that runs out is TVQE_NO_MEM. */
template <typename F> int readMember(const char *body, const void *member, F &&f) {
    if (member == nullptr) return TVQE_EVENT_FORMAT;
    return guarded([&] {
        Body b(body);
        return f(b);
    });
}
/* The result of a deep copy: 0, or TVQE_NO_MEM (also tvqerrno). */
int copied(const DeepCopy &c);

/* Releases count staged-in file entries and their array. */
void freeStinFiles(int *count, struct stinfile **files);

/* A name for a detail, with an index filled in. */
std::string indexedName(const char *fmt, int i);

/* Copies of the groups above, in the manner of DeepCopy: a failure turns
 * c.ok false and the copy goes on. */
void copyRange(DeepCopy &c, struct arrayIndexRange *dst, const struct arrayIndexRange *src);
void copyRmt(DeepCopy &c, struct rmtJobCtrlRecord **dst, int *num, const struct rmtJobCtrlRecord *src,
             int srcNum);
void copyRmt2(DeepCopy &c, struct rmtJobCtrlRecord2 **dst, int *num, const struct rmtJobCtrlRecord2 *src,
              int srcNum);
/* A list whose missing names become "". */
void copyNamesOrEmpty(DeepCopy &c, char ***dst, int *num, char *const *src, int srcNum);

} // namespace tvqlog

#endif
