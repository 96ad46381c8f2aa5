/* Conversions of the keys that name directories and files: the spool and
 * attachment directories, the velmot accounting directory, the default job
 * working and output directories and the performance threshold file. */
#include "batch/tvq.conf/tvq.paramdirs.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.paramrules.h"

namespace {

/* A directory key: the checked text is stored, a refused one clears the
 * field so that no earlier section's directory survives a bad one. */
int directoryKey(paramCtx *ctx, const paramKey *row, const char *value, bool attachments) {
    char **fieldp = paramStrField(ctx, row);
    char *copy = strdup(value);
    if (!copy) return paramOutOfMemory(strlen(value) + 1);
    bool ok = attachments ? checkJobAttaDir(copy) == 1 : checkSpoolDir(copy) == 0;
    free(*fieldp);
    *fieldp = nullptr;
    if (ok) {
        *fieldp = copy;
        return PARAM_KEY_OK;
    }
    free(copy);
    paramWholeMessage(LOG_ERR, attachments ? "%s: Invalid JOB_ATTA_DIR!." : "%s: Invalid JOB_SPOOL_DIR!",
                      kParamReader);
    return PARAM_KEY_OK;
}

/* A working or output directory that checkJobCwdDir judges; the field owns
 * dir, or none after a refusal. */
int jobDirectoryKey(paramCtx *ctx, const paramKey *row, char *dir) {
    char **fieldp = paramStrField(ctx, row);
    if (checkJobCwdDir(dir, row->key) == 0) {
        paramTakeString(fieldp, dir);
        return PARAM_KEY_OK;
    }
    free(dir);
    paramTakeString(fieldp, nullptr);
    paramWholeMessage(LOG_ERR, "%s: %s is not valid, ignored", kParamReader, row->key);
    return PARAM_KEY_OK;
}

} // namespace

int paramJobSpoolDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return directoryKey(ctx, row, value, false);
}

int paramJobAttaDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return directoryKey(ctx, row, value, true);
}

int paramVelmotAcctDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *dir = strdup(value);
    if (!dir) return paramOutOfMemory(strlen(value) + 1);
    char **fieldp = paramStrField(ctx, row);
    /* Both checks tidy the path in place; the tidied path is kept. */
    if (checkJobAttaDir(dir) == 1) {
        paramTakeString(fieldp, dir);
    } else if (checkSpoolDir(dir) == 0) {
        /* A directory that is still to be made is kept: velmot runs later. */
        paramTakeString(fieldp, dir);
        paramMessage(
            ctx, LOG_ERR,
            "Value <%s> of VELMOT_ACCT_DIR must be an absolute directory path to an existing directory. "
            "Make sure the velmot accounting directory exists before running velmot.",
            dir);
    } else {
        paramMessage(ctx, LOG_ERR, "Value <%s> of VELMOT_ACCT_DIR not valid; ignored", dir);
        free(dir);
        paramTakeString(fieldp, nullptr);
    }
    return PARAM_KEY_OK;
}

int paramDefaultJobCwd(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *dir = strdup(value);
    if (!dir) return paramOutOfMemory(strlen(value) + 1);
    return jobDirectoryKey(ctx, row, dir);
}

int paramJobCwdTtl(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!paramLenientValue(ctx, row, value))
        paramWholeMessage(row->level,
                          "%s: JOB_CWD_TTL must be a non-negative integer between 0 and %d; ignored",
                          kParamReader, CONF_INFINIT_INT);
    return PARAM_KEY_OK;
}

int paramDefaultJobOutdir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *dir = paramBareValue(value);
    if (!dir) return paramOutOfMemory(strlen(value) + 1);
    return jobDirectoryKey(ctx, row, dir);
}

int paramPerformanceThresholdFile(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int rc = paramRuleS(ctx, row, value);
    if (rc != PARAM_KEY_OK) return rc;
    char *&path = *paramStrField(ctx, row);
    struct stat st;
    if (checkSpoolDir(path) != 0) {
        paramWholeMessage(
            LOG_ERR,
            "%s: File %s in Parameters section ending at line %d: PERFORMANCE_THRESHOLD_FILE <%s> must "
            "be an absolute file path.",
            kParamReader, paramFileName(ctx), ctx->lineNum, path);
    } else if (stat(path, &st) != 0) {
        paramMessage(
            ctx, LOG_ERR,
            "The path <%s> to PERFORMANCE_THRESHOLD_FILE does not exist or has no read permission; Ignored. "
            "Default performance threshold file location used: "
            "$TAV_ENVDIR/tqbatch/cluster_name/configdir/tvq.threshold.",
            path);
    } else if (S_ISDIR(st.st_mode)) {
        paramMessage(
            ctx, LOG_ERR,
            "PERFORMANCE_THRESHOLD_FILE <%s> is not a full file path; Ignored. Default performance "
            "threshold file location used: $TAV_ENVDIR/tqbatch/cluster_name/configdir/tvq.threshold.",
            path);
    } else {
        return PARAM_KEY_OK;
    }
    paramTakeString(&path, nullptr);
    return PARAM_KEY_OK;
}
