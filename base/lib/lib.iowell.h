/* Control of the interactive I/O helper iowell, which relays the standard
 * input and output of remote tasks, and the XDR codecs of the helper's own
 * records.
 *
 * The client steers the helper over a private local socket pair with
 * small fixed records of native 32-bit integers (not XDR), written and
 * read whole:
 *     simple request   opCode, value
 *     request + data   opCode, length (8 + data bytes), value, count; data
 *     reply            opCode, value
 * Every exchange runs with all signals but SIGTRAP and SIGBUS blocked and
 * waits at most IOWELL_REPLY_WAIT seconds for the reply.  A failure never
 * closes the pair or clears iowell_ok_: the next operation tries again.
 * Every operation fails with tqerrno 13 while the helper is not running. */
#ifndef TQ_LIB_IOWELL_H
#define TQ_LIB_IOWELL_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <sys/resource.h>

#include "base/lib/lib.kephdr.h"

/* Control request and reply codes. */
enum iowellCode {
    IOWELL_TASK = 0,      /* task record after a remote task started */
    IOWELL_STDIN_ON = 2,  /* tq_stdinmode */
    IOWELL_STDIN_OFF = 3, /* also the reply to both */
    IOWELL_SETSTDIN = 4,  /* reply 5 */
    IOWELL_GETSTDIN = 5,  /* reply 5 with data */
    IOWELL_DONE = 6,      /* tq_donerex, reply 6 */
    IOWELL_STOP = 7,      /* tq_stoprex, reply 6 */
    IOWELL_SETSTDOUT = 8, /* reply 8 */
    IOWELL_SYNC = 9,      /* reply 10 */
    IOWELL_SYNC_OK = 10
};

#define IOWELL_REPLY_WAIT 120
#define IOWELL_MAX_STDIN 256 /* task ids in one tq_setstdin */

/* The socket pair: [0] the client's end, [1] the helper's end (closed in
 * the client once the helper runs); both -1 until the helper is started. */
extern int cli_iowell_fd[2];
/* The helper is running and accepts control records. */
extern int16_t iowell_ok_;

/* Writes to the helper's control channel; 0, or -1 when the helper is
 * gone. */
int iowellSend_(const void *data, unsigned len);

int tq_stdinmode(int on);
int tq_donerex(void);
int tq_stoprex(void);
int tq_iowellsync(int rtid);
int tq_setstdout(int on, char *format);
int tq_setstdin(int on, int *rpidlist, int len);
/* Stores at most room ids; their number, or -1 (tqerrno 50 when the
 * helper sent more than room). */
int tq_getstdin(int on, int *rpidlist, int room);

/* ---- Records of the helper's peers ---- */

typedef struct iowellConnect {
    int value1;
    int value2; /* -1 from peers before version 5 */
    int value3;
} iowellConnect;

typedef struct kvp {
    char *key;
    char *value;
} kvp;

typedef struct iowellConnectKVP {
    int value1;
    int value2;
    int value3;
    int count;
    kvp *pairs;
} iowellConnectKVP;

typedef struct iowellReplyKVP {
    int count;
    int unused; /* does not travel */
    kvp *pairs;
} iowellReplyKVP;

typedef struct iowellStatus {
    int code;
    int unused; /* does not travel */
    int value;  /* with ru, only when code is 1 */
    struct rusage ru;
} iowellStatus;

bool_t xdr_iowellConnect(XDR *xdrs, iowellConnect *r, TAVHeader *hdr);
bool_t xdr_kvp(XDR *xdrs, kvp *r, TAVHeader *hdr);
bool_t xdr_iowellConnectKVP(XDR *xdrs, iowellConnectKVP *r, TAVHeader *hdr);
bool_t xdr_iowellReplyKVP(XDR *xdrs, iowellReplyKVP *r, TAVHeader *hdr);
int xdrsize_iowellConnectKVP(const iowellConnectKVP *r);
int xdrsize_iowellReplyKVP(const iowellReplyKVP *r);
bool_t xdr_iowellStatus(XDR *xdrs, iowellStatus *r, TAVHeader *hdr);

#endif
