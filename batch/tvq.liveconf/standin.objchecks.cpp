/*
 * A macro generates the check functions, and each hands its own name and the request to notBuilt,
 * which writes the refusal into msg and returns -1, so the key table is left untouched.
 */
#include "batch/tvq.liveconf/standin.objchecks.h"

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

// A null request is reported with object type -1.
static int notBuilt(const char *fname, const LiveConfReq *req, char *msg) {
    LiC_msglog(LOG_ERR, fname, msg, "Checks of the object <%s> are not available; request refused",
               LiC_dumpObjectType(req ? LiC_reqObject(req) : -1));
    return -1;
}

// #fn passes the function's name as text, so the message is logged under the check that refused.
#define STANDIN_CHECK(fn)                                                                                    \
    int fn(LiveConfReq *req, keymap *, char *msg, int) {                                                     \
        return notBuilt(#fn, req, msg);                                                                      \
    }

STANDIN_CHECK(LiC_parseCheckKeyValues4User)
STANDIN_CHECK(LiC_parseCheckKeyValues4UserGrp)
STANDIN_CHECK(LiC_parseCheckKeyValues4Host)
STANDIN_CHECK(LiC_parseCheckKeyValues4HostGrp)
STANDIN_CHECK(LiC_parseCheckKeyValues4Queue)
STANDIN_CHECK(LiC_parseCheckKeyValues4Limit)
STANDIN_CHECK(LiC_parseCheckKeyValues4GuarPool)
STANDIN_CHECK(LiC_parseCheckKeyValues4ServiceClass)
