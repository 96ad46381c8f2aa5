/* Resource definitions of the shared configuration file: the built-in
 * resources every table starts with, the Resource section that adds a
 * site's own, the predefined external resources appended after the file,
 * and the two GPU switches that decide how GPU resources may be
 * configured.  The table itself is the resTable of the shared reader's
 * tqInfo (lib.sharedconf.h). */
#ifndef TQ_LIB_RESDEF_H
#define TQ_LIB_RESDEF_H

#include <stdio.h>

#include "base/lib/lib.conf.h"
#include "base/vuk/vukout.h"

/* Bits of resItem.flags set by the configuration readers. */
#define RESF_BUILTIN 0x01 /* built into the system */
#define RESF_DYNAMIC 0x02 /* has an update interval; numeric ones are load indices */
#define RESF_GLOBAL 0x04  /* defined by a file or the predefined list; no instances */
#define RESF_SHARED 0x08  /* a resource map gave it instances on hosts */
#define RESF_RELEASE 0x40 /* values are released on suspension */
#define RESF_NOT_CONSUMABLE 0x100
#define RESF_REDEFINABLE 0x200 /* built in, yet a site may define or map it */
#define RESF_GPU_DEVICE 0x400000

/* Characters a host type, model, resource or index name may not hold. */
#define TQ_RESERVED_CHARS ",.!-=+*/[]@:&|{}'`\""

/* The shared reader's one tqInfo record, rebuilt by each tq_readshared;
 * every function here works on it. */
struct tqInfo *sharedTqInfo_(void);
/* Empties the record: frees the resource table and zeroes the counts. */
void resetSharedTqInfo_(void);
/* Fills the resource table with the built-in resources (a fresh table of
 * 1000 entries) and sets nRes and numIndx for them.  0, or -1 when memory
 * runs out. */
int initResTable(void);
/* Room for one more entry at resTable[nRes], the table doubling when
 * full.  False when it cannot grow (the table stays). */
bool growResTable(void);
/* The built-in rows in table order, *count of them. */
const struct resItem *builtInResTable_(int *count);
/* Index of the resource called name (exact compare) in the table, or
 * -1. */
int findSharedRes_(const char *name);
/* True when name holds a character of TQ_RESERVED_CHARS. */
bool hasReservedChar(const char *name);

/* Reads one Resource section into the table; the first line read is the
 * one after Begin.  includeFlag is 1 inside an included file.  True when
 * the section was read (also after a premature end of the file), false
 * when none of it was. */
bool do_Resources(FILE *fp, int *lineNum, const char *fname, int includeFlag);

/* One predefined external resource: its definition, the location a
 * cluster gives it when enabled ("[default]", or null for none), and
 * whether the site enabled it. */
struct predefExtRes {
    struct resItem res;
    const char *location;
    int enabled;
};
/* The predefined external resources in table order, ended by a row with
 * an empty name.  The enabled state is settled from
 * KEP_PREDEFINED_RESOURCES on the first tq_isBuiltInExtRes of the
 * process. */
extern struct predefExtRes predefExtRes_[];
/* 1 when name (exact compare) is an enabled predefined external resource
 * whose row lacks RESF_REDEFINABLE, else 0. */
int tq_isBuiltInExtRes(const char *name);
/* Appends the enabled predefined external resources to the table,
 * passing over (with a warning) those already defined.  0, or -1 when
 * memory runs out. */
int tq_addBuiltInExtRes(void);

/* The process-wide GPU switches: 1 on, 0 off, -1 not decided.  The
 * automatic configuration starts undecided, the new syntax off. */
int getGpuAutoConfigInLib(void);
void setGpuAutoConfigInLib(int value);
int getTvqGpuNewSyntax(void);
void setTvqGpuNewSyntax(int value);
/* Before a Resource section of a main file: forget GPU resources seen in
 * earlier ones while the automatic configuration is undecided. */
void clearGpuDefined_(void);
/* After the whole file: an undecided automatic configuration becomes on
 * when no Resource section defined a GPU resource, off when one did; an
 * undecided new syntax follows it. */
void settleGpuSwitches_(void);

/* Frees and clears the value of every row the header named (position not
 * -1). */
void freeKeyList(struct keymap *keyList);

#endif
