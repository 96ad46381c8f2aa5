/* Resource columns of the flexible-output engine: listings whose columns
 * are host resources rather than job fields.  The format parser accepts
 * wildcards, free unit labels (1 to 3 characters, appended to each value)
 * and resource names known only at run time (the cluster's dynamic
 * resources and the per-GPU values of hosts); the printers append the
 * labels; the value tables hold the resource values of the host being
 * printed and its GPU values.
 *
 * A caller describes its own column table to init_flexibleoutput and adds
 * two pseudo-rows named "#dynamic_resource" and "#gpu_resource"; their
 * renderers read flexColumnPosition to learn which column (and so which
 * resource, the record's name) they render.  The job listing uses none of
 * this.  Messages go to the standard error.  Single-threaded. */
#ifndef CMD_JLIST_FLEXUNIT_H
#define CMD_JLIST_FLEXUNIT_H

#include <stdint.h>

#include "cmd/jlist/flex/jlist.flex.h"

struct hostInfoEnt;
struct tqInfo;

#define FLEX_DYNAMIC_ROW "#dynamic_resource"
#define FLEX_GPU_ROW "#gpu_resource"

/* The position of the column the unit printers are rendering. */
extern int flexColumnPosition;

/* The tables of run-time names: twice count slots for the dynamic
 * resources, count for the GPU names; 0. */
int init_DynamicResource_HashTab(int count);
int init_GpuResource_HashTab(int count);
/* 0, or -1 for a name already there ("One name(%s) can not be used
 * twice.") or no table. */
int AddDynamicResourceName(const char *name);
/* The host-wide GPU names and the per-GPU names numbered from 0 up to the
 * largest GPU count of the hosts, at least 8. */
void AddGpuResourceName(struct hostInfoEnt *hosts, int count);

/* Parses a resource format into *recs, an array of *count records (the
 * capacity on entry; the array is replaced by a larger one, which the
 * caller frees, when it fills up).  rsc gives the value types of the
 * dynamic resources; keepCase keeps the typed case of names.  The number
 * of columns (also left in *count), or -1 after a message. */
int parseFormatStringForUnit(const char *format, int noheader, int *count, struct colFmt **recs,
                             const struct tqInfo *rsc, int keepCase);
/* Checks a unit label for the field and stores it in rec: 0, or 1 after a
 * message. */
int _CheckUnit(const char *unit, struct colFmt *rec, const char *field);

/* One row per record (the header line once per process), each value with
 * its column's unit label unless the label is "S" or "D" or the value is
 * empty or "-". */
void display_flexibleOutput_ForUnit(const struct jobInfoEnt *rec, struct colFmt *recs, int count);
/* New JSON objects keyed by the headers: with the unit labels and "-" as
 * an empty string, or the plain values; null on a failing renderer. */
struct json_object *display_JSON_Records_ForUnit(const struct jobInfoEnt *rec, struct colFmt *recs,
                                                 int count);
struct json_object *display_JSON_Records(const struct jobInfoEnt *rec, struct colFmt *recs, int count);

/* ---- Resource values of the host being printed ---- */

/* Rebuilds the table: the names with values of the first list, then the
 * second list's values, each printed with its own format (and, unless fit
 * is set and the text is long enough, right-aligned in a field one wider
 * than its name after one blank).  A name already there keeps its first
 * value. */
void fillAllRscHT(int size, char **names, char **values, int count, char **names2, const float *values2,
                  char **formats2, int count2, int fit);
void freeAllRscHT(void);
/* The value of a resource of the host, or null. */
const char *getAllRscValue(const char *name);

/* One GPU value row: values[i] belongs to GPU i when bit i of mask is set
 * (host-wide rows use slot 0 and bit 0).  Up to 64 GPUs. */
struct gpuRscVal {
    const char *name;
    int numSlots;
    char **values;
    uint64_t mask;
    int valid;
};
#define FLEX_MAX_GPUS 64

/* "ngpus" of the host, 0 without. */
int getNgpus(void);
/* mode 1: rows not yet valid take their value from the host's table;
 * mode 2: rows take "name<i>" for every GPU i below ngpus, "-" when the
 * host has none. */
void fillGpuRscVals(struct gpuRscVal *rows, int count, int ngpus, int mode);
void freeGpuRscVal(struct gpuRscVal *rows, int count);
/* The eight host-wide rows, or the eleven per-GPU rows, filled for the
 * host; their count and the host's GPU count go to the two outputs. */
struct gpuRscVal *fillTqgaugeGpuRVs(int *count, int *ngpus);
struct gpuRscVal *fillTqgaugeGpuloadRVs(int *count, int *ngpus);
/* The names of the valid rows, null-terminated, in a list reused by each
 * call. */
char **getValidGpuRscHeaders(struct gpuRscVal *rows, int count);
/* Prints each value the rows hold for GPU number gpu. */
void displayGpuRscValues(struct gpuRscVal *rows, int count, int ngpus, int gpu, int space1, int space2);

#endif
