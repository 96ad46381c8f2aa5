/* The requests the command sends the analytics service for a job's energy
 * and file-system I/O, and the reading of its answers. */
#include "cmd/jlist/jlist.analytics.h"

#include <cjson/cJSON.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.channel.h"
#include "batch/tvq.jsend/tvq.vistrel.h"
#include "batch/tvq.log/tvq.psqstream.h"
#include "batch/tvq.proto/tvq.psq.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.seam.h"

/* vistrelReq and vistrelUrl belong to the event stream reader, which
 * shares them with the energy request. */
char *vistrelIOReq = nullptr;

namespace {

// Both request paths begin with a slash. In plain mode they go into the request line, in HTTPS
// mode urlWithPath appends them to the service URL.
const char kEnergyPath[] = "/orvane/ws/vistrel/api/10.1/jlist";
const char kIOPath[] = "/orvane/ws/vistrel/api/10.1/jlist/io";

// Deletes the JSON tree on whatever return path the function takes. cJSON_Delete accepts null, so
// a failed create or parse needs no extra care. Don't copy a holder: the tree would be deleted
// twice.
struct JsonHolder {
    cJSON *p;
    ~JsonHolder() { cJSON_Delete(p); }
};

/* The plain HTTP text of a request, or null without storage. */
char *httpText(const char *path, const char *host, int port, const char *body) {
    static const char kTemplate[] = "POST %s HTTP/1.1\r\nAccept: */*\r\nHost: %s:%d\r\nUser-Agent: tav jlist "
                                    "<0.1>\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s";
    // The first pass has no buffer and just measures. Its result leaves out the closing NUL, hence
    // n + 1 below. Both passes must get the same arguments, or the text would be cut.
    int n = snprintf(nullptr, 0, kTemplate, path, host, port, (int)strlen(body), body);
    if (n < 0) return nullptr;
    char *text = (char *)malloc((size_t)n + 1);
    if (text) snprintf(text, (size_t)n + 1, kTemplate, path, host, port, (int)strlen(body), body);
    return text;
}

// Adds no separator between the two parts. The caller owns the malloc'ed result, which is null
// without storage.
char *urlWithPath(const char *url, const char *path) {
    size_t n = strlen(url) + strlen(path) + 1;
    char *s = (char *)malloc(n);
    if (s) snprintf(s, n, "%s%s", url, path);
    return s;
}

/* Execution host names travel without their domain or cluster part. */
std::string shortHost(const char *name) {
    std::string s = name ? name : "";
    // Cuts at whichever mark comes first: "node1.dom@c2" becomes "node1". With neither mark the
    // search gives npos and the whole name stays.
    return s.substr(0, s.find_first_of(".@"));
}

/* An answer element names the job it is about; one about another job is
 * not this job's figure. */
double number(const cJSON *obj, const char *name) {
    const cJSON *v = cJSON_GetObjectItemCaseSensitive(obj, name);
    // A missing member and one that is no JSON number, such as a quoted figure, both read as 0.
    return cJSON_IsNumber(v) ? v->valuedouble : 0;
}

} // namespace

// Builds the tree, prints it to text and then stores it in the form the connection needs. The
// argument checks return with the earlier vistrelReq still in place; failures after them release
// it first.
int createJEnergyJsonReq(struct jobInfoEnt *job, const char *host, int port, const char *url) {
    if (!job) return -1;
    const char *cluster = jlistOps.tq_getclustername ? jlistOps.tq_getclustername() : nullptr;
    if (!cluster || job->startTime < 1) return -1;
    JsonHolder root{cJSON_CreateObject()};
    cJSON *req = cJSON_AddObjectToObject(root.p, "reqEnergy");
    // The comma expression adds the cluster name before the array is made. One null test on jobs
    // then covers a failed root, request object or array.
    cJSON *jobs =
        req ? (cJSON_AddStringToObject(req, "cluster", cluster), cJSON_AddArrayToObject(req, "jobs"))
            : nullptr;
    cJSON *one = cJSON_CreateObject();
    if (!jobs || !one || !cJSON_AddItemToArray(jobs, one)) {
        // Without the array, the job object belongs to no tree, so the holder of root would not
        // release it.
        if (!jobs) cJSON_Delete(one);
        free(vistrelReq);
        vistrelReq = nullptr;
        return -1;
    }
    cJSON_AddStringToObject(one, "job_id", tvq_jobid2str(job->jobId));
    cJSON *hosts = cJSON_AddArrayToObject(one, "host_name");
    for (int i = 0; hosts && job->exHosts && i < job->numExHosts; i++)
        cJSON_AddItemToArray(hosts, cJSON_CreateString(shortHost(job->exHosts[i]).c_str()));
    cJSON_AddNumberToObject(one, "start_time", (double)job->startTime);
    // A finish time of 0 leaves end_time out of the request.
    if (job->finishTime != 0) cJSON_AddNumberToObject(one, "end_time", (double)job->finishTime);
    char *body = cJSON_Print(root.p);
    free(vistrelReq);
    vistrelReq = nullptr;
    if (!body) return -1;
    // HTTPS: the HTTP client needs body and URL apart, so the bare JSON is kept and vistrelReq
    // becomes its owner.
    if (url && *url) {
        free(vistrelUrl);
        vistrelUrl = urlWithPath(url, kEnergyPath);
        vistrelReq = body;
        return vistrelUrl ? 0 : -1;
    }
    // Plain mode: the JSON is copied in behind the HTTP header lines, so body itself can be freed
    // right after.
    vistrelReq = httpText(kEnergyPath, host ? host : "", port, body);
    cJSON_free(body);
    return vistrelReq ? 0 : -1;
}

// The zeroed record is one block that the caller frees with free(). Valid JSON without
// "respEnergy" or "jobs" still gives a record, with an empty jobId and 0 energy, because cJSON
// lookups and the loop accept null.
struct jobEnergy *jEnergyFromReply(const char *body) {
    if (!body) return nullptr;
    JsonHolder doc{cJSON_Parse(body)};
    if (!doc.p) return nullptr;
    struct jobEnergy *e = (struct jobEnergy *)calloc(1, sizeof *e);
    if (!e) return nullptr;
    const cJSON *resp = cJSON_GetObjectItemCaseSensitive(doc.p, "respEnergy");
    const cJSON *jobs = cJSON_GetObjectItemCaseSensitive(resp, "jobs");
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, jobs) {
        const cJSON *id = cJSON_GetObjectItemCaseSensitive(element, "job_id");
        // An ID longer than 127 characters is cut and stays NUL-terminated. An ID that is no
        // string leaves the one from an earlier element.
        if (cJSON_IsString(id) && id->valuestring) snprintf(e->jobId, sizeof e->jobId, "%s", id->valuestring);
        const cJSON *total = cJSON_GetObjectItemCaseSensitive(element, "total_energy");
        if (cJSON_IsNumber(total)) e->totalEnergy = total->valuedouble;
    }
    return e;
}

int createJIOJsonReq(struct jobInfoEnt *job, const char *host, int port, const char *url) {
    if (!job) return -1;
    const char *cluster = jlistOps.tq_getclustername ? jlistOps.tq_getclustername() : nullptr;
    if (!cluster || job->submitTime < 1) return -1;
    JsonHolder root{cJSON_CreateObject()};
    cJSON *req = cJSON_AddObjectToObject(root.p, "reqIO");
    if (!req) return -1;
    cJSON_AddStringToObject(req, "cluster", cluster);
    cJSON *type = cJSON_AddArrayToObject(req, "type");
    if (type) cJSON_AddItemToArray(type, cJSON_CreateString("kirn"));
    cJSON *jobs = cJSON_AddArrayToObject(req, "jobs");
    cJSON *one = cJSON_CreateObject();
    if (!jobs || !one || !cJSON_AddItemToArray(jobs, one)) {
        if (!jobs) cJSON_Delete(one);
        return -1;
    }
    cJSON_AddStringToObject(one, "job_id", tvq_jobid2str(job->jobId));
    /* the service files I/O by the minute of submission */
    cJSON_AddNumberToObject(one, "submit_time_utc", (double)(job->submitTime - job->submitTime % 60));
    char *body = cJSON_Print(root.p);
    if (!body) return -1;
    free(vistrelIOReq);
    vistrelIOReq = nullptr;
    if (url && *url) {
        vistrelReq = body;
        vistrelUrl = urlWithPath(url, kIOPath);
        return vistrelUrl ? 0 : -1;
    }
    vistrelIOReq = httpText(kIOPath, host ? host : "", port, body);
    cJSON_free(body);
    return vistrelIOReq ? 0 : -1;
}

// The record owns its pool array and the pool names, so it must be released with freeupKIRNIO, not
// with free() alone.
struct jobIO *jIOFromReply(const char *body) {
    if (!body) return nullptr;
    JsonHolder doc{cJSON_Parse(body)};
    if (!doc.p) return nullptr;
    struct jobIO *io = (struct jobIO *)calloc(1, sizeof *io);
    if (!io) return nullptr;
    const cJSON *resp = cJSON_GetObjectItemCaseSensitive(doc.p, "respIO");
    const cJSON *jobs = cJSON_GetObjectItemCaseSensitive(resp, "jobs");
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, jobs) {
        const cJSON *kirn = cJSON_GetObjectItemCaseSensitive(element, "kirn");
        // An element without the array leaves the pools kept so far alone, while an empty array
        // replaces them with none.
        if (!cJSON_IsArray(kirn)) continue;
        const int n = cJSON_GetArraySize(kirn);
        // Allocated before the old pools are released: on failure io is still whole, and
        // freeupKIRNIO can take it apart.
        struct jobIOPool *pools = n > 0 ? (struct jobIOPool *)calloc((size_t)n, sizeof *pools) : nullptr;
        if (n > 0 && !pools) {
            freeupKIRNIO(io);
            return nullptr;
        }
        /* the pools of the last element are kept, the totals run over all */
        for (int i = 0; i < io->numPools; i++)
            free(io->pools[i].storage_pool);
        free(io->pools);
        io->pools = pools;
        io->numPools = n;
        int i = 0;
        const cJSON *pool = nullptr;
        cJSON_ArrayForEach(pool, kirn) {
            // The loop walks the same children that cJSON_GetArraySize counted, so i stays below
            // n. A pool without a name keeps the null from calloc.
            struct jobIOPool &p = pools[i++];
            const cJSON *name = cJSON_GetObjectItemCaseSensitive(pool, "storage_pool");
            if (cJSON_IsString(name) && name->valuestring) p.storage_pool = strdup(name->valuestring);
            p.total_read_bytes = number(pool, "total_read_bytes");
            p.total_write_bytes = number(pool, "total_write_bytes");
            p.last_read_iops = number(pool, "last_read_iops");
            p.last_write_iops = number(pool, "last_write_iops");
            p.last_read_bps = number(pool, "last_read_bps");
            p.last_write_bps = number(pool, "last_write_bps");
            p.last_read_tpo = number(pool, "last_read_tpo");
            p.last_write_tpo = number(pool, "last_write_tpo");
            // With two elements reading 100 and 50 bytes, totalRead ends at 150 while pools
            // describes just the second.
            io->totalRead += p.total_read_bytes;
            io->totalWritten += p.total_write_bytes;
        }
    }
    return io;
}

void freeupKIRNIO(struct jobIO *io) {
    if (!io) return;
    for (int i = 0; io->pools && i < io->numPools; i++)
        free(io->pools[i].storage_pool);
    free(io->pools);
    free(io);
}

/* ---- Connection and exchanges ---- */

int queryPSQFor = 0;
char psqHost[PSQ_HOST_LEN + 1];
int psqPort = 0;
char *tmpUrl = nullptr;

namespace {

/* Plain requests on the current channel. */
int queryCount = 0;
const int MAX_QUERIES_PER_CHANNEL = 200;

/* The reply body of the prepared request: over HTTPS through the HTTP
 * client, else written whole on the channel and read back. */
char *exchange(const char *request, bool keepChannel) {
    int len = 0;
    // Over HTTPS the request argument is not used: vistrelReq and vistrelUrl must already hold the
    // prepared request.
    if (vistrelFd == PSQ_FD_HTTPS) return getBlockFromVistrel(&len, nullptr);
    if (!request || vistrelFd < 0) return nullptr;
    if (chanWrite_(vistrelFd, request, (int)strlen(request)) < 0) return nullptr;
    if (debugpsq) {
        fprintf(stderr, "%s\n", request);
        fflush(stderr);
    }
    // The second reader gets the address of vistrelFd, so it can close a failed channel and leave
    // -1 there. The first gets the value and cannot change the variable.
    return keepChannel ? readBlockFromPSQ(vistrelFd, &len) : readBlockFromPSQ_(&vistrelFd, &len);
}

// connPSQ needs a buffer for the URL, and spare serves when tmpUrl was not allocated. The URL is
// emptied afterwards because a non-empty one makes the request builders choose the HTTPS form.
void reconnect() {
    static char spare[PSQ_URL_LEN + 1];
    char *url = tmpUrl ? tmpUrl : spare;
    if (vistrelFd >= 0) chanClose_(vistrelFd);
    vistrelFd = connPSQ(psqHost, &psqPort, url);
    url[0] = '\0';
    queryCount = 0;
}

} // namespace

struct jobEnergy *getJEnergyResp(void) {
    char *body = exchange(vistrelReq, true);
    struct jobEnergy *e = body ? jEnergyFromReply(body) : nullptr;
    free(body);
    return e;
}

struct jobEnergy *getEnergyFromPSQ(struct jobInfoEnt *job, const char *host, int port, const char *url) {
    // PSQ_FD_HTTPS is itself negative, so a bare test for < 0 would refuse HTTPS mode.
    if (vistrelFd < 0 && vistrelFd != PSQ_FD_HTTPS) return nullptr;
    if (createJEnergyJsonReq(job, host, port, url) != 0) return nullptr;
    return getJEnergyResp();
}

struct jobIO *getJIOResp(void) {
    char *body = exchange(vistrelFd == PSQ_FD_HTTPS ? vistrelReq : vistrelIOReq, false);
    struct jobIO *io = body ? jIOFromReply(body) : nullptr;
    free(body);
    return io;
}

struct jobIO *getIOFromPSQ(struct jobInfoEnt *job, const char *host, int *port, const char *url) {
    // Comes before the connection test, so a reconnect that fails ends the call on the next line.
    if (queryCount > MAX_QUERIES_PER_CHANNEL && vistrelFd != PSQ_FD_HTTPS) reconnect();
    if (vistrelFd < 0 && vistrelFd != PSQ_FD_HTTPS) return nullptr;
    /* Over HTTPS the I/O request borrows the energy request's globals. */
    char *keptReq = vistrelReq, *keptUrl = vistrelUrl;
    struct jobIO *io = nullptr;
    if (createJIOJsonReq(job, host, port ? *port : 0, url) == 0) {
        io = getJIOResp();
        // This job stays without an answer; the new channel serves the next one.
        if (!io && vistrelFd == -1) reconnect();
    }
    if (vistrelFd == PSQ_FD_HTTPS || (url && *url)) {
        // A changed pointer was made by the I/O request and is freed. An unchanged one means the
        // builder failed before replacing it, and freeing it would destroy the energy request
        // being put back.
        if (vistrelReq != keptReq) free(vistrelReq);
        if (vistrelUrl != keptUrl) free(vistrelUrl);
        vistrelReq = keptReq;
        vistrelUrl = keptUrl;
    }
    queryCount++;
    return io;
}

void jlistConnectAnalytics(void) {
    if (queryPSQcmdValid("all"))
        queryPSQFor = ~0;
    else
        queryPSQFor = (queryPSQcmdValid("energy") ? PSQ_QUERY_ENERGY : 0) |
                      (queryPSQcmdValid("kirnio") ? PSQ_QUERY_IO : 0);
    if (queryPSQFor == 0) return;
    tmpUrl = (char *)calloc(PSQ_URL_LEN + 1, 1);
    if (!tmpUrl) {
        fprintf(stderr, "%s: %s() failed.", "main", "calloc");
        exit(-1);
    }
    vistrelFd = connPSQ(psqHost, &psqPort, tmpUrl);
    if (vistrelFd < 0) return;
    // The URL decides the mode. For HTTPS the channel just opened is closed and the marker takes
    // its place; otherwise the URL is emptied so that requests are built as plain HTTP text.
    if (strstr(tmpUrl, "https://")) {
        chanClose_(vistrelFd);
        vistrelFd = PSQ_FD_HTTPS;
    } else {
        tmpUrl[0] = '\0';
    }
}

void jlistCloseAnalytics(void) {
    if (vistrelFd >= 0) chanClose_(vistrelFd);
    // Also ends HTTPS mode, so a later fetch returns without a query.
    vistrelFd = -1;
}

void jlistFetchAnalytics(struct jobInfoEnt *job, bool energy, bool io) {
    // Drops the previous record's answers first, so a job that gets no query cannot show another
    // job's figures.
    jlistFreeAnalytics();
    if (!job || (vistrelFd < 0 && vistrelFd != PSQ_FD_HTTPS)) return;
    const char *url = tmpUrl ? tmpUrl : "";
    if (energy && isExclusive(job) && !(job->status & PSQ_STAT_WAIT))
        jEnergy = getEnergyFromPSQ(job, psqHost, psqPort, url);
    if (io && (job->status & (JOB_STAT_RUN | JOB_STAT_SSUSP | JOB_STAT_USUSP)))
        jIO = getIOFromPSQ(job, psqHost, &psqPort, url);
}

void jlistFreeAnalytics(void) {
    free(jEnergy);
    jEnergy = nullptr;
    freeupKIRNIO(jIO);
    jIO = nullptr;
}
