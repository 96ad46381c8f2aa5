/* Stand-in for the editing operations of the live-reconfiguration engine
 * (updating keys, adding and removing members, creating objects).  Until
 * they are built every such request is refused: the engine reports the
 * request as failed instead of claiming a change it did not make. */
#ifndef TVQ_STANDIN_LCEDIT_H
#define TVQ_STANDIN_LCEDIT_H

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* Set while a set request runs, and by LiC_update when it found no object
 * to update, so that the caller creates it instead. */
extern int LiC_forceCreateFlag;
extern int LiC_needCreateFlag;

int LiC_update(keymap *keyList, const LiveConfReq *req);
int LiC_addMember(keymap *keyList, const LiveConfReq *req);
int LiC_rmMember(keymap *keyList, const LiveConfReq *req);
int LiC_create(keymap *keyList, const LiveConfReq *req, char sectionType);

#endif
