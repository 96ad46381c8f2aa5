/* Configuration parameter listings; see lib.confparams.h. */
#include "base/lib/lib.confparams.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"

static void addSetRows(std::vector<param_entry> &out, struct config_param *table) {
    if (!table) return;
    for (struct config_param *row = table; row->paramName; row++)
        if (row->paramValue) out.push_back({0, (char *)row->paramName, row->paramValue, nullptr});
}

int collect_conf_params(params_key_value_pair *rec, struct config_param *table) {
    if (!rec || !table) {
        tq_syslog(LOG_ERR, "%s failed.", "collect_conf_params()");
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    std::vector<param_entry> entries;
    addSetRows(entries, table);
    addSetRows(entries, genParams_);

    char timebuf[64];
    time_t now = time(nullptr);
    const char *text = ctime_r(&now, timebuf) ? timebuf : "";
    char *timeCopy = strdup(text);
    param_entry *array = (param_entry *)malloc((entries.size() ? entries.size() : 1) * sizeof(param_entry));
    if (!timeCopy || !array) {
        free(timeCopy);
        free(array);
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "collect_conf_params", "malloc");
        tqerrno = TQE_MALLOC;
        return -1;
    }
    if (!entries.empty()) memcpy(array, entries.data(), entries.size() * sizeof(param_entry));
    rec->num_params = (int)entries.size();
    rec->daemon_time = timeCopy;
    rec->param = array;
    return 0;
}

int simplify_confparams_to_hTab(params_key_value_pair *rec, hTab *tab) {
    if (!rec || !tab) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    h_initTab_(tab, 277);
    for (int i = 0; i < rec->num_params && rec->param; i++) {
        param_entry *e = &rec->param[i];
        if (!e->key || !e->value) continue;
        int isNew = 0;
        hEnt *ent = h_addEnt_(tab, e->key, &isNew);
        if (ent && isNew) ent->hData = (int *)e;
    }
    return 0;
}

int filter_confparams_from_hTab(char **names, hTab *tab, int check) {
    if (!names || !tab) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (check) {
        hEnt *ent = h_getEnt_(tab, "TAV_ENABLE_KEP");
        param_entry *e = ent ? (param_entry *)ent->hData : nullptr;
        if (e && (e->flags & PARAM_FLAG_SET_EXPLICITLY) && e->value && strcasecmp(e->value, "N") == 0)
            return 0;
    }
    for (char **n = names; *n; n++) {
        hEnt *ent = h_getEnt_(tab, *n);
        if (ent) h_rmEnt_(tab, ent); /* the entries belong to the record */
    }
    return 0;
}

int display_confparams_in_hTab(hTab *tab, char **names) {
    if (!tab) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (names) {
        for (char **n = names; *n; n++) {
            hEnt *ent = h_getEnt_(tab, *n);
            if (ent && ent->hData) {
                param_entry *e = (param_entry *)ent->hData;
                printf("\t%s = %s\n", e->key, e->value);
            }
        }
        return 0;
    }
    sTab cur;
    for (hEnt *ent = h_firstEnt_(tab, &cur); ent; ent = h_nextEnt_(&cur)) {
        param_entry *e = (param_entry *)ent->hData;
        if (e) printf("\t%s = %s\n", e->key, e->value);
    }
    return 0;
}

int cmp_params_key(const void *a, const void *b) {
    const param_entry *x = *(param_entry *const *)a;
    const param_entry *y = *(param_entry *const *)b;
    return strcmp(x->key, y->key);
}

param_entry **sort_confparams_from_hTab(hTab *tab, int *count) {
    if (count) *count = 0;
    if (!tab) {
        tqerrno = TQE_BAD_ARGS;
        return nullptr;
    }
    size_t cap = 100, n = 0;
    param_entry **arr = (param_entry **)malloc(cap * sizeof(param_entry *));
    if (!arr) {
        tqerrno = TQE_NO_MEM;
        return nullptr;
    }
    sTab cur;
    for (hEnt *ent = h_firstEnt_(tab, &cur); ent; ent = h_nextEnt_(&cur)) {
        if (!ent->hData) continue;
        if (n == cap) {
            /* Doubled: a table of many parameters costs a few copies. */
            param_entry **bigger = (param_entry **)realloc(arr, cap * 2 * sizeof(param_entry *));
            if (!bigger) {
                free(arr);
                tqerrno = TQE_NO_MEM;
                return nullptr;
            }
            arr = bigger;
            cap *= 2;
        }
        arr[n++] = (param_entry *)ent->hData;
    }
    qsort(arr, n, sizeof(param_entry *), cmp_params_key);
    if (count) *count = (int)n;
    return arr;
}

void display_params_array(param_entry **array, int count) {
    for (int i = 0; array && i < count; i++)
        printf("\t%s = %s\n", array[i]->key, array[i]->value);
}

void free_PKVPs(params_key_value_pair *rec) {
    if (!rec) return;
    for (int i = 0; rec->param && i < rec->num_params; i++) {
        FREEUP(rec->param[i].key);
        FREEUP(rec->param[i].value);
        FREEUP(rec->param[i].default_value);
    }
    FREEUP(rec->daemon_time);
    FREEUP(rec->param);
    rec->num_params = 0;
}
