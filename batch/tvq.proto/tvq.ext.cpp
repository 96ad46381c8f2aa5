/* Extension lists, key-value arrays and parameter set copies. */
#include "base/lib/lib.clock.h"
#include "batch/tvq.proto/tvq.ext.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.error.h"

static void noMemory(const char *fn, const char *call) {
    tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, call);
    tvqerrno = TVQE_NO_MEM;
}

int add_pair2submit_ext(submit_ext **ext, int key, const char *value) {
    if (!ext) return 0;
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG3, "adding value pair with id:%d, value:<%s>", key, value ? value : "");
    char *copy = putstr_(value);
    if (!copy) {
        noMemory("add_pair2submit_ext", "putstr_");
        return -1;
    }
    submit_ext *list = *ext;
    if (!list) {
        list = (submit_ext *)calloc(1, sizeof *list);
        int *keys = (int *)malloc(sizeof(int));
        char **values = (char **)malloc(sizeof(char *));
        if (!list || !keys || !values) {
            free(list);
            free(keys);
            free(values);
            free(copy);
            noMemory("add_pair2submit_ext", "malloc");
            return -1;
        }
        keys[0] = key;
        values[0] = copy;
        list->num = 1;
        list->keys = keys;
        list->values = values;
        *ext = list;
        return 0;
    }
    for (int i = 0; i < list->num; i++) {
        if (list->keys[i] == key) {
            free(list->values[i]);
            list->values[i] = copy;
            return 0;
        }
    }
    /* Grow both arrays before touching num, so a failure leaves a list
     * that is still consistent (a larger block is harmless). */
    int *keys = (int *)realloc(list->keys, (size_t)(list->num + 1) * sizeof(int));
    if (keys) list->keys = keys;
    char **values = keys ? (char **)realloc(list->values, (size_t)(list->num + 1) * sizeof(char *)) : nullptr;
    if (!keys || !values) {
        free(copy);
        noMemory("add_pair2submit_ext", "realloc");
        return -1;
    }
    list->values = values;
    list->keys[list->num] = key;
    list->values[list->num] = copy;
    list->num++;
    return 0;
}

void remove_pairFromSubmit_ext(submit_ext **ext, int key) {
    if (!ext || !*ext) return;
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "removing value pair with id:%d", key);
    submit_ext *list = *ext;
    int at = -1;
    for (int i = 0; i < list->num; i++) {
        if (list->keys[i] == key) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        if (list->num <= 0) freeSubmitExt(ext);
        return;
    }
    free(list->values[at]);
    int last = list->num - 1;
    if (last > 0) {
        list->keys[at] = list->keys[last];
        list->values[at] = list->values[last];
        /* Shrinking cannot lose data; keep the old blocks if it fails. */
        int *keys = (int *)realloc(list->keys, (size_t)last * sizeof(int));
        if (keys) list->keys = keys;
        char **values = (char **)realloc(list->values, (size_t)last * sizeof(char *));
        if (values) list->values = values;
    } else {
        free(list->keys);
        free(list->values);
        list->keys = nullptr;
        list->values = nullptr;
    }
    list->num = last;
    if (list->num == 0) {
        free(list);
        *ext = nullptr;
    }
}

char *get_pairFromSubmit_ext(const submit_ext *ext, int key) {
    if (!ext) return nullptr;
    for (int i = 0; i < ext->num; i++)
        if (ext->keys[i] == key) return ext->values[i];
    return nullptr;
}

void freeSubmitExt(submit_ext **ext) {
    if (!ext || !*ext) return;
    submit_ext *list = *ext;
    for (int i = 0; i < list->num; i++)
        free(list->values[i]);
    free(list->keys);
    free(list->values);
    free(list);
    *ext = nullptr;
}

submit_ext *copySubmitExt(const submit_ext *ext) {
    if (!ext) return nullptr;
    submit_ext *copy = (submit_ext *)calloc(1, sizeof *copy);
    if (!copy) {
        noMemory("copySubmitExt", "calloc");
        return nullptr;
    }
    if (ext->num <= 0) return copy;
    copy->keys = (int *)calloc((size_t)ext->num, sizeof(int));
    copy->values = (char **)calloc((size_t)ext->num, sizeof(char *));
    if (!copy->keys || !copy->values) {
        freeSubmitExt(&copy);
        noMemory("copySubmitExt", "calloc");
        return nullptr;
    }
    for (int i = 0; i < ext->num; i++) {
        char *v = putstr_(ext->values[i]);
        if (!v) {
            freeSubmitExt(&copy);
            noMemory("copySubmitExt", "putstr_");
            return nullptr;
        }
        copy->keys[i] = ext->keys[i];
        copy->values[i] = v;
        copy->num = i + 1;
    }
    return copy;
}

int disableJobHardMemoryLimit(submit_ext **ext) {
    return add_pair2submit_ext(ext, SUBMIT_EXT_HARD_MEMLIMIT, "N");
}

int enableJobHardMemoryLimit(submit_ext **ext) {
    return add_pair2submit_ext(ext, SUBMIT_EXT_HARD_MEMLIMIT, "Y");
}

int isHardMemoryLimitJob(const submit_ext *ext) {
    const char *v = get_pairFromSubmit_ext(ext, SUBMIT_EXT_HARD_MEMLIMIT);
    return v && strcmp(v, "Y") == 0;
}

int getOptionsFromQueryStringExt(const char *query, const char *keyword) {
    if (!query || !*query || !keyword || !*keyword) return 0;
    const char *at = strstr(query, keyword);
    if (!at) return 0;
    long v = strtol(at + strlen(keyword), nullptr, 10);
    return (int)(uint32_t)(unsigned long)v;
}

int getOptionsFromQueryString(const char *query) {
    return getOptionsFromQueryStringExt(query, "options=");
}

int addKeyValue(keyValue **array, int *count, const char *key, const char *value) {
    if (!array || !count || !key || !value) return -1;
    if (*count < 0 || (!*array && *count != 0)) return -1;
    char *k = strdup(key);
    char *v = strdup(value);
    if (!k || !v) {
        free(k);
        free(v);
        return -1;
    }
    keyValue *grown = (keyValue *)realloc(*array, (size_t)(*count + 1) * sizeof(keyValue));
    if (!grown) {
        free(k);
        free(v);
        return -1;
    }
    *array = grown;
    grown[*count].key = k;
    grown[*count].value = v;
    (*count)++;
    return 0;
}

int freeKeyValue(keyValue *array, int count) {
    if (!array || count <= 0) return -1;
    for (int i = 0; i < count; i++) {
        free(array[i].key);
        free(array[i].value);
        array[i].key = nullptr;
        array[i].value = nullptr;
    }
    return 0;
}

static int findKey(const keyValue *array, int count, const char *key) {
    for (int i = 0; i < count; i++)
        if (array[i].key && strcmp(array[i].key, key) == 0) return i;
    return -1;
}

int mergeKeyValue(keyValue **array, int *count, const char *key, const char *value) {
    if (!array || !count || !key || !value || !*array || *count < 1) return -1;
    int at = findKey(*array, *count, key);
    if (at < 0) return addKeyValue(array, count, key, value);
    char *v = strdup(value);
    if (!v) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "mergeKeyValue", "strdup");
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    free((*array)[at].value);
    (*array)[at].value = v;
    return 0;
}

int getSpecKeyValue(keyValue *array, int count, const char *key, char **value) {
    if (!key || !array || !value || count < 1) return -1;
    int at = findKey(array, count, key);
    *value = at < 0 ? nullptr : array[at].value;
    return 0;
}

int dupKeyValuePair(keyValue **dst, int *dstCount, const keyValue *src, int srcCount) {
    if (!dst || !dstCount || *dst || *dstCount != 0 || srcCount < 1 || !src) return -1;
    keyValue *copy = (keyValue *)calloc((size_t)srcCount, sizeof(keyValue));
    if (!copy) return -1;
    for (int i = 0; i < srcCount; i++) {
        if (src[i].key) copy[i].key = strdup(src[i].key);
        if (src[i].value) copy[i].value = strdup(src[i].value);
        if (!copy[i].key || !copy[i].value) {
            freeKeyValue(copy, i + 1);
            free(copy);
            return -1;
        }
    }
    *dst = copy;
    *dstCount = srcCount;
    return 0;
}

int freeOldandDupNewKeyValuePair(keyValue **dst, int *dstCount, const keyValue *src, int srcCount) {
    if (!dst || !dstCount) return -1;
    if (*dst && *dstCount != 0) {
        freeKeyValue(*dst, *dstCount);
        free(*dst);
        *dst = nullptr;
        *dstCount = 0;
    }
    if (srcCount < 1 || !src) return -1;
    return dupKeyValuePair(dst, dstCount, src, srcCount);
}

int removeKeyValue(keyValue **array, int *count, const char *key) {
    if (!array || !count || !key || !*array || *count < 1) return -1;
    int matches = 0;
    for (int i = 0; i < *count; i++)
        if ((*array)[i].key && strcmp((*array)[i].key, key) == 0) matches++;
    if (matches == 0) return 0;
    /* Every element with the key goes, and the count falls by as many, so
     * array and count stay in step even after duplicate additions. */
    int left = *count - matches;
    keyValue *kept = nullptr;
    if (left > 0) {
        kept = (keyValue *)calloc((size_t)left, sizeof(keyValue));
        if (!kept) return -1;
    }
    int n = 0;
    for (int i = 0; i < *count; i++) {
        keyValue &e = (*array)[i];
        if (e.key && strcmp(e.key, key) == 0) {
            free(e.key);
            free(e.value);
        } else {
            kept[n++] = e;
        }
    }
    free(*array);
    *array = kept;
    *count = left;
    return 0;
}

/* Sets a key in the array: added while the array is empty, else merged. */
static int setKey(keyValue **array, int *count, const char *key, const char *value) {
    if (*count == 0) return addKeyValue(array, count, key, value);
    return mergeKeyValue(array, count, key, value);
}

int mergeNewKeyValuePair4Sig(keyValue **array, int *count, const keyValue *src, int srcCount, int kind) {
    static const struct {
        const char *reason;
        const char *host;
    } keys[] = {{"KILL_REASON", "KILL_ISSUE_HOST"},
                {"SUSPEND_REASON", "SUSPEND_ISSUE_HOST"},
                {"RESUME_REASON", "RESUME_ISSUE_HOST"}};
    if (!array || !count || srcCount < 1 || !src || kind < TVQ_SIGKV_KILL || kind > TVQ_SIGKV_RESUME)
        return -1;
    const char *reasonKey = keys[kind - 1].reason;
    const char *hostKey = keys[kind - 1].host;
    const char *reason = nullptr, *host = nullptr;
    for (int i = 0; i < srcCount; i++) {
        if (!src[i].key) continue;
        if (strcmp(src[i].key, reasonKey) == 0) reason = src[i].value;
        if (strcmp(src[i].key, hostKey) == 0) host = src[i].value;
    }
    int rc = 0;
    if (reason && host) {
        if (setKey(array, count, reasonKey, reason) < 0) rc = -1;
        if (mergeKeyValue(array, count, hostKey, host) < 0) rc = -1;
    } else if (reason) {
        if (*count > 0) removeKeyValue(array, count, hostKey);
        if (setKey(array, count, reasonKey, reason) < 0) rc = -1;
    } else if (host) {
        if (*count > 0) removeKeyValue(array, count, reasonKey);
        if (setKey(array, count, hostKey, host) < 0) rc = -1;
    } else if (*count > 0) {
        removeKeyValue(array, count, reasonKey);
        if (*count > 0) removeKeyValue(array, count, hostKey);
    }
    return rc;
}

keyValue *copyKeyValuePair(const keyValue *src, int count) {
    if (!src || count < 1) return nullptr;
    keyValue *copy = (keyValue *)calloc((size_t)count, sizeof(keyValue));
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "copyKeyValuePair", "calloc");
        return nullptr;
    }
    for (int i = 0; i < count; i++) {
        copy[i].key = putstr_(src[i].key);
        copy[i].value = putstr_(src[i].value);
        if (!copy[i].key || !copy[i].value) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "copyKeyValuePair", "putstr_");
            freeKeyValue(copy, i + 1);
            free(copy);
            return nullptr;
        }
    }
    return copy;
}

static void emptyPKVP(PKVP *p) {
    free_PKVPs(p);
    p->param = nullptr;
    p->daemon_time = nullptr;
    p->num_params = 0;
}

int dup_PKVPs(PKVP *dst, const PKVP *src) {
    if (!dst || !src) return 0;
    emptyPKVP(dst);
    /* The copy is stamped with the time it was made, not the source's. */
    time_t now = time(nullptr);
    char stamp[64];
    if (!ctime_r(&now, stamp)) return 0;
    stamp[strcspn(stamp, "\n")] = '\0';
    dst->daemon_time = strdup(stamp);
    if (!dst->daemon_time) return 0;
    if (src->num_params <= 0 || !src->param) return 1;
    dst->param = (struct param_entry *)calloc((size_t)src->num_params, sizeof(struct param_entry));
    if (!dst->param) return 0;
    dst->num_params = src->num_params;
    for (int i = 0; i < src->num_params; i++) {
        const struct param_entry &s = src->param[i];
        struct param_entry &d = dst->param[i];
        d.flags = 0;
        d.key = s.key ? strdup(s.key) : nullptr;
        d.value = s.value ? strdup(s.value) : nullptr;
        d.default_value = s.default_value ? strdup(s.default_value) : nullptr;
        if ((s.key && !d.key) || (s.value && !d.value) || (s.default_value && !d.default_value)) {
            emptyPKVP(dst);
            return 0;
        }
    }
    return 1;
}
