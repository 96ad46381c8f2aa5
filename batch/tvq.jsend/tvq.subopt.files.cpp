/* The handlers of the job's files and terminal: input, output and error
 * files, the spooled and the new command, file transfer, interactive,
 * blocking and X11 forwarding jobs. */
#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.jsend/tvq.cmdhelp.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.jobaff.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.jsend/tvq.subopt.int.h"

namespace subopt {

// Checks the values of the file and terminal options and records them in the submit request.
// dispatch() calls one handler per option, and each returns 0 or a refusal of -1. Options that
// exclude each other are recognised by the bits the earlier one left in the request, or by the
// shared count in Ctx for -I and -K, so either order is refused. File names are stored as pointers
// to the option's value, which must outlive the request's use of them; only the names of -f are
// copied.
int hInFile(Ctx &c, const OptRow &r) {
    bool spool = r.bit == SUB2_IN_FILE_SPOOL;
    submit *q = c.req;
    if (spool && subDisableSpool) return say(c, "The SPOOL_DIR Feature is disabled");
    // The delOptions words count as well, so removing one form while setting the other is also
    // refused. This runs ahead of the gate, so a conflict is reported even when the option would
    // not be stored.
    bool other = spool ? ((q->options & SUB_IN_FILE) || (q->delOptions & SUB_IN_FILE))
                       : ((q->options2 & SUB2_IN_FILE_SPOOL) || (q->delOptions2 & SUB2_IN_FILE_SPOOL));
    if (other) return say(c, "%s options are exclusive", "is|i");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    q->inFile = c.value;
    return setBits(q, r.word, r.bit);
}

int hOutFile(Ctx &c, const OptRow &r) {
    if (!gateOpen(c, 1, r.bit)) return 0;
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    bool err = r.bit == SUB_ERR_FILE;
    // One bit for each stream, set for -oo and -eo. It is cleared before it is set, so the last
    // option wins: "-oo a -o b" ends without it.
    unsigned over = err ? 0x800000 : 0x400000;
    textField(c.req, r.field) = c.value;
    c.req->options |= (int)r.bit;
    c.req->options2 &= ~(int)over;
    if (r.extKey) c.req->options2 |= (int)over;
    (err ? c.sawErr : c.sawOut) = true;
    /* an error file that is the output file adds nothing: both streams go
     * to the output file */
    if (c.sawOut && c.sawErr && c.req->errFile && c.req->outFile &&
        strcmp(c.req->errFile, c.req->outFile) == 0) {
        // With "-o log -e log", in either order, the error file becomes an empty string and its
        // bit goes. Both options must come in the same call, because sawOut and sawErr start
        // afresh with each Ctx. A later -e with another name sets the bit again.
        c.req->errFile = (char *)"";
        c.req->options &= ~(int)SUB_ERR_FILE;
    }
    return 0;
}

/* -Zs spools the job command; in modify mode it names the new command,
 * which is spooled too. */
int hSpoolCmd(Ctx &c, const OptRow &r) {
    submit *q = c.req;
    if (subDisableSpool) return say(c, "The SPOOL_DIR Feature is disabled");
    /* -Z sets the new-command bit without the spool bit. */
    if ((q->options2 & SUB2_MODIFY_CMD) && !(q->options2 & SUB2_JOB_CMD_SPOOL))
        return say(c, "%s options are exclusive", "Zsn|Zs|Z");
    if (!gateOpen(c, r.word, r.bit)) return 0;
    // Outside modify mode the value is not looked at and only the spool bit is set. In modify mode
    // both bits are set, so a second -Zs passes the test above, while a -Z after it is refused by
    // hNewCmd().
    if (c.modify) {
        if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
        q->newCommand = c.value;
        q->options2 |= SUB2_MODIFY_CMD;
    }
    q->options2 |= SUB2_JOB_CMD_SPOOL;
    return 0;
}

/* -Z (modify mode): the job's new command, not spooled. */
int hNewCmd(Ctx &c, const OptRow &) {
    submit *q = c.req;
    // The spool bit alone shows that -Zs came first. There is no gate test in this handler.
    if ((q->options2 & SUB2_JOB_CMD_SPOOL) || (q->delOptions2 & SUB2_JOB_CMD_SPOOL))
        return say(c, "%s options are exclusive", "Zsn|Zs|Z");
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    q->newCommand = c.value;
    q->options2 |= SUB2_MODIFY_CMD;
    return 0;
}

// Reads "local op remote" and appends one transfer. "a.txt > b.txt" splits at '>' into "a.txt" and
// "b.txt" with flags 1; a missing remote name becomes the local one.
int hFileTransfer(Ctx &c, const OptRow &r) {
    submit *q = c.req;
    if (q->options & SUB_RESTART) {
        q->options |= SUB_RESTART_FORCE;
        return 0;
    }
    if (!gateOpen(c, r.word, r.bit)) return 0;
    /* A cut name would transfer some other file. */
    if (strlen(c.value) > 4095) return say(c, "%s: File name too long", c.value);
    std::string v = c.value;
    // Order matters: the first operator of this list found anywhere is used, so the two-character
    // ones precede '<' and '>', which they contain. The -1 of ">>" lets the refusal name that
    // operator.
    static const struct {
        const char *op;
        int flags;
    } ops[] = {{"<<", 10}, {"><", 3}, {"<>", 3}, {">>", -1}, {"<", 2}, {">", 1}};
    size_t at = std::string::npos;
    const char *op = "";
    int flags = 0;
    for (const auto &o : ops) {
        at = v.find(o.op);
        if (at != std::string::npos) {
            op = o.op;
            flags = o.flags;
            break;
        }
    }
    auto invalid = [&]() {
        return say(c, "Invalid file operation \"%s\" specification in -f \"%s\"", op, c.value);
    };
    if (at == std::string::npos || flags < 0) return invalid();
    std::string local = v.substr(0, at), remote = v.substr(at + strlen(op));
    // Catches a second operator: "a > b < c" splits at '<', which is tried first, and the '>' left
    // in the local part gives it away.
    if (local.find('>') != std::string::npos || remote.find_first_of("<>") != std::string::npos)
        return invalid();
    if (local.empty()) return say(c, "Invalid local file specification in -f \"%s\"", c.value);
    char before = local.back();
    // An '@' right before the operator adds 32, so "a @> b" gives 33. Without it a space is
    // required there, and "a>b" is refused.
    if (before == '@') {
        flags += 32;
        local.pop_back();
    } else if (before != ' ') {
        return invalid();
    }
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    local = trim(local);
    if (local.empty()) return say(c, "Invalid local file specification in -f \"%s\"", c.value);
    if (!remote.empty() && remote[0] != ' ') return invalid();
    remote = trim(remote);
    if (remote.empty()) remote = local;
    xFile x{strdup(local.c_str()), strdup(remote.c_str()), flags};
    if (!x.subFn || !x.execFn) {
        free(x.subFn);
        free(x.execFn);
        return batchErr(c, TVQE_NO_MEM, "Unable to allocate memory");
    }
    // The array is reused only while this request points to it. Otherwise the growth below starts
    // from null, so entries that belong to another request stay untouched.
    if (q->xf != xfArray) {
        xfArray = nullptr;
        xfRoom = 0;
    }
    // Room grows by ten: the first file makes 10 slots, the eleventh 20. The result goes into
    // grown first, because after a failed realloc() the old array is still valid and still in use
    // by the request.
    if (q->nxf >= xfRoom) {
        xFile *grown = static_cast<xFile *>(realloc(xfArray, (size_t)(xfRoom + 10) * sizeof(xFile)));
        if (!grown) {
            free(x.subFn);
            free(x.execFn);
            if (c.errMsg) return say(c, "%s: %s() failed, %s.", "parseXF", "myrealloc", tvq_sysmsg());
            return batchErr(c, TVQE_NO_MEM, "Unable to allocate memory for -f option");
        }
        memset(grown + xfRoom, 0, 10 * sizeof(xFile));
        xfArray = grown;
        xfRoom += 10;
    }
    xfArray[q->nxf++] = x;
    // Set again after each file, since realloc() may have moved the array.
    q->xf = xfArray;
    q->options |= SUB_OTHER_FILES;
    return 0;
}

int hInteractive(Ctx &c, const OptRow &r) {
    // The count is shared with hBlock(), so -I twice, -K twice or one of each ends in usage().
    if (c.interactive++) return usage(c);
    if (strcmp(r.name, "IX") == 0 && !getenv("DISPLAY"))
        return say(
            c, "You cannot submit an interactive X-window job without setting the DISPLAY environment "
               "variable. \nDefine DISPLAY in your environment before submitting interactive X-window job");
    c.req->options |= (int)r.bit;
    // For these rows extKey holds options3 bits, not an extension key.
    c.req->options3 |= r.extKey;
    return 0;
}

int hBlock(Ctx &c, const OptRow &) {
    if (c.interactive++) return usage(c);
    c.req->options2 |= SUB2_BLOCK;
    return 0;
}

int hXForward(Ctx &c, const OptRow &) {
    c.xfCount++;
    return 0;
}

} // namespace subopt
