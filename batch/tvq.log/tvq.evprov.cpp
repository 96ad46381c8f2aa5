/* Readers and writers of the provisioning records (see tvq.evprov.h). */
#include "batch/tvq.log/tvq.evprov.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evjob.int.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::Body;
using tvqlog::Out;

namespace {

/* Shortest text of one host of JOB_PROV_HOST: its name "" and a status. */
constexpr size_t kMinProvHost = 4;

// Tells whether the record carries a liveMigrateHost field. Readers and writers both decide by
// this bit, so flags that disagree with the line shift the fields that follow.
bool liveMigrate(int flags) {
    return (flags & TVQ_PROV_LIVE_MIGRATE) != 0;
}

/* Where the last quoted field of text begins, or null.  Fields are
 * separated by blanks, so a quote right after another one inside the
 * field is a doubled quote, and the opening quote is the first one not
 * preceded by a quote. */
const char *lastQuoted(const char *text) {
    // Trailing blanks are dropped, after which the text must end in the closing quote of the
    // field.
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        n--;
    if (n < 2 || text[n - 1] != '"') return nullptr;
    // The search runs backwards from the closing quote and skips quotes in pairs. In 5 "a""b" it
    // passes b, steps over both quotes of the pair, passes a, and stops at the quote before a,
    // which has a blank in front of it. An empty field "" stops at once at its first quote.
    size_t i = n - 1;
    while (i > 0) {
        i--;
        if (text[i] != '"') continue;
        if (i > 0 && text[i - 1] == '"') {
            i--;
            continue;
        }
        return text + i;
    }
    return nullptr;
}

/* The embedded job start body from the cursor on. */
int jobStart(Body &b, struct jobStartLog *start) {
    // readJobStart expects a zeroed member and takes everything up to the end of the text, so this
    // fits only where the start body is the last thing on the line.
    memset(start, 0, sizeof *start);
    int rc = readJobStart(b.rest(), start);
    if (rc != 0) tvqerrno = rc;
    return rc;
}

// Reads the fixed fields first, then one of two layouts: without a job start body the host follows
// directly, with one it has to be cut off the end of the line. What was read before a failure
// stays in the member for free_jobProvisionStartLog to release.
int provStart(Body &b, struct jobProvisionStartLog *l) {
    if (!b.ints({&l->jobId, &l->idx}, "jodId idx") || !b.dup(&l->provision_reqid, "provision_reqid") ||
        !b.ints({&l->provisionFlags, &l->hasJobStartLog}, "provisionFlags, hasJobStartLog"))
        return b.err();
    // Lines before 9.1 carry no host even when the flag is set, so looking for one would fail them
    // or take a field of the job start body.
    bool host = versionAtLeast(9.1) && liveMigrate(l->provisionFlags);
    if (l->hasJobStartLog == 0) return host && !b.dup(&l->liveMigrateHost, "liveMigrateHost") ? b.err() : 0;
    /* The host goes behind the job start fields, whose reader does not
     * say where they end: it is the line's last field. */
    const char *at = host ? lastQuoted(b.rest()) : nullptr;
    if (host && at == nullptr) {
        tvqlog::appendDetail(" offset[%d:1]: liveMigrateHost", b.offset());
        return TVQE_EVENT_FORMAT;
    }
    // The job start body is copied without the host behind it, so readJobStart cannot take the
    // host for one of its own fields.
    std::string body = at != nullptr ? std::string(b.rest(), (size_t)(at - b.rest())) : std::string(b.rest());
    if (at != nullptr) {
        Body hostField(at);
        // The host has a cursor of its own, so its error comes from hostField; b has not moved and
        // knows nothing of it.
        if (!hostField.dup(&l->liveMigrateHost, "liveMigrateHost")) return hostField.err();
    }
    memset(&l->jobStart, 0, sizeof l->jobStart);
    int rc = readJobStart(body.c_str(), &l->jobStart);
    if (rc != 0) tvqerrno = rc;
    return rc;
}

// Reads two host lists one after the other, with n reused for the count of each. The host at the
// end depends on the flag alone, without the version test that provStart makes.
int provEnd(Body &b, struct jobProvisionEndLog *l) {
    int n;
    if (!b.ints({&l->jobId, &l->idx}, "jodId idx") || !b.dup(&l->provision_reqid, "provision_reqid") ||
        !b.ints({&l->provisionFlags, &l->state, &n}, "provisionFlags, state, numExecHosts") ||
        !tvqlog::hostNames(b, n, &l->numExecHosts, &l->execHosts, "numExecHosts", "execHosts"))
        return b.err();
    /* A count of 0 or below is kept as read, with no names. */
    if (n <= 0) l->numExecHosts = n;
    if (!b.i32(&n, "numHosts") || !tvqlog::hostNames(b, n, &l->numHosts, &l->hosts, "numHosts", "hosts"))
        return b.err();
    if (n <= 0) l->numHosts = n;
    if (liveMigrate(l->provisionFlags) && !b.dup(&l->liveMigrateHost, "liveMigrateHost")) return b.err();
    return 0;
}

int provHost(Body &b, struct jobProvHostLog *l) {
    int n;
    if (!b.ints({&l->jobId, &l->idx, &l->status, &n}, "jodId idx status numHost")) return b.err();
    /* A count of 0 or below is kept as read, with no names. */
    if (n <= 0) l->numHost = n;
    if (n > 0) {
        // Checks the count before the arrays are sized by it. With 20 characters left, up to 5
        // hosts pass and a count of 6 is refused.
        if ((size_t)n > b.left() / kMinProvHost) {
            tvqlog::appendDetail(" offset[%d:1]: numHost", b.offset());
            return TVQE_EVENT_FORMAT;
        }
        if (!b.array(&l->hosts, n)) return b.err();
        if (!b.array(&l->hostStatusList, n)) {
            // numHost is not set yet at this point, so the array is released here rather than left
            // without a count.
            free(l->hosts);
            l->hosts = nullptr;
            return b.err();
        }
        // Set once both arrays exist and before the names are read, so that names copied before a
        // later failure are covered by the count when the record is released.
        l->numHost = n;
        // All names come first and all statuses after them, so the two loops cannot be merged;
        // writeJobProvHostLog uses the same order.
        for (int i = 0; i < n; i++)
            if (!b.dup(&l->hosts[i], tvqlog::indexedName("hosts[%d]", i).c_str())) return b.err();
        for (int i = 0; i < n; i++)
            if (!b.i32(&l->hostStatusList[i], "hostStatusList")) return b.err();
    }
    if (!b.i32(&l->hasJobStartLog, "hasJobStartLog")) return b.err();
    return l->hasJobStartLog != 0 ? jobStart(b, &l->jobStart) : 0;
}

} // namespace

int writeJobProvisionStart(FILE *fp, const struct jobProvisionStartLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).str(l->provision_reqid).i32(l->provisionFlags).i32(l->hasJobStartLog);
    // The body is written only if the fields before it went out. A failure in it returns its own
    // error number at once, without ending the line.
    if (l->hasJobStartLog != 0 && o.err() == 0) {
        int rc = writeJobStart_ex(fp, &l->jobStart, 0);
        if (rc != 0) {
            tvqerrno = rc;
            return rc;
        }
    }
    // No version test is needed here, since the newest form of the record is written. This has to
    // stay behind the job start body, because provStart looks for the host at the end of the line.
    if (liveMigrate(l->provisionFlags)) o.str(l->liveMigrateHost);
    return o.end();
}

int writeJobProvisionEnd(FILE *fp, const struct jobProvisionEndLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->idx).str(l->provision_reqid).i32(l->provisionFlags).i32(l->state);
    // A negative count that provEnd kept as read is written as 0, so a value of -1 does not
    // survive being read and written again.
    o.hosts(l->numExecHosts > 0 ? l->numExecHosts : 0, l->execHosts);
    o.hosts(l->numHosts > 0 ? l->numHosts : 0, l->hosts);
    if (liveMigrate(l->provisionFlags)) o.str(l->liveMigrateHost);
    return o.end();
}

int readJobProvisionStart(const char *body, struct jobProvisionStartLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return provStart(b, log); });
}

int readJobProvisionEnd(const char *body, struct jobProvisionEndLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return provEnd(b, log); });
}

int tvq_writeJobProvisionStart(FILE *fp, const struct jobProvisionStartLog *log) {
    return writeJobProvisionStart(fp, log);
}

int tvq_writeJobProvisionEnd(FILE *fp, const struct jobProvisionEndLog *log) {
    return writeJobProvisionEnd(fp, log);
}

int tvq_readJobProvisionStart(const char *body, struct jobProvisionStartLog *log) {
    return readJobProvisionStart(body, log);
}

int tvq_readJobProvisionEnd(const char *body, struct jobProvisionEndLog *log) {
    return readJobProvisionEnd(body, log);
}

int writeJobProvHostLog(FILE *fp, const struct jobProvHostLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    int n = l->numHost > 0 ? l->numHost : 0;
    // Tested before the first field is written, so a record with missing arrays adds nothing to
    // the line.
    if (n > 0 && (l->hosts == nullptr || l->hostStatusList == nullptr)) return TVQE_SYS_CALL;
    // Unlike the lists of JOB_PROVISION_END, a count of 0 or below goes out unchanged, and no
    // names or statuses follow it.
    o.i32(l->jobId).i32(l->idx).i32(l->status).i32(l->numHost > 0 ? n : l->numHost);
    for (int i = 0; i < n; i++)
        o.str(l->hosts[i]);
    for (int i = 0; i < n; i++)
        o.i32(l->hostStatusList[i]);
    o.i32(l->hasJobStartLog);
    /* Whenever the reader would look for the job start body, it is there. */
    if (l->hasJobStartLog != 0 && o.err() == 0) o.sub(writeJobStart_ex(fp, &l->jobStart, 0));
    return o.end();
}

int readJobProvHostLog(const char *body, struct jobProvHostLog *log) {
    return tvqlog::readMember(body, log, [&](Body &b) { return provHost(b, log); });
}

void free_jobProvisionStartLog(struct jobProvisionStartLog *l) {
    if (l == nullptr) return;
    tvqlog::freeStr(&l->provision_reqid);
    // Called whatever hasJobStartLog says, which relies on the member having been zeroed before it
    // was read.
    free_jobStartLog(&l->jobStart);
    tvqlog::freeStr(&l->liveMigrateHost);
}

void free_jobProvisionEndLog(struct jobProvisionEndLog *l) {
    if (l == nullptr) return;
    tvqlog::freeStr(&l->provision_reqid);
    tvqlog::freeNames(&l->numExecHosts, &l->execHosts);
    tvqlog::freeNames(&l->numHosts, &l->hosts);
    tvqlog::freeStr(&l->liveMigrateHost);
}

void free_jobProvHostLog(struct jobProvHostLog *l) {
    if (l == nullptr) return;
    // Takes the address of the count as well as the names. The status list is a single block, so
    // releasing it afterwards needs no count.
    tvqlog::freeNames(&l->numHost, &l->hosts);
    free(l->hostStatusList);
    l->hostStatusList = nullptr;
    free_jobStartLog(&l->jobStart);
}
