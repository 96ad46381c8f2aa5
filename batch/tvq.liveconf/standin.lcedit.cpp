/*
 * Each editing call ends in refused(), which logs the name of the function called as an error and
 * returns -1; neither the request nor the key table is read, and the two flags are left alone.
 */
#include "batch/tvq.liveconf/standin.lcedit.h"

#include "base/lib/lib.log.h"

int LiC_forceCreateFlag = 0;
int LiC_needCreateFlag = 0;

static int refused(const char *func) {
    tq_syslog(LOG_ERR, "%s: editing of configuration objects is not available.", func);
    return -1;
}

int LiC_update(keymap *, const LiveConfReq *) {
    return refused(__func__);
}

int LiC_addMember(keymap *, const LiveConfReq *) {
    return refused(__func__);
}

int LiC_rmMember(keymap *, const LiveConfReq *) {
    return refused(__func__);
}

int LiC_create(keymap *, const LiveConfReq *, char) {
    return refused(__func__);
}
