/* Stand-in for the per-object checks of live-reconfiguration requests
 * (number ranges, shares, members, pool distributions), which are not
 * built yet.  Until they are, each of these refuses every request with a
 * message saying so: a request must never pass checks that did not run.
 * The unit that builds the real checks replaces this file. */
#ifndef TVQ_STANDIN_OBJCHECKS_H
#define TVQ_STANDIN_OBJCHECKS_H

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* (request, key table, message text, flag) -> 0 or more to pass, -1 to
 * refuse; the stand-ins always give -1. */
int LiC_parseCheckKeyValues4User(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4UserGrp(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4Host(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4HostGrp(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4Queue(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4Limit(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4GuarPool(LiveConfReq *req, keymap *keys, char *msg, int flag);
int LiC_parseCheckKeyValues4ServiceClass(LiveConfReq *req, keymap *keys, char *msg, int flag);

#endif
