/* The analytics service's answers for the job record being printed: its
 * energy and its file-system I/O per storage pool.  main leaves them in
 * jEnergy and jIO just before a record is printed and frees them just after;
 * both are null while there is no answer, and the printers then show
 * nothing for them. */
#ifndef CMD_JLIST_ANALYTICS_H
#define CMD_JLIST_ANALYTICS_H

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

#endif
