/* Environment propagation: the -env option and the job environment table. */
#include "batch/tvq.submit/tvq.subenv.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "base/lib/lib.hot.h"
#include "base/lib/keplib.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

TQ_HOT hTab subEnvVarTable;
TQ_HOT hTab processEnvVarTable;
char **savedXsendEnvs = nullptr;

extern char **environ;

namespace {

/* The environment's entries, each with its NUL, one after the other: a
 * table of them costs three allocations an entry, taken only when read. */
struct KeptEnv {
    char *texts;
    size_t count;
    bool waiting;
};
KeptEnv keptEnv;

void releaseKeptEnv() {
    free(keptEnv.texts);
    keptEnv.texts = nullptr;
    keptEnv.count = 0;
    keptEnv.waiting = false;
}

const char *const kParse = "parseEnvParam()";
const char *const kRequest = "processEnvVarRequest()";

const char *const varsSetInProgram[] = {"JSEND_QUIET_INFO",
                                        "TVQ_XFREEZE_METHOD",
                                        "TVQ_XFREEZE_METHOD_DIR",
                                        "TVQ_XFREEZE_KEEP_OUTPUT",
                                        "TVQ_XFREEZE_RSH_CMD",
                                        "TVQ_XFREEZE_METHOD",
                                        "TVQ_TSJOB",
                                        "TAV_LOGON_DESKTOP"};

int savedCount = 0;
int savedRoom = 0;

bool inSaved(const char *name) {
    for (int i = 0; savedXsendEnvs && savedXsendEnvs[i]; i++)
        if (strcasecmp(savedXsendEnvs[i], name) == 0) return true;
    return false;
}

void clearSaved() {
    for (int i = 0; savedXsendEnvs && savedXsendEnvs[i]; i++)
        free(savedXsendEnvs[i]);
    free(savedXsendEnvs);
    savedXsendEnvs = nullptr;
    savedCount = savedRoom = 0;
}

bool appendSaved(const char *name) {
    if (!savedXsendEnvs || savedCount >= savedRoom) {
        int room = savedXsendEnvs ? savedRoom * 2 : 50;
        char **grown =
            static_cast<char **>(realloc(savedXsendEnvs, static_cast<size_t>(room + 1) * sizeof(char *)));
        if (!grown) return false;
        /* Ended at once: a copy that fails below leaves a list that can be
         * walked and freed. */
        grown[savedCount] = nullptr;
        savedXsendEnvs = grown;
        savedRoom = room;
    }
    char *copy = strdup(name);
    if (!copy) return false;
    savedXsendEnvs[savedCount++] = copy;
    savedXsendEnvs[savedCount] = nullptr;
    return true;
}

/* One item: operation, name and value, in place. */
int getItemInfo(char *item, struct envItem *out) {
    if (!item) return -1;
    char *eq = strchr(item, '=');
    char *name = item;
    if (*item == '~') {
        out->operation = eq ? ENV_OP_BAD : ENV_OP_REMOVE;
        name = item + 1;
    } else {
        out->operation = eq ? ENV_OP_SET : ENV_OP_PASS;
    }
    char *value = nullptr;
    if (eq) {
        *eq = '\0';
        value = trimString(eq + 1);
        size_t n = value ? strlen(value) : 0;
        if (n >= 2 && value[0] == '\'' && value[n - 1] == '\'') {
            value[n - 1] = '\0';
            value = trimString(value + 1);
        }
    }
    out->name = trimString(name);
    out->value = value;
    out->valid = 1;
    return 0;
}

hEnt *findEnt(hTab *tab, const char *name) {
    return tab->slotPtr ? h_getEnt_(tab, name) : nullptr;
}

void removeEnt(hTab *tab, const char *name) {
    hEnt *e = findEnt(tab, name);
    if (e) h_delEnt_(tab, e);
}

int xsendModifyEnvParam(struct varsInfo *info) {
    for (int i = 0; i < info->count; i++) {
        struct envItem *it = &info->items[i];
        if ((it->operation == ENV_OP_SET || it->operation == ENV_OP_REMOVE) && it->name && inSaved(it->name))
            it->valid = 0;
    }
    return 0;
}

int xsendModifySubEnv() {
    (void)subEnvSnapshotTable();
    for (int i = 0; savedXsendEnvs && savedXsendEnvs[i]; i++)
        removeEnt(&subEnvVarTable, savedXsendEnvs[i]);
    return 0;
}

int envParamModifySubEnv(struct varsInfo *info) {
    (void)subEnvSnapshotTable();
    for (int i = 0; i < info->count; i++)
        if (info->items[i].operation == ENV_OP_PASS && info->items[i].name)
            removeEnt(&subEnvVarTable, info->items[i].name);
    return 0;
}

/* Drops from the job environment every variable that is as it was when the
 * submission began (letter case aside) and not set by the programs. */
int removeSubEnvFromProcEnv() {
    (void)subEnvSnapshotTable();
    if (!subEnvVarTable.slotPtr) return 0;
    sTab cursor;
    for (hEnt *e = h_firstEnt_(&subEnvVarTable, &cursor); e; e = h_nextEnt_(&cursor)) {
        if (isVarSetInProgram(e->keyname)) continue;
        hEnt *p = findEnt(&processEnvVarTable, e->keyname);
        if (!p) continue;
        const char *now = reinterpret_cast<const char *>(p->hData);
        const char *then = reinterpret_cast<const char *>(e->hData);
        if (strcasecmp(now ? now : "", then ? then : "") == 0) h_delEnt_(&processEnvVarTable, p);
    }
    return 0;
}

int addValidEnvOptionToProcEnv(struct varsInfo *info) {
    const char *fn = "addValidEnvOptionToProcEnv";
    for (int i = 0; i < info->count; i++) {
        struct envItem *it = &info->items[i];
        if (!it->valid || !it->name) continue;
        switch (it->operation) {
        case ENV_OP_PASS:
            if (!findEnt(&processEnvVarTable, it->name)) {
                tq_syslog(LOG_DEBUG, "%s: there is no environment variable named %s", fn, it->name);
                return -1;
            }
            break;
        case ENV_OP_REMOVE: removeEnt(&processEnvVarTable, it->name); break;
        case ENV_OP_SET: {
            removeEnt(&processEnvVarTable, it->name);
            int isNew = 0;
            hEnt *e = h_addEnt_(&processEnvVarTable, it->name, &isNew);
            if (!e) {
                tq_syslog(LOG_DEBUG, "%s: add %s=%s failed", fn, it->name, it->value);
                return -1;
            }
            char *copy = strdup(it->value ? it->value : "");
            if (!copy) {
                tvqerrno = TVQE_NO_MEM;
                tq_syslog(LOG_DEBUG, "%s: strdup failed", fn);
                return -1;
            }
            e->hData = reinterpret_cast<int *>(copy);
            break;
        }
        default: tq_syslog(LOG_DEBUG, "%s: invalid operation", fn); return -1;
        }
    }
    return 0;
}

void releaseInfo(struct varsInfo *info) {
    free(info->text);
    free(info->items);
    *info = varsInfo{};
}

int refuse(struct varsInfo *info, const char *value) {
    tq_syslog(LOG_DEBUG, "%s: process submission environment variables failed: %s", kRequest, value);
    releaseInfo(info);
    return -1;
}

} // namespace

int snapshotSubEnv(void) {
    dropSubEnvSnapshot();
    size_t bytes = 0, count = 0;
    for (char **e = environ; e && *e; e++, count++)
        bytes += strlen(*e) + 1;
    char *texts = static_cast<char *>(malloc(bytes ? bytes : 1));
    if (!texts) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    char *at = texts;
    for (char **e = environ; e && *e; e++) {
        size_t n = strlen(*e) + 1;
        memcpy(at, *e, n);
        at += n;
    }
    keptEnv.texts = texts;
    keptEnv.count = count;
    keptEnv.waiting = true;
    return 0;
}

int subEnvSnapshotTable(void) {
    if (!keptEnv.waiting) return 0;
    char **entries = static_cast<char **>(malloc((keptEnv.count + 1) * sizeof(char *)));
    int rc = -1;
    if (entries) {
        char *at = keptEnv.texts;
        for (size_t i = 0; i < keptEnv.count; i++) {
            entries[i] = at;
            at += strlen(at) + 1;
        }
        entries[keptEnv.count] = nullptr;
        if (subEnvVarTable.slotPtr) h_delTab_(&subEnvVarTable);
        rc = saveEnvVarsOf(&subEnvVarTable, entries);
        free(entries);
    }
    releaseKeptEnv();
    if (rc < 0) tvqerrno = TVQE_NO_MEM;
    return rc;
}

void dropSubEnvSnapshot(void) {
    releaseKeptEnv();
    if (subEnvVarTable.slotPtr) h_delTab_(&subEnvVarTable);
}

char *trimString(char *text) {
    if (!text) return nullptr;
    while (isspace(static_cast<unsigned char>(*text)))
        text++;
    if (!*text) return nullptr;
    char *end = text + strlen(text);
    while (end > text && isspace(static_cast<unsigned char>(end[-1])))
        end--;
    *end = '\0';
    return text;
}

int trimAllStrings(char **array, int *count) {
    if (!array) {
        tq_syslog(LOG_DEBUG, "%s: invalid parameters", "trimAllStrings()");
        return -1;
    }
    int n = 0;
    for (int i = 0; array[i]; i++) {
        char *t = trimString(array[i]);
        if (t) array[n++] = t;
    }
    array[n] = nullptr;
    if (count) *count = n;
    return 0;
}

char **splitString(char *text, char sep, int *count) {
    const char *fn = "splitString()";
    if (count) *count = 0;
    if (!text || !*text) {
        tq_syslog(LOG_DEBUG, "%s: invalid parameter", fn);
        return nullptr;
    }
    int quotes = 0;
    size_t pieces = 1;
    for (char *p = text; *p; p++) {
        if (*p == '\'') quotes++;
        if (*p == sep && quotes % 2 == 0) pieces++;
    }
    if (quotes % 2) {
        tq_syslog(LOG_DEBUG, "Unmatched '");
        return nullptr;
    }
    char **out = static_cast<char **>(calloc(pieces + 1, sizeof(char *)));
    if (!out) {
        tvqerrno = TVQE_NO_MEM;
        tq_syslog(LOG_DEBUG, "%s: calloc() failed", fn);
        return nullptr;
    }
    int n = 0;
    bool inQuote = false;
    char *start = text;
    for (char *p = text;; p++) {
        if (*p == '\'') inQuote = !inQuote;
        if (*p == '\0' || (*p == sep && !inQuote)) {
            bool end = *p == '\0';
            *p = '\0';
            if (*start) out[n++] = start;
            if (end) break;
            start = p + 1;
        }
    }
    if (n == 0) {
        free(out);
        tq_syslog(LOG_DEBUG, "%s: there is no valid parameters", fn);
        return nullptr;
    }
    if (count) *count = n;
    return out;
}

int isVarSetInProgram(const char *name) {
    if (!name) return 0;
    for (const char *v : varsSetInProgram)
        if (strcasecmp(v, name) == 0) return 1;
    return 0;
}

int getAllEnvNameValue(char *text, struct varsInfo *info) {
    const char *fn = "getAllEnvNameValue()";
    if (!text) {
        tq_syslog(LOG_DEBUG, "%s: empty source string", fn);
        return -1;
    }
    int n = 0;
    char **pieces = splitString(text, ',', &n);
    if (!pieces) {
        tq_syslog(LOG_DEBUG, "%s: splitString() failed", fn);
        return -1;
    }
    if (trimAllStrings(pieces, &n) < 0 || n == 0) {
        free(pieces);
        tq_syslog(LOG_DEBUG, "%s: trimAllStrings() failed, there is no valid parameters", fn);
        return -1;
    }
    info->items = static_cast<struct envItem *>(calloc(static_cast<size_t>(n), sizeof(struct envItem)));
    if (!info->items) {
        free(pieces);
        tvqerrno = TVQE_NO_MEM;
        tq_syslog(LOG_DEBUG, "%s: calloc() failed", fn);
        return -1;
    }
    info->count = 0;
    for (int i = 0; i < n; i++) {
        if (getItemInfo(pieces[i], &info->items[info->count]) < 0) {
            tq_syslog(LOG_DEBUG, "%s: getItemInfo() failed, envsArray[%d] should not be NULL",
                      "getItemInfo()", i);
            continue;
        }
        info->count++;
    }
    free(pieces);
    return 0;
}

int checkEnvParamValidation(struct varsInfo *info) {
    const char *fn = "checkEnvParamValidation()";
    for (int i = 0; i < info->count; i++) {
        struct envItem *it = &info->items[i];
        if (!it->name || !*it->name) {
            tq_syslog(LOG_DEBUG, "%s: variable name can't be empty", fn);
            return -1;
        }
        if (strcasecmp(it->name, "all") == 0) {
            info->flags |= ENV_FLAG_ALL;
            if (it->operation != ENV_OP_PASS) {
                tq_syslog(LOG_DEBUG, "%s: \"all\" is a reserved word", fn);
                return -1;
            }
        } else if (strcasecmp(it->name, "none") == 0) {
            info->flags |= ENV_FLAG_NONE;
            if (it->operation != ENV_OP_PASS) {
                tq_syslog(LOG_DEBUG, "%s: \"none\" is a reserved word", fn);
                return -1;
            }
        } else if (it->operation != ENV_OP_PASS && it->operation != ENV_OP_REMOVE &&
                   it->operation != ENV_OP_SET) {
            tq_syslog(LOG_DEBUG, "%s: invalid operation: %s", fn, it->name);
            return -1;
        } else if (it->operation == ENV_OP_SET && (!it->value || !*it->value)) {
            tq_syslog(LOG_DEBUG, "%s: the value of variable can't be empty", fn);
            return -1;
        }
    }
    int kept = 0;
    for (int i = 0; i < info->count; i++) {
        const char *name = info->items[i].name;
        if (strcasecmp(name, "all") == 0 || strcasecmp(name, "none") == 0) continue;
        info->items[kept++] = info->items[i];
    }
    info->count = kept;
    if ((info->flags & ENV_FLAG_NONE) && info->count > 0) {
        tq_syslog(LOG_DEBUG, "%s: \"none\" must be used alone", fn);
        return -1;
    }
    if ((info->flags & (ENV_FLAG_NONE | ENV_FLAG_ALL)) == (ENV_FLAG_NONE | ENV_FLAG_ALL)) {
        tq_syslog(LOG_DEBUG, "%s: invalid case: %d", fn, info->flags);
        return -1;
    }
    for (int i = 0; i < info->count; i++) {
        const struct envItem *it = &info->items[i];
        if (info->flags == 0 && it->operation != ENV_OP_PASS && it->operation != ENV_OP_SET) {
            tq_syslog(LOG_DEBUG, "%s: invalid operation: ~%s", fn, it->name);
            return -1;
        }
        if ((info->flags & ENV_FLAG_ALL) && it->operation != ENV_OP_SET && it->operation != ENV_OP_REMOVE) {
            tq_syslog(LOG_DEBUG, "%s: invalid operation: %s", fn, it->name);
            return -1;
        }
    }
    return 0;
}

int processEnvVarRequest(const char *value) {
    if (!value || !*value) {
        tvqerrno = TVQE_BAD_ENV_SYNTAX;
        tq_syslog(LOG_DEBUG, "%s: the parameter for -env is NULL or empty", kRequest);
        return -1;
    }
    struct varsInfo info = {};
    tvqerrno = TVQE_BAD_ENV_SYNTAX;
    info.text = strdup(value);
    if (!info.text) {
        tq_syslog(LOG_DEBUG, "%s: strdup() failed", kParse);
        return refuse(&info, value);
    }
    if (getAllEnvNameValue(info.text, &info) < 0) {
        if (tvqerrno != TVQE_NO_MEM) tvqerrno = TVQE_BAD_ENV_SYNTAX;
        tq_syslog(LOG_DEBUG, "%s: getAllEnvNameValue() failed", kParse);
        return refuse(&info, value);
    }
    if (checkEnvParamValidation(&info) < 0) {
        tvqerrno = TVQE_BAD_ENV_SYNTAX;
        tq_syslog(LOG_DEBUG, "%s: checkEnvParamValidation() failed", kParse);
        return refuse(&info, value);
    }
    if (processEnvVarTable.slotPtr) h_delTab_(&processEnvVarTable);
    if (saveProcessEnvVars(&processEnvVarTable) < 0) {
        tvqerrno = TVQE_NO_MEM;
        tq_syslog(LOG_DEBUG, "%s: saveProcessEnvVars() failed", kRequest);
        return refuse(&info, value);
    }
    xsendModifyEnvParam(&info);
    if (!(info.flags & ENV_FLAG_ALL) && subEnvSnapshotTable() < 0) {
        tq_syslog(LOG_DEBUG, "%s: saveProcessEnvVars() failed", kRequest);
        h_delTab_(&processEnvVarTable);
        return refuse(&info, value);
    }
    if (!(info.flags & ENV_FLAG_ALL)) {
        xsendModifySubEnv();
        envParamModifySubEnv(&info);
        removeSubEnvFromProcEnv();
    }
    if (info.count > 0 && addValidEnvOptionToProcEnv(&info) < 0) {
        if (tvqerrno != TVQE_NO_MEM) tvqerrno = TVQE_BAD_ENV_SYNTAX;
        h_delTab_(&processEnvVarTable);
        return refuse(&info, value);
    }
    releaseInfo(&info);
    return 0;
}

int saveXsendEnvContent(void) {
    clearSaved();
    if (xsendModifyFilesGone()) return 0;
    char path[TVQ_XSEND_PATH_LEN];
    xsendModifyFilePath_(path, 1);
    FILE *fp = openXsendModifyFile_(path);
    if (!fp) return 0;
    int lineNum = 0;
    char *line;
    while ((line = getNextLineC_(fp, &lineNum, 1)) != nullptr) {
        char *cursor = line;
        char *word = getNextWordSet(&cursor, " \t=!@#$%^&*()");
        if (!word) continue;
        if (!appendSaved(word)) {
            fclose(fp);
            clearSaved();
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
    }
    fclose(fp);
    return 0;
}

void clearXsendEnvs(LIST_T **names) {
    clearSaved();
    if (!names || !*names) return;
    LIST_ITERATOR_T it;
    listIteratorAttach(&it, *names);
    for (LIST_ENTRY_T *e = listIteratorGetCurEntry(&it); e; listIteratorNext(&it, &e)) {
        const char *name = reinterpret_cast<struct xsendEnvEntry *>(e)->name;
        if (name) unsetenv(name);
    }
    listDestroy(*names, [](LIST_ENTRY_T *e) {
        free(reinterpret_cast<struct xsendEnvEntry *>(e)->name);
        free(e);
    });
    *names = nullptr;
}
