#include "base/lib/lib.gaxxdr.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "base/base.h"
#include "base/lib/lib.admin.h"
#include "base/lib/lib.error.h"

namespace {

/* string(n): at most n - 1 characters into a buffer of n bytes. */
bool_t fixedString(XDR *xdrs, char *buf, u_int n) {
    if (xdrs->x_op == XDR_FREE) return TRUE;
    if (xdrs->x_op == XDR_DECODE)
        buf[0] = '\0';
    else if (strlen(buf) >= n)
        return FALSE;
    return tq_xdrString(xdrs, &buf, n - 1);
}

bool_t ints(XDR *xdrs, std::initializer_list<int *> fields) {
    if (xdrs == nullptr) return FALSE;
    for (int *f : fields)
        if (!tq_xdrInt(xdrs, f)) return FALSE;
    return TRUE;
}

bool_t intElement(XDR *xdrs, void *v, TAVHeader *) {
    return tq_xdrInt(xdrs, (int *)v);
}

void freeStrings(char **v) {
    if (v == nullptr) return;
    for (char **p = v; *p != nullptr; p++)
        free(*p);
    free(v);
}

/* A null-terminated array of heap strings: the count, then each string.
 * rewrite, when given, may replace an entry on the way out. */
bool_t stringArray(XDR *xdrs, char ***arr, char *(*rewrite)(char *)) {
    if (xdrs->x_op == XDR_FREE) {
        freeStrings(*arr);
        *arr = nullptr;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        int n = 0;
        if (*arr != nullptr)
            while ((*arr)[n] != nullptr)
                n++;
        if (!tq_xdrInt(xdrs, &n)) return FALSE;
        for (int i = 0; i < n; i++) {
            char *s = rewrite != nullptr ? rewrite((*arr)[i]) : (*arr)[i];
            if (!xdr_var_string(xdrs, &s)) return FALSE;
        }
        return TRUE;
    }
    *arr = nullptr;
    int n;
    if (!tq_xdrInt(xdrs, &n)) return FALSE;
    /* Each string takes at least its length word. */
    char **v = (char **)tq_xdrAlloc(xdrs, n, 4, TQ_XDR_MAX_COUNT, sizeof(char *), sizeof(char *));
    if (v == nullptr) return FALSE;
    for (int i = 0; i < n; i++) {
        if (!xdr_var_string(xdrs, &v[i])) {
            freeStrings(v);
            return FALSE;
        }
    }
    *arr = v;
    return TRUE;
}

/* Element lists: the count, then each entry as a length-framed element.
 * The decoder allocates the entries; on failure free() runs on each entry
 * decoded so far. */
template <typename T>
bool_t elementList(XDR *xdrs, int *count, T **list, TAVHeader *hdr, bool_t (*codec)(XDR *, T *, TAVHeader *),
                   void (*freeOne)(T *, TAVHeader *)) {
    if (xdrs->x_op == XDR_FREE) {
        if (*list != nullptr && freeOne != nullptr)
            for (int i = 0; i < *count; i++)
                freeOne(&(*list)[i], hdr);
        FREEUP(*list);
        return TRUE;
    }
    if (!tq_xdrInt(xdrs, count)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        *list = nullptr;
        if (*count < 1) return TRUE;
        /* An element holds its own length word at least. */
        *list = (T *)tq_xdrAlloc(xdrs, *count, 8, TQ_XDR_MAX_COUNT, sizeof(T), 0);
        if (*list == nullptr) {
            *count = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < *count; i++) {
        if (!xdr_arrayElement(xdrs, &(*list)[i], hdr, (xdrFunc_t)codec, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) {
                if (freeOne != nullptr)
                    for (int j = 0; j < i; j++)
                        freeOne(&(*list)[j], hdr);
                FREEUP(*list);
                *count = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

/* ---- Terminal tables: wire position -> local value ---- */

const tcflag_t in_table[] = {IGNBRK, BRKINT, IGNPAR, PARMRK, INPCK, ISTRIP, INLCR,
                             IGNCR,  ICRNL,  IUCLC,  IXON,   IXANY, IXOFF};
const tcflag_t out_table[] = {OPOST, OLCUC, ONLCR, OCRNL, ONOCR, ONLRET, OFILL,  OFDEL, NLDLY, NL0,
                              NL1,   CRDLY, CR0,   CR1,   CR2,   CR3,    TABDLY, TAB0,  TAB1,  TAB2,
                              TAB3,  BSDLY, BS0,   BS1,   VTDLY, VT0,    VT1,    FFDLY, FF0,   FF1};
const tcflag_t ctrl_table[] = {CLOCAL, CREAD,  CSIZE, CS5,    CS6,    CS7,
                               CS8,    CSTOPB, HUPCL, PARENB, PARODD, 16384};
const tcflag_t loc_table[] = {ISIG, ICANON, XCASE, ECHO, ECHOE, ECHOK, ECHONL, NOFLSH, TOSTOP, IEXTEN};
const speed_t baud_table[] = {B0,   B50,   B75,   B110,  B134,  B150,  B200,   B300,
                              B600, B1200, B1800, B2400, B4800, B9600, B19200, B38400};
const int chr_table[] = {VINTR, VQUIT, VERASE, VKILL, VEOF, VEOL,     VEOL2,    VSWTC,   VSTART,
                         VSTOP, VMIN,  VTIME,  VSUSP, VEOL, VREPRINT, VDISCARD, VWERASE, VLNEXT};
constexpr int kChars = sizeof chr_table / sizeof chr_table[0];

template <size_t N> int flagsToWire(tcflag_t local, const tcflag_t (&table)[N]) {
    int mask = 0;
    for (size_t i = 0; i < N; i++)
        if (table[i] != 0 && (local & table[i]) == table[i]) mask |= 1 << i;
    return mask;
}

template <size_t N> tcflag_t wireToFlags(int mask, const tcflag_t (&table)[N]) {
    tcflag_t local = 0;
    for (size_t i = 0; i < N; i++)
        if (mask & (1 << i)) local |= table[i];
    return local;
}

void freeRusage(gaxMonitorTasksRusage *r, TAVHeader *hdr) {
    if (r->ru == nullptr) return;
    xdr_tavfree((xdrFunc_t)xdr_jRusage2, r->ru, hdr);
    xdr_tavfree((xdrFunc_t)xdr_jruKVP, r->ru, hdr);
    FREEUP(r->ru);
}

} // namespace

/* ---- Portable forms ---- */

int encodeOpenFlags_(int flags) {
    int w = 0;
    if (flags & O_WRONLY) w |= 1;
    if (flags & O_RDWR) w |= 2;
    if (flags & O_NONBLOCK) w |= 4 | 8 | 2048;
    if (flags & O_APPEND) w |= 16;
    if (flags & O_CREAT) w |= 32;
    if (flags & O_TRUNC) w |= 64;
    if (flags & O_EXCL) w |= 128;
    if (flags & O_NOCTTY) w |= 256;
    return w;
}

int decodeOpenFlags_(int w) {
    int f = 0;
    if (w & 1) f |= O_WRONLY;
    if (w & 2) f |= O_RDWR;
    if (w & (4 | 8 | 2048)) f |= O_NONBLOCK;
    if (w & 16) f |= O_APPEND;
    if (w & 32) f |= O_CREAT;
    if (w & 64) f |= O_TRUNC;
    if (w & 128) f |= O_EXCL;
    if (w & 256) f |= O_NOCTTY;
    return f;
}

int encodeWhence_(int whence) {
    return whence == SEEK_CUR ? 2 : whence == SEEK_END ? 4 : 0;
}

int decodeWhence_(int w) {
    return (w & 2) ? SEEK_CUR : (w & 4) ? SEEK_END : SEEK_SET;
}

bool_t encodeTermios_(XDR *xdrs, struct termios *t) {
    if (xdrs == nullptr || t == nullptr) return FALSE;
    int w[5] = {flagsToWire(t->c_iflag, in_table), flagsToWire(t->c_oflag, out_table),
                flagsToWire(t->c_cflag, ctrl_table), flagsToWire(t->c_lflag, loc_table), 0};
    speed_t sp = cfgetospeed(t);
    for (int i = 0; i < 16; i++)
        if (baud_table[i] == sp) w[4] = i;
    for (int &v : w)
        if (!tq_xdrInt(xdrs, &v)) return FALSE;
    for (int i = 0; i < kChars; i++) {
        char c = (char)t->c_cc[chr_table[i]];
        if (!tq_xdrChar(xdrs, &c)) return FALSE;
    }
    return TRUE;
}

bool_t decodeTermios_(XDR *xdrs, struct termios *t) {
    if (xdrs == nullptr || t == nullptr) return FALSE;
    int w[5];
    for (int &v : w)
        if (!tq_xdrInt(xdrs, &v)) return FALSE;
    if (w[4] < 0 || w[4] > 15) return FALSE;
    t->c_iflag = wireToFlags(w[0], in_table);
    t->c_oflag = wireToFlags(w[1], out_table);
    t->c_cflag = wireToFlags(w[2], ctrl_table);
    t->c_lflag = wireToFlags(w[3], loc_table);
    cfsetospeed(t, baud_table[w[4]]);
    memset(t->c_cc, 0, sizeof t->c_cc);
    for (int i = 0; i < kChars; i++) {
        char c;
        if (!tq_xdrChar(xdrs, &c)) return FALSE;
        t->c_cc[chr_table[i]] = (cc_t)c;
    }
    return TRUE;
}

/* ---- Records ---- */

bool_t xdr_gaxCmdBill(XDR *xdrs, gaxCmdBill *cmd, TAVHeader *hdr) {
    if (xdrs == nullptr || cmd == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return stringArray(xdrs, &cmd->argv, nullptr);
    if (!xdr_portno(xdrs, &cmd->retport) ||
        !ints(xdrs, {&cmd->rpid, &cmd->umask, &cmd->priority, &cmd->options}) ||
        !fixedString(xdrs, cmd->cwd, GAX_CWD_LEN))
        return FALSE;
    if (!stringArray(xdrs, &cmd->argv, nullptr)) return FALSE;
    int n = TQ_NLIMITS;
    bool ok = tq_xdrInt(xdrs, &n);
    if (ok && xdrs->x_op == XDR_DECODE) {
        if (n > TQ_NLIMITS) n = TQ_NLIMITS;
        ok = n >= 0;
    }
    for (int i = 0; ok && i < n; i++)
        ok = xdr_arrayElement(xdrs, &cmd->limits[i], hdr, (xdrFunc_t)xdr_tavLimit, nullptr);
    if (!ok && xdrs->x_op == XDR_DECODE) {
        freeStrings(cmd->argv);
        cmd->argv = nullptr;
    }
    return ok;
}

bool_t xdr_gaxSetenv(XDR *xdrs, char ***env, TAVHeader *) {
    if (xdrs == nullptr || env == nullptr) return FALSE;
    return stringArray(xdrs, env, chDisplay_);
}

bool_t xdr_gaxRKill(XDR *xdrs, gaxRKill *r, TAVHeader *) {
    return r != nullptr && ints(xdrs, {&r->rid, &r->whatid, &r->signal});
}

bool_t xdr_gaxGetpid(XDR *xdrs, gaxGetpid *r, TAVHeader *) {
    return r != nullptr && ints(xdrs, {&r->rtid, &r->pid});
}

bool_t xdr_gaxGetRusage(XDR *xdrs, gaxGetRusage *r, TAVHeader *) {
    return r != nullptr && ints(xdrs, {&r->rid, &r->whatid, &r->options});
}

bool_t xdr_gaxControl(XDR *xdrs, gaxControl *r, TAVHeader *) {
    return r != nullptr && ints(xdrs, {&r->opCode, &r->value});
}

bool_t xdr_gaxTaskInfo(XDR *xdrs, gaxTaskInfo *r, TAVHeader *) {
    return r != nullptr && ints(xdrs, {&r->value1, &r->value2, &r->value3});
}

bool_t xdr_gaxSignal(XDR *xdrs, gaxSignal *r, TAVHeader *) {
    return r != nullptr && ints(xdrs, {&r->rid, &r->signal});
}

int xdrsize_GaxSignal(const gaxSignal *r) {
    return r == nullptr ? 0 : 8;
}

bool_t xdr_rrdwrReq(XDR *xdrs, rrdwrReq *r, TAVHeader *) {
    return r != nullptr && ints(xdrs, {&r->fd, &r->len});
}

bool_t xdr_gaxChdir(XDR *xdrs, gaxChdir *r, TAVHeader *) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    return fixedString(xdrs, r->dir, GAX_CHDIR_LEN);
}

bool_t xdr_gaxStty(XDR *xdrs, gaxStty *r, TAVHeader *) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) return TRUE;
    bool_t ok = xdrs->x_op == XDR_ENCODE ? encodeTermios_(xdrs, &r->attr) : decodeTermios_(xdrs, &r->attr);
    return ok && tq_xdrUShort(xdrs, &r->ws.ws_row) && tq_xdrUShort(xdrs, &r->ws.ws_col) &&
           tq_xdrUShort(xdrs, &r->ws.ws_xpixel) && tq_xdrUShort(xdrs, &r->ws.ws_ypixel);
}

bool_t xdr_ropenReq(XDR *xdrs, ropenReq *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        if (r->longPath != nullptr && r->path == r->longPath) r->path = nullptr;
        FREEUP(r->longPath);
        return TRUE;
    }
    id_VarStringSet set;
    set.setC = 0;
    int wire = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        if (r->path == nullptr) return FALSE;
        size_t len = strlen(r->path);
        char *p = r->path;
        char empty[1] = "";
        if (len >= GAX_RPATH_LEN) {
            /* Only peers of version 17 on read the side record; older ones
             * get the empty name. */
            p = empty;
            if (add_VarStringSet(&set, GAX_RPATH_ID, r->path) != 1) return FALSE;
        }
        wire = encodeOpenFlags_(r->flags);
        bool_t ok = tq_xdrString(xdrs, &p, (u_int)strlen(p) + 1) && tq_xdrInt(xdrs, &wire) &&
                    tq_xdrInt(xdrs, &r->mode) &&
                    (hdr == nullptr || hdr->version < 17 || xdr_id_VarStringSet(xdrs, &set));
        freeId_VarStringSet(&set);
        return ok;
    }
    r->longPath = nullptr;
    if (r->path == nullptr || !fixedString(xdrs, r->path, GAX_RPATH_LEN) || !tq_xdrInt(xdrs, &wire) ||
        !tq_xdrInt(xdrs, &r->mode))
        return FALSE;
    r->flags = decodeOpenFlags_(wire);
    if (hdr == nullptr || hdr->version >= 17) {
        if (!xdr_id_VarStringSet(xdrs, &set)) return FALSE;
        if (set.setC > 0 && set.idVarStringV[0].id == GAX_RPATH_ID &&
            set.idVarStringV[0].varString != nullptr) {
            r->longPath = set.idVarStringV[0].varString;
            set.idVarStringV[0].varString = nullptr;
            r->path = r->longPath;
        }
        freeId_VarStringSet(&set);
    }
    return TRUE;
}

bool_t xdr_rlseekReq(XDR *xdrs, rlseekReq *r, TAVHeader *) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    int w = xdrs->x_op == XDR_ENCODE ? encodeWhence_(r->whence) : 0;
    if (!ints(xdrs, {&r->fd, &w, &r->offset})) return FALSE;
    if (xdrs->x_op == XDR_DECODE) r->whence = decodeWhence_(w);
    return TRUE;
}

bool_t xdr_noxdr(XDR *xdrs, int count) {
    if (xdrs == nullptr) return FALSE;
    xdr_setpos(xdrs, (u_int)(getTavHeaderLen() + count));
    return TRUE;
}

bool_t xdr_gaxJobAttachInfo(XDR *xdrs, gaxJobAttachInfo *r, TAVHeader *) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        FREEUP(r->string1);
        FREEUP(r->string2);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) r->string1 = r->string2 = nullptr;
    if (!ints(xdrs, {&r->value1, &r->value4, &r->value3, &r->value5, &r->value6, &r->value1, &r->value2}) ||
        !xdr_time_t(xdrs, &r->when) || !xdr_var_string(xdrs, &r->string1))
        return FALSE;
    if (!xdr_var_string(xdrs, &r->string2)) {
        if (xdrs->x_op == XDR_DECODE) FREEUP(r->string1);
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_gaxMonitorTasks(XDR *xdrs, gaxMonitorTasks *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    auto release = [r] {
        FREEUP(r->listA);
        FREEUP(r->listB);
    };
    if (xdrs->x_op == XDR_FREE) {
        release();
        return TRUE;
    }
    if (!fixedString(xdrs, r->host, GAX_MONHOST_LEN) || !tq_xdrInt(xdrs, &r->flag) ||
        !fixedString(xdrs, r->name, GAX_MONNAME_LEN) || !tq_xdrInt(xdrs, &r->count))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        r->listA = r->listB = nullptr;
        if (r->count >= 1) {
            /* Two elements of 8 bytes each per entry. */
            r->listA = (int *)tq_xdrAlloc(xdrs, r->count, 16, TQ_XDR_MAX_COUNT, sizeof(int), 0);
            if (r->listA != nullptr) r->listB = (int *)calloc((size_t)r->count, sizeof(int));
            if (r->listB == nullptr) {
                release();
                r->count = 0;
                return FALSE;
            }
        }
    }
    for (int i = 0; i < r->count; i++) {
        if (!xdr_arrayElement(xdrs, &r->listA[i], hdr, intElement, nullptr) ||
            !xdr_arrayElement(xdrs, &r->listB[i], hdr, intElement, nullptr)) {
            if (xdrs->x_op == XDR_DECODE) release();
            return FALSE;
        }
    }
    if (!xdr_time_t(xdrs, &r->when) || !ints(xdrs, {&r->value1, &r->value2, &r->value3})) {
        if (xdrs->x_op == XDR_DECODE) release();
        return FALSE;
    }
    return TRUE;
}

int xdrsize_GaxMonitorTasks(const gaxMonitorTasks *r) {
    if (r == nullptr) return 0;
    return 1644 + 4 * r->count + (r->count >= 1 ? 8 * r->count : 0);
}

bool_t xdr_gaxMonitorTasksReply(XDR *xdrs, gaxMonitorTasksReply *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    return elementList<gaxTaskInfo>(xdrs, &r->count, &r->tasks, hdr, xdr_gaxTaskInfo, nullptr);
}

bool_t xdr_gaxMonitorTasksRusage(XDR *xdrs, gaxMonitorTasksRusage *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeRusage(r, hdr);
        return TRUE;
    }
    if (!ints(xdrs, {&r->value1, &r->value2})) return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        r->ru = (struct jRusage *)calloc(1, sizeof(struct jRusage));
        if (r->ru == nullptr) {
            tqerrno = TQE_MALLOC;
            return FALSE;
        }
    } else if (r->ru == nullptr) {
        return FALSE;
    }
    bool_t ok = xdr_arrayElement(xdrs, r->ru, hdr, (xdrFunc_t)xdr_jRusage2, nullptr) &&
                (hdr == nullptr || hdr->version < 34 || xdr_jruKVP(xdrs, r->ru, hdr));
    if (!ok && xdrs->x_op == XDR_DECODE) freeRusage(r, hdr);
    return ok;
}

bool_t xdr_gaxReportTasksInfo(XDR *xdrs, gaxReportTasksInfo *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    return elementList<gaxMonitorTasksRusage>(xdrs, &r->count, &r->tasks, hdr, xdr_gaxMonitorTasksRusage,
                                              freeRusage);
}

bool_t xdr_gaxKillTasks(XDR *xdrs, gaxKillTasks *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    return elementList<gaxSignal>(xdrs, &r->count, &r->sigs, hdr, xdr_gaxSignal, nullptr);
}

int xdrsize_GaxKillTasks(const gaxKillTasks *r) {
    if (r == nullptr) return 0;
    return r->count < 1 ? 4 : 4 + 12 * r->count;
}

bool_t xdr_rcreatedir(XDR *xdrs, char **path, TAVHeader *) {
    if (xdrs == nullptr || path == nullptr) return FALSE;
    return xdr_var_string(xdrs, path);
}

bool_t xdr_gaxConnect(XDR *xdrs, gaxConnect *r, TAVHeader *hdr) {
    if (xdrs == nullptr || r == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeAFSTokens_(&r->tokens);
        xdr_lenData(xdrs, &r->eData);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (!xdr_afsTokens(xdrs, &r->tokens, hdr)) return FALSE;
    bool ok = true;
    if (!decode || hdr == nullptr || hdr->version > 2) {
        ok = xdr_lenData(xdrs, &r->eData);
    } else {
        r->eData.len = 0;
        r->eData.data = nullptr;
    }
    if (ok) {
        if (!decode || hdr == nullptr || hdr->version >= 19)
            ok = tq_xdrInt(xdrs, &r->options);
        else
            r->options = 0;
    }
    if (!ok && decode) {
        freeAFSTokens_(&r->tokens);
        FREEUP(r->eData.data);
        r->eData.len = 0;
    }
    return ok;
}
