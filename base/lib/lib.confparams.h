/* Listings of configuration parameters: built from the key tables or
 * received from a daemon, indexed by key, filtered, sorted and printed. */
#ifndef TQ_LIB_CONFPARAMS_H
#define TQ_LIB_CONFPARAMS_H

#include "base/lib/lib.conf.h"
#include "kernel/modules/util/lib.table.h"

/* flags bit 0: the reporting side set the value explicitly. */
#define PARAM_FLAG_SET_EXPLICITLY 0x1

/* The two records travel in replies, so the shared record codecs define
 * them next to their codec; until that unit is in they are defined here.
 * (Drop this fallback once lib.xdr.h is on every branch.) */
#if __has_include("base/lib/lib.xdr.h")
#include "base/lib/lib.xdr.h"
#else
struct param_entry {
    int flags;
    char *key;
    char *value;
    char *default_value;
};

typedef struct params_key_value_pair {
    int num_params;
    char *daemon_time; /* when the list was taken */
    struct param_entry *param;
} PKVP;
#endif

/* The set rows of table, then of genParams_.  The entries point at the key
 * tables' own texts: release such a record by freeing param and daemon_time
 * alone, never with free_PKVPs.  0, or -1 with tqerrno. */
int collect_conf_params(params_key_value_pair *rec, struct config_param *table);
/* Indexes the entries with a key and a value (first one wins) into tab,
 * which is initialised here. */
int simplify_confparams_to_hTab(params_key_value_pair *rec, hTab *tab);
/* Removes the named entries, unless check is set and the index says the
 * orchestration layer is explicitly off. */
int filter_confparams_from_hTab(char **names, hTab *tab, int check);
int display_confparams_in_hTab(hTab *tab, char **names);
/* A new array of the index's entries sorted by key; the caller frees it. */
param_entry **sort_confparams_from_hTab(hTab *tab, int *count);
void display_params_array(param_entry **array, int count);
int cmp_params_key(const void *a, const void *b);
/* Frees a received record: every entry's texts, the time and the array. */
void free_PKVPs(params_key_value_pair *rec);

#endif
