/* The reader of the cluster-wide shared configuration file tav.shared:
 * the clusters with their servers, and the resources, host types, host
 * models and load indices every host of every cluster shares.
 *
 * The file is a sequence of sections (Cluster, HostType, HostModel,
 * Resource, newindex; host is obsolete and passed over).  Before its first
 * section the main file may pull in other files with lines
 * #include "/absolute/path"; an included file is read whole, in place,
 * and may include nothing further.  Faults cost a line, a section or an
 * included file, are logged with the file name and line, and the read goes
 * on. */
#ifndef TQ_LIB_SHAREDCONF_H
#define TQ_LIB_SHAREDCONF_H

#include <stdio.h>

#include "base/vuk/vukout.h"

struct sharedConf {
    struct tqInfo *tqinfo; /* the reader's one static tqInfo */
    int numCls;
    char **clusterNames; /* numCls names in file order */
    char **servers;      /* each cluster's SERVERS text, "" when absent */
};

/* Reads the shared file into the reader's static records and returns the
 * same sharedConf each time; they stay valid until the next call and are
 * never freed by the caller.  Null with tqerrno 80 for a null name or a
 * file that cannot be opened, 23 when memory runs out while setting up.
 * Missing sections are reported but do not fail the read. */
struct sharedConf *tq_readshared(const char *file);

/* Reads one included file (path, named on line lineNum of parent) into the
 * same records; each flag becomes 1 when a section of its kind was read
 * there.  Always null. */
struct sharedConf *tq_readIncludeshared(const char *parent, int lineNum, const char *path, char *modelRead,
                                        char *resourceRead, char *clusterRead, char *typeRead);

/* Section readers: the first line read is the one after Begin; includeFlag
 * is 1 inside an included file.  True when the section was read. */
bool do_Clusters(FILE *fp, int *lineNum, const char *fname, int includeFlag);
bool do_HostTypes(FILE *fp, int *lineNum, const char *fname, int includeFlag);
bool do_HostModels(FILE *fp, int *lineNum, const char *fname, int includeFlag);
bool do_Index(FILE *fp, int *lineNum, const char *fname, int includeFlag);

#endif
