/* Key-value checks of live-reconfiguration requests.
 *
 * A request carries its changes as one text of key=value pairs separated by
 * ';'.  LiC_parseCheckKeyValues decides whether the request needs such a
 * text, splits it into the key table of the object type, refuses keys the
 * action may not carry, checks each value against the value grammar and
 * ends with the object's own check.  Every refusal goes into the caller's
 * LIC_MSG_LEN message text, so that a user sees all problems at once. */
#ifndef TVQ_LCKV_H
#define TVQ_LCKV_H

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* 0 or more (the object check's result) when the request passes; -1 with
 * tvqerrno TVQE_LIC_REJECTED when it is refused, and -1 without touching
 * tvqerrno for a null req or msg.  The key table made from the text is stored
 * in *keys (the caller frees it, also after a refusal).  An enforced delete
 * is rewritten as a plain delete in req. */
int LiC_parseCheckKeyValues(LiveConfReq *req, keymap **keys, int flag, char *msg);
/* Fills the key table from the text (a null text leaves it empty).  tvqerrno
 * is 0 afterwards, or TVQE_BAD_ARG after the first fault, whose message is in
 * msg; the reading stops there. */
void LiC_readKeyValueString(keymap *keys, char *key_value, char *msg);
/* 1 when a row whose key equals key, in any case, has a value; else 0. */
int LiC_isDefinedKey(keymap *keys, const char *key);
/* Frees the value of that row and clears it. */
void LiC_resetAKey(keymap *keys, int row);

#endif
