/* XDR helpers every record codec is built from, message framing, and the
 * codecs of the records several protocols share.
 *
 * A codec takes (stream, record, header) and returns TRUE or FALSE in all
 * three directions: encode, decode (allocating what the record points to)
 * and XDR_FREE (releasing it).  A decoder never trusts the peer: each length
 * or count is checked against the bytes left in the stream and a cap before
 * anything is allocated (tq_xdrAlloc), a field of at most N characters
 * decodes into N+1 bytes, and a failed step fails the whole record after
 * freeing what that record had decoded. */
#ifndef TQ_LIB_XDR_H
#define TQ_LIB_XDR_H

#include <arpa/inet.h>
#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.string.h"

/* Body and element codecs: (stream, record, header). */
typedef bool_t (*xdrFunc_t)(XDR *, void *, TAVHeader *);
/* Element codecs that take one more argument. */
typedef bool_t (*xdrFunc4_t)(XDR *, void *, TAVHeader *, void *);
/* Read and write functions of the framing: (descriptor or channel, buffer,
 * byte count) -> bytes moved. */
typedef int (*tqIoFunc_t)(int, char *, int);

/* ---- Checked allocation for decoders ---- */

#define TQ_XDR_MAX_STRING (16u << 20) /* longest peer string we accept */
#define TQ_XDR_MAX_BYTES (16u << 20)  /* longest counted byte block */
#define TQ_XDR_MAX_COUNT (1u << 20)   /* most elements of one array */

/* Bytes left to read in a memory or pull stream; -1 for streams of other
 * kinds. */
long tq_xdrRemaining(XDR *xdrs);
/* For a memory stream: sets *p to the byte at offset from the start of its
 * buffer and returns 1 when len bytes from there lie inside the buffer. */
int tq_xdrMemSpan(XDR *xdrs, u_int offset, u_int len, const char **p);
/* Zeroed storage for count elements of elemSize bytes plus extra bytes, after
 * checking 0 <= count <= cap and that count * wireMin bytes can still follow
 * in the stream.  NULL on any failure (tqerrno TQE_BAD_XDR, or TQE_MALLOC). */
void *tq_xdrAlloc(XDR *xdrs, long count, unsigned wireMin, unsigned long cap, size_t elemSize, size_t extra);

/* ---- Pull streams ----
 *
 * A decode stream over exactly len bytes that a reader hands out in order,
 * so that a large body can be decoded as it arrives instead of from a copy
 * of the whole of it.  pull(ctx, buf, n) moves the next n bytes into buf
 * and returns 0, or -1 when they cannot be had (the stream then fails
 * and stays failed).  Moving the position forward skips bytes; moving it
 * back works for at least TQ_XDR_PULL_BACK bytes (codecs that take two
 * passes over a small record) and fails far beyond.  The state belongs to the
 * caller and must outlive the stream; xdr_destroy releases what it holds. */
#define TQ_XDR_PULL_BACK 65536u
typedef int (*tq_xdrPull_t)(void *ctx, char *buf, u_int len);
/* Moves up to len bytes that the reader already holds into buf, without
 * waiting for more; the number moved (0 when it holds none). */
typedef u_int (*tq_xdrTake_t)(void *ctx, char *buf, u_int len);
struct tq_xdrPullState {
    tq_xdrPull_t pull;
    /* NULL after tq_xdrPullCreate; when set, the stream reads a little
     * ahead through it (never more than the reader holds, never past len),
     * so that each small read need not go to the reader. */
    tq_xdrTake_t take;
    void *ctx;
    u_int pos;    /* where the decoder reads */
    u_int pulled; /* bytes taken from the reader so far */
    u_int len;
    int failed;   /* non-zero once a pull failed */
    char *recent; /* the bytes pulled last, as a ring (at least TQ_XDR_PULL_BACK behind the
                     position); NULL: no way back */
};
void tq_xdrPullCreate(XDR *xdrs, struct tq_xdrPullState *st, u_int len, tq_xdrPull_t pull, void *ctx);

/* ---- Helpers ---- */

#define ID_VARSTRINGSET_MAX 40
#define ID_STRINGLEN2 20 /* id of an over-long xdr_stringLen2 field */
#define ID_STRINGLEN3 33 /* id of an over-long xdr_stringLen3 field */

struct stringLen {
    char *name;
    int len; /* size of the buffer behind name */
};

typedef struct {
    int rlim_curl;
    int rlim_curh;
    int rlim_maxl;
    int rlim_maxh;
} tavLimit;

typedef struct {
    int id;
    char *varString;
} id_VarString;

typedef struct _id_VarStringSet {
    int setC;
    id_VarString idVarStringV[ID_VARSTRINGSET_MAX];
} id_VarStringSet;

#define DEBUGREQ_HOSTLEN 64
#define DEBUGREQ_FILELEN 4096

struct debugReq {
    int opCode;
    int level;
    int logClass;
    int options;
    char *hostName; /* decode: storage of the codec */
    char logFileName[DEBUGREQ_FILELEN + 1];
    char *logClassStr; /* decode: storage of the codec */
    int logQueSize;
};

extern int clientXdrVersion;

bool_t xdr_arrayElement(XDR *xdrs, void *data, TAVHeader *hdr, xdrFunc_t xdrFunc, void *cdata);
bool_t xdr_array_string(XDR *xdrs, char **astring, int maxlen, int arraysize);
bool_t xdr_time_t(XDR *xdrs, time_t *t);
/* tq_xdrInt, with the decode of a memory stream that holds the word done in
 * place: a record decode reads many words, and each call through the
 * stream's operation table costs more than the read itself. */
extern const XDR::xdr_ops *tq_xdrMemOps_[2];
inline bool_t tq_xdrInt(XDR *xdrs, int *v) {
    if (xdrs->x_op == XDR_DECODE && (xdrs->x_ops == tq_xdrMemOps_[0] || xdrs->x_ops == tq_xdrMemOps_[1]) &&
        xdrs->x_handy >= 4) {
        uint32_t w;
        memcpy(&w, xdrs->x_private, 4);
        xdrs->x_private = static_cast<char *>(xdrs->x_private) + 4;
        xdrs->x_handy -= 4;
        *v = (int)ntohl(w);
        return TRUE;
    }
    return tq_xdrInt(xdrs, v);
}
/* n ints one after the other, as n calls of tq_xdrInt code them; a decode
 * takes them straight from the stream's buffer where it holds them all. */
bool_t tq_xdrInts(XDR *xdrs, int *v, u_int n);
bool_t xdr_TAVlong(XDR *xdrs, int64_t *v);
bool_t xdr_ulonglong(XDR *xdrs, uint64_t *v);
bool_t my_xdr_float(XDR *xdrs, float *f);
bool_t xdr_var_string(XDR *xdrs, char **s);
/* xdr_var_string's decode into an arena (the string lives until the
 * arena's reset); other operations, or no arena, or a stream that is not
 * in memory, are xdr_var_string itself (heap storage). */
struct tqArena;
bool_t tq_xdrArenaString(XDR *xdrs, char **s, struct tqArena *a);
bool_t xdr_var_string4CallVuk(XDR *xdrs, char **s, TAVHeader *hdr);
bool_t xdr_var_errMsg(XDR *xdrs, char **s);
bool_t xdr_STRING_(XDR *xdrs, char **s);
bool_t xdr_stringLen(XDR *xdrs, struct stringLen *s, TAVHeader *hdr);
bool_t xdr_stringLen2(XDR *xdrs, struct stringLen *s, TAVHeader *hdr);
bool_t xdr_stringLen3(XDR *xdrs, struct stringLen *s, TAVHeader *hdr);
/* s is a buffer of limit + 1 bytes on decode. */
bool_t xdr_longer_string(XDR *xdrs, char *s, id_VarStringSet *set, int id);
bool_t xdr_longer_stringNew(XDR *xdrs, char *s, id_VarStringSet *set, int id, int limit);
int add_VarStringSet(id_VarStringSet *set, int id, const char *s);
bool_t xdr_id_VarStringSet(XDR *xdrs, id_VarStringSet *set);
void freeId_VarStringSet(id_VarStringSet *set);
bool_t xdr_portno(XDR *xdrs, uint16_t *port);
bool_t xdr_address(XDR *xdrs, uint32_t *addr);
bool_t xdr_passwd(XDR *xdrs, char **pw, u_int *len);
bool_t xdr_tavLimit(XDR *xdrs, tavLimit *l, TAVHeader *hdr);
bool_t xdr_debugReq(XDR *xdrs, struct debugReq *req, TAVHeader *hdr);
bool_t xdr_tavfree(xdrFunc_t xdrFunc, void *data, TAVHeader *hdr);
int getXdrStrlen(const char *s);
int getClientXdrVersion(void);
int setClientXdrVersion(int version);

/* ---- Shared records ---- */

#define TAV_USERNAME_LEN 40

enum authKind {
    CLIENT_SETUID = 0,
    CLIENT_IDENT = 1,
    CLIENT_DCE = 2,
    CLIENT_XCRED = 3,
    CLIENT_INTERNAL = 4,
    CLIENT_NONE = 5
};

struct lenData {
    int len;
    char *data;
};

struct tavAuth {
    int uid;
    int gid;
    char tavUserName[TAV_USERNAME_LEN + 1];
    enum authKind kind;
    union authBody {
        int filler;
        struct lenData authToken;
        struct {
            int len;
            char *data;
        } xcred;
    } k;
    int options;
};

#define KTEXT_LEN 1250
struct ktext {
    int length;
    unsigned char dat[KTEXT_LEN];
    unsigned long mbz;
};

struct pidInfo {
    int pid;
    int ppid;
    int pgid;
    int jobid;
};

struct jRusage {
    int64_t mem;
    int64_t swap;
    int64_t utime;
    int64_t stime;
    int npids;
    struct pidInfo *pidInfo;
    int npgids;
    int *pgid;
    int nthreads;
    float unused_power;
    double power;
    double hwCounters[5];
    int nHwCounters;
    float cpuUT;
    int64_t io;
    float ioRate;
    int64_t diskIO;
    float diskIORate;
    int64_t deltaIO;
    int64_t deltaDiskIO;
    struct KVPair KVP;
};

#define JOBRUSAGE_MEM_KEY "JOBRUSAGE_MEM_KEY"
#define JOBRUSAGE_SWAP_KEY "JOBRUSAGE_SWAP_KEY"

struct param_entry {
    int flags; /* 1: value present, 2: default_value present */
    char *key;
    char *value;
    char *default_value;
};

typedef struct params_key_value_pair {
    int num_params;
    char *daemon_time;
    struct param_entry *param;
} PKVP;

bool_t xdr_tavAuth(XDR *xdrs, struct tavAuth *auth, TAVHeader *hdr);
int xdr_tavAuthSize(const struct tavAuth *auth);
bool_t xdr_lenData(XDR *xdrs, struct lenData *ld);
bool_t xdr_ktext(XDR *xdrs, struct ktext *kt, TAVHeader *hdr);
bool_t xdr_stat(XDR *xdrs, struct stat *st, TAVHeader *hdr);
bool_t xdr_pidInfo(XDR *xdrs, struct pidInfo *pi, TAVHeader *hdr);
int xdrsize_pidInfo(const struct pidInfo *pi);
bool_t xdr_rusage_time_low_half(XDR *xdrs, int64_t *t, TAVHeader *hdr);
bool_t xdr_rusage_time_high_half(XDR *xdrs, int64_t *t, TAVHeader *hdr);
bool_t xdr_jRusage(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr);
bool_t xdr_jRusage2(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr);
bool_t xdr_jRusage3(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr);
bool_t xdr_jRusageExtension(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr);
int xdrsize_jRusage2(const struct jRusage *ru);
int xdrsize_jRusage3(const struct jRusage *ru);
int xdrsize_jRusageExtension(const struct jRusage *ru);
/* The key-value list (self-describing form). */
bool_t xdr_KVPair(XDR *xdrs, KVPair *list, TAVHeader *hdr);
/* The record's KVP list; memory and swap figures beyond an int travel in it
 * as JOBRUSAGE_MEM_KEY / JOBRUSAGE_SWAP_KEY.  The caller's list is the same
 * after an encode, whether it succeeds or not. */
bool_t xdr_jruKVP(XDR *xdrs, struct jRusage *ru, TAVHeader *hdr);
bool_t xdr_param_entry(XDR *xdrs, struct param_entry *pe, TAVHeader *hdr);
int xdrsize_param_entry(const struct param_entry *pe);
bool_t xdr_PKVPs(XDR *xdrs, PKVP *p, TAVHeader *hdr);
int xdrsize_PKVPs(const PKVP *p);

/* A key and its value (struct keyVal, lib.string.h). */
bool_t xdr_keyVal(XDR *xdrs, struct keyVal *kv, TAVHeader *hdr);
/* The count, then each pair as a length-framed element.  A decoder stores
 * list and count only when every pair decoded; XDR_FREE frees nothing (the
 * holder frees the pairs). */
bool_t xdr_kvs(XDR *xdrs, int *count, struct keyVal **list, TAVHeader *hdr);
/* Size estimates: 8 per string plus its length + 1 rounded down to a
 * multiple of 4 (8 for an absent one); a list adds its count word (0 for
 * no list, 4 for a negative count). */
int xdrsize_keyVal(const struct keyVal *kv);
int xdrsize_keyValue(const struct keyVal *kv);
int xdrsize_kvs(const struct keyVal *kvs, int count);

/* ---- Framing ---- */

/* Options of the encoders. */
#define XDR_MSG_KEEP_LENGTH 0x1  /* keep the caller's length */
#define XDR_MSG_KEEP_VERSION 0x2 /* body codecs see the caller's version */

bool_t xdr_encodeMsgExt(XDR *xdrs, void *data, TAVHeader *hdr, struct headerExt *ext, xdrFunc_t xdrFunc,
                        int options, struct tavAuth *auth);
bool_t xdr_encodeMsg(XDR *xdrs, void *data, TAVHeader *hdr, xdrFunc_t xdrFunc, int options,
                     struct tavAuth *auth);
bool_t xdr_encodeMsg_KEP(XDR *xdrs, void *data, TAVHeader *hdr, xdrFunc_t xdrFunc, int options,
                         struct tavAuth *auth);
int writeEncodeMsg_(int s, char *buf, int len, TAVHeader *hdr, void *data, tqIoFunc_t writeFunc,
                    xdrFunc_t xdrFunc, int options);
int writeEncodeHdr_(int s, TAVHeader *hdr, tqIoFunc_t writeFunc);
int writeEncodeHdr_KEP_(int s, TAVHeader *hdr, tqIoFunc_t writeFunc);
int writeEncodeHdr_oldWay(int s, TAVHeader *hdr, tqIoFunc_t writeFunc);
/* buf must hold 72 bytes; xdrs is a decode stream over buf. */
int readDecodeHdr_(int s, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr);
int readDecodeHdrChan(int chfd, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr);
int readDecodeHdr_oldWay(int s, char *buf, tqIoFunc_t readFunc, XDR *xdrs, TAVHeader *hdr);
int xdr_PreDecodeHeader(XDR *xdrs, TAVHeader *hdr);
/* A length larger than the buffer behind xdrs is refused (-1, TQE_BAD_XDR)
 * before anything is read. */
int readDecodeMsg_(int s, char *buf, TAVHeader *hdr, tqIoFunc_t readFunc, XDR *xdrs, void *data,
                   xdrFunc_t xdrFunc, struct tavAuth *auth);
int tqSendMsg_(int s, int opCode, int len, void *data, char *buf, int bufLen, xdrFunc_t xdrFunc,
               tqIoFunc_t writeFunc, struct tavAuth *auth);
int tqRecvMsg_(int s, char *buf, int bufLen, TAVHeader *hdr, void *data, xdrFunc_t xdrFunc,
               tqIoFunc_t readFunc);

/* Request serial number of the remote execution client. */
extern int currentSN;

#endif
