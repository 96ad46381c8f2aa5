/* The analytics service's answers for the job record being printed: its
 * energy and its file-system I/O per storage pool.  main leaves them in
 * jEnergy and jIO just before a record is printed and frees them just after;
 * both are null while there is no answer, and the printers then show
 * nothing for them. */
#ifndef CMD_JLIST_ANALYTICS_H
#define CMD_JLIST_ANALYTICS_H

#include "batch/tvq.proto/tvq.psq.h" /* PSQ_HOST_LEN, PSQ_URL_LEN */

#define JENERGY_JOBID_LEN 128

struct jobEnergy {
    char jobId[JENERGY_JOBID_LEN]; /* NUL-terminated */
    double totalEnergy;            /* Joule */
};

/* One storage pool of a job's file-system I/O; a figure missing from the
 * answer stays 0. */
struct jobIOPool {
    char *storage_pool;
    double total_read_bytes;
    double total_write_bytes;
    double last_read_iops;
    double last_write_iops;
    double last_read_bps;
    double last_write_bps;
    double last_read_tpo;
    double last_write_tpo;
};

struct jobIO {
    double totalRead;
    double totalWritten;
    int numPools;
    struct jobIOPool *pools; /* null when numPools is 0 */
};

extern struct jobEnergy *jEnergy;
extern struct jobIO *jIO;

/* ---- Requests and answers ---- */

struct jobInfoEnt;

/* The prepared request: in plain mode vistrelReq (energy) and vistrelIOReq
 * (I/O) hold the whole HTTP text; in HTTPS mode vistrelReq holds the JSON
 * body and vistrelUrl the service URL with the request path. */
extern char *vistrelReq;
extern char *vistrelUrl;
extern char *vistrelIOReq;

/* Prepare the energy, resp. I/O, request of the job for host:port (url
 * empty) or for the HTTPS url.  0, or -1 without a local cluster name,
 * for a job that never started (energy) or has no submission time (I/O),
 * or without storage.  Each call replaces the request of its kind; in
 * HTTPS mode the I/O request takes vistrelReq and vistrelUrl over without
 * freeing them, so its caller sets the energy request aside first and
 * puts it back after the exchange. */
int createJEnergyJsonReq(struct jobInfoEnt *job, const char *host, int port, const char *url);
int createJIOJsonReq(struct jobInfoEnt *job, const char *host, int port, const char *url);

/* The service's answer body as a new record, or null when it is no JSON
 * or storage runs out.  Every element counts, whatever job it names (the
 * service answers for the one job asked, and may spell its ID its own
 * way): the last one's values, resp. pools, are kept, and the I/O totals
 * run over all of them. */
struct jobEnergy *jEnergyFromReply(const char *body);
struct jobIO *jIOFromReply(const char *body);
/* Frees the pool names, the pools and the record; nothing for null. */
void freeupKIRNIO(struct jobIO *io);

/* ---- Connection and exchanges ---- */

#define PSQ_FD_HTTPS -2 /* vistrelFd: queries go over HTTPS through the HTTP client */
#define PSQ_QUERY_ENERGY 0x4
#define PSQ_QUERY_IO 0x8
#define PSQ_STAT_WAIT 0x200

/* The queries asked for (PSQ_QUERY_*, all ones for "all"), the service
 * connected to, and its HTTPS URL (empty for plain HTTP). */
extern int queryPSQFor;
extern char psqHost[PSQ_HOST_LEN + 1];
extern int psqPort;
extern char *tmpUrl;

/* The answer to the prepared energy, resp. I/O, request as a new record,
 * or null (no answer, a reply without status 200, no JSON, no storage).
 * The I/O exchange closes a plain channel that failed and sets vistrelFd
 * to -1. */
struct jobEnergy *getJEnergyResp(void);
struct jobIO *getJIOResp(void);
/* Prepare and exchange, when a service is connected.  The I/O query
 * connects again after 200 plain requests on one channel and after a
 * failed exchange that closed the channel; over HTTPS it leaves the energy
 * request as it found it. */
struct jobEnergy *getEnergyFromPSQ(struct jobInfoEnt *job, const char *host, int port, const char *url);
struct jobIO *getIOFromPSQ(struct jobInfoEnt *job, const char *host, int *port, const char *url);
/* The job holds its hosts alone: the exclusive submission option, or an
 * effective (else combined) requirement naming "cu" then "excl", or
 * "exclusive" then "alljobs". */
bool isExclusive(const struct jobInfoEnt *job);

/* The command's use of the service: connect at start when
 * TAV_QUERY_PSQ_FUNCTIONS asks for a query; fetch the answers of one
 * record into jEnergy and jIO (energy for exclusive jobs without the WAIT
 * state, I/O for running and suspended ones); free them after the record;
 * close the channel at the end. */
void jlistConnectAnalytics(void);
void jlistFetchAnalytics(struct jobInfoEnt *job, bool energy, bool io);
void jlistFreeAnalytics(void);
void jlistCloseAnalytics(void);

#endif
