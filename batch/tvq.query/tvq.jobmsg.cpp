/* Job external messages and the guaranteed resource pool query. */
#include "batch/tvq.query/tvq.jobmsg.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.asuser.h"
#include "base/lib/lib.channel.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.jobside.h"

namespace {

/* Longest user name a posted message carries. */
const int kMaxUser = 60;

/* An encoded request behind a fresh header and the given authentication. */
bool encodeRequest(int opCode, xdrFunc_t encode, void *body, size_t bodyRoom, struct tavAuth *auth,
                   std::vector<char> &buf, int *len, TAVHeader *hdr, int noBufferError) {
    // The header is reset before the request code goes in; the other order would lose the code.
    initTAVHeader_(hdr);
    hdr->opCode = (int16_t)opCode;
    // The buffer has to hold the header, the authentication and the body. The caller estimates
    // bodyRoom, and an estimate that is too small shows up as TVQE_XDR from the encoding.
    size_t size = (size_t)getTavHeaderLen() + (size_t)xdr_tavAuthSize(auth) + bodyRoom;
    try {
        buf.resize(size);
    } catch (...) {
        // TVQE_TQ_CALL tells the reader to look in tqerrno for the cause, so that is set along
        // with it.
        if (noBufferError == TVQE_TQ_CALL) tqerrno = TQE_MALLOC;
        tvqerrno = noBufferError;
        return false;
    }
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool ok = xdr_encodeMsg(&x, body, hdr, encode, 0, auth);
    *len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!ok) tvqerrno = TVQE_XDR;
    return ok;
}

// Owns a channel until the end of the scope, so that each early return closes the connection. -1
// means none; channel 0 is a valid one.
struct Conn {
    int ch = -1;
    ~Conn() {
        if (ch >= 0) closeSession(ch);
    }
    // Hands the channel to the caller: with ch back at -1 the destructor leaves it open.
    int release() {
        int c = ch;
        ch = -1;
        return c;
    }
};

/* The master's reply body, released when the call is done with it. */
struct ReplyBody {
    char *p = nullptr;
    ~ReplyBody() { FREEUP(p); }
};

// A job is named either by an ID of at least 1 or by a name that is not empty.
bool hasJob(const struct jobExternalMsgReq *req) {
    return req->jobId >= 1 || (req->jobName != nullptr && req->jobName[0] != '\0');
}

/* The attached file, opened as the real user without waiting on a FIFO;
 * -1 with tqerrno 69 (or tvqerrno TVQE_NOT_REGULAR_FILE for what is not a
 * regular file). */
int openDataFile(const char *path, off_t *size) {
    int fd;
    {
        // The inner block limits the switch of user to the open itself; everything after it runs
        // as before.
        tqRealUserScope asUser;
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    struct stat st;
    if (fd < 0 || fstat(fd, &st) < 0) {
        if (fd >= 0) close(fd);
        tqerrno = TQE_FILE_SYS;
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    // The type is checked on the open descriptor, so it is the type of the very file that will be
    // read.
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        tvqerrno = TVQE_NOT_REGULAR_FILE;
        return -1;
    }
    // Non-blocking mode was needed just for the open; the data is read in the ordinary way.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *size = st.st_size;
    return fd;
}

/* Reads exactly len bytes of the file (a shorter read fails). */
bool readChunk(int fd, char *buf, size_t len) {
    size_t got = 0;
    while (got < len) {
        ssize_t n = read(fd, buf + got, len - got);
        // A signal that interrupts the read is no error; the same range is asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += (size_t)n;
    }
    return true;
}

} // namespace

// Changes the caller's request: null texts become empty ones, and the read option, the time and a
// data size of 0 are written into it.
int tvq_readjobmsg(struct jobExternalMsgReq *req, struct jobExternalMsgReply *reply) {
    if (req == nullptr || reply == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    if (!hasJob(req)) {
        tvqerrno = TVQE_BAD_JOBID;
        return -1;
    }
    if (req->msgIdx < 0) {
        tvqerrno = TVQE_NO_MESSAGE;
        return -1;
    }
    // Static because req still points to it after the return.
    static char empty[] = "";
    if (req->userName == nullptr) req->userName = empty;
    if (req->desc == nullptr) req->desc = empty;
    if (req->jobName == nullptr) req->jobName = empty;
    req->options |= EXT_MSG_READ;
    req->postTime = getBatchNow();
    req->dataSize = 0;

    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, nullptr, nullptr, nullptr) < 0) return -1;
    struct tavAuthCredentialHolder holder {
        &auth
    };
    bool withData = (req->options & EXT_MSG_READ_DATA) != 0;
    std::vector<char> buf;
    int len = 0;
    TAVHeader hdr;
    if (!encodeRequest(withData ? TVQ_OP_READ_JOB_MSG_DATA : TVQ_OP_READ_JOB_MSG,
                       (xdrFunc_t)xdr_jobExternalMsgReq, req, (size_t)xdrsize_jobExternalMsgReq(req) + 64,
                       &auth, buf, &len, &hdr, TVQE_NO_MEM))
        return -1;
    ReplyBody body;
    char *&data = body.p;
    Conn conn;
    // The channel is stored in conn, so every return below closes it unless release is called.
    int rc = callmaster(nullptr, buf.data(), len, &data, &hdr, &conn.ch, nullptr, nullptr);
    if (rc < 0) return -1;
    tvqerrno = (int16_t)hdr.opCode;
    if (tvqerrno != 0) return -1;
    if (data != nullptr && rc > 0) {
        // XDR decoding of a text allocates when the pointer is null and writes into the given
        // memory otherwise; old pointers in the caller's record must not be taken for buffers.
        reply->msg.desc = nullptr;
        reply->msg.userName = nullptr;
        XDR x;
        tq_xdrMemCreate(&x, data, (u_int)rc, XDR_DECODE);
        bool ok = xdr_jobExternalMsgReply(&x, reply, &hdr);
        xdr_destroy(&x);
        if (!ok) {
            tvqerrno = TVQE_XDR;
            return -1;
        }
    }
    // The attached data is still to come on this connection, so it passes to the caller open. In
    // the other cases conn closes it.
    if (withData && reply->msg.dataStatus == EXT_MSG_DATA_STREAMED) return conn.release();
    return 0;
}

int tvq_postjobmsg(struct jobExternalMsgReq *req, const char *dataFile) {
    if (req == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, nullptr, nullptr, nullptr) < 0) return -1;
    struct tavAuthCredentialHolder holder {
        &auth
    };
    // Both bits are needed: 0x840 relaxes the checks, 0x40 or 0x800 alone does not.
    bool relaxed = (req->options & EXT_MSG_RELAX) && (req->options & EXT_MSG_RELAX2);
    // The length limit holds for relaxed requests too: 1048575 characters pass, 1048576 do not.
    if (req->desc != nullptr && strlen(req->desc) > EXT_MSG_MAX_DESC) {
        tvqerrno = TVQE_DATA_TRANSFER;
        return -1;
    }
    if (!hasJob(req) && !relaxed) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    if (req->msgIdx < 0) {
        tvqerrno = TVQE_NO_MESSAGE;
        return -1;
    }
    // A description of more than one line is accepted from relaxed requests only.
    if (req->desc != nullptr && strchr(req->desc, '\n') != nullptr && !relaxed) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    req->options |= EXT_MSG_POST;

    // Static since req->userName points here after the return; the next post overwrites the name.
    static char user[kMaxUser + 1];
    const char *imp = tvqParams[TVQP_TVQ_KRB_IMPERSONATE].paramValue;
    if (imp != nullptr && strcasecmp(imp, "y") == 0) {
        if (krb5GetUserFromTicket(user, sizeof user) < 0) return -1;
    } else if (getTAVUser_(user, sizeof user) < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    user[kMaxUser] = '\0';
    req->userName = user;
    req->userId = (int)getuid();

    int fd = -1;
    // Holds the address of fd rather than its value, because the file is opened further down;
    // whatever fd contains at the return is closed.
    struct FileHolder {
        int *fd;
        ~FileHolder() {
            if (*fd >= 0) close(*fd);
        }
    } fileHolder{&fd};
    off_t size = 0;
    if (dataFile != nullptr) {
        fd = openDataFile(dataFile, &size);
        if (fd < 0) return -1;
        req->options |= EXT_MSG_ATTACH;
    }
    // This size announces how many bytes will follow the request, so the loop at the end must send
    // exactly that many. It is 0 without a file.
    req->dataSize = (int64_t)size;
    static char noDesc[] = "no description";
    static char empty[] = "";
    if (req->desc == nullptr) req->desc = noDesc;
    if (req->jobName == nullptr) req->jobName = empty;
    req->postTime = getBatchNow();

    std::vector<char> buf;
    int len = 0;
    TAVHeader hdr;
    if (!encodeRequest(TVQ_OP_POST_JOB_MSG, (xdrFunc_t)xdr_jobExternalMsgReq, req,
                       (size_t)xdrsize_jobExternalMsgReq(req) + 64, &auth, buf, &len, &hdr, TVQE_NO_MEM))
        return -1;
    char *data = nullptr;
    Conn conn;
    int rc = callmaster(nullptr, buf.data(), len, &data, &hdr, &conn.ch, nullptr, nullptr);
    // A post needs the answer code in the header, not the body.
    FREEUP(data);
    if (rc < 0) {
        tvqerrno = TVQE_XDR;
        return -1;
    }
    if ((int16_t)hdr.opCode != 0) {
        tvqerrno = (int16_t)hdr.opCode;
        return -1;
    }
    tvqerrno = 0;
    // With no file, or an empty one, nothing follows the request.
    if (size == 0) return 0;
    int sock = chanSock_(conn.ch);
    std::vector<char> chunk(EXT_MSG_CHUNK);
    // A file of 20000 bytes goes out as 8192, 8192 and 3616. The master gets no data until it has
    // accepted the request with code 0.
    for (off_t left = size; left > 0;) {
        size_t n = left < EXT_MSG_CHUNK ? (size_t)left : EXT_MSG_CHUNK;
        if (!readChunk(fd, chunk.data(), n)) {
            tqerrno = TQE_FILE_SYS;
            tvqerrno = TVQE_TQ_CALL;
            return -1;
        }
        if (b_write_fix(sock, chunk.data(), (unsigned)n) != (int)n) {
            tvqerrno = TVQE_SYS_CALL;
            return -1;
        }
        left -= (off_t)n;
    }
    return 0;
}

int tvq_guaranteedResourcePoolInfo(struct guaranteedResourcePoolInfoReq *req,
                                   struct guaranteedResourcePoolEnt **pools, int *count) {
    if (req == nullptr || pools == nullptr || count == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        if (logclass & (LC_TRACE | LC_EXEC))
            tq_syslog(LOG_DEBUG, "%s: Bad argument for guaranteedResourcePoolInfo call. ",
                      "tvq_guaranteedResourcePoolInfo");
        return -1;
    }
    *pools = nullptr;
    *count = 0;
    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    // The outputs were cleared before this point, so a failure from here on leaves the caller with
    // no pools and a count of 0.
    if (authQueryCommand_(&auth) < 0) return -1;
    struct tavAuthCredentialHolder holder {
        &auth
    };
    // An estimate of the encoded body: the fixed part, the last text, and for each name its text
    // with 8 bytes to spare.
    size_t room = 64 + (size_t)getXdrStrlen(req->last);
    for (int i = 0; req->names && i < req->numNames; i++)
        room += (size_t)getXdrStrlen(req->names[i]) + 8;
    std::vector<char> buf;
    int len = 0;
    TAVHeader hdr;
    if (!encodeRequest(TVQ_OP_GUAR_POOL_INFO, (xdrFunc_t)xdr_guaranteedResourcePoolInfoReq, req, room, &auth,
                       buf, &len, &hdr, TVQE_TQ_CALL))
        return -1;
    ReplyBody body;
    char *&data = body.p;
    int rc = callmaster(nullptr, buf.data(), len, &data, &hdr, nullptr, nullptr, nullptr);
    if (rc < 0) return -1;
    tvqerrno = (int16_t)hdr.opCode;
    if (tvqerrno == 0 && data != nullptr && rc > 0) {
        // Starts out empty so that a decode that fails early leaves nothing undefined for the
        // release below.
        struct guaranteedResourcePoolInfoReply reply = {0, nullptr};
        XDR x;
        tq_xdrMemCreate(&x, data, (u_int)rc, XDR_DECODE);
        bool ok = xdr_guaranteedResourcePoolInfoReply(&x, &reply, &hdr);
        xdr_destroy(&x);
        if (!ok) {
            tvq_freeGuaranteedResourcePoolEntArray(reply.pools, reply.numPools);
            tvqerrno = TVQE_XDR;
            return -1;
        }
        *count = reply.numPools > 0 ? reply.numPools : 0;
        *pools = *count > 0 ? reply.pools : nullptr;
        // A count of 0 is reported with a null array, so the caller would have nothing to free; an
        // array that came with it is freed here.
        if (*count == 0) free(reply.pools);
    }
    return tvqerrno == 0 ? 0 : -1;
}

// Frees the administrator text alone; the record stays with the caller.
void tvq_free_extrainfo_gpoolent(extrainfo_gpoolent *extra) {
    if (extra == nullptr) return;
    FREEUP(extra->admins);
}
