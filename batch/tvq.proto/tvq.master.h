/* Finding the master batch daemon's host: a name kept for the process,
 * the name the current submission took from the master-name cache file,
 * the site's master-name plug-in, and the load information daemon. */
#ifndef TVQ_MASTER_H
#define TVQ_MASTER_H

/* The site plug-in: TAV_LIBDIR/libtvqmname.so exporting
 *     const char *tvq_get_master_name(void);
 * (the plug-in keeps the string; null when it cannot tell).  It is loaded
 * only when it is no symbolic link, is owned by root and is writable
 * neither by group nor by others. */
#define TVQ_MNAME_LIB "libtvqmname.so"
#define TVQ_MNAME_SYM "tvq_get_master_name"

extern char *cachedMasterName;
extern int cacheMasterNameFlag;
extern int isUsedBySubmission;
extern char *subCachedMasterName;
extern char *subCachedClusterName;
extern char *orgMasterName;
extern char *orgClusterName;
extern int trymnamelib;
extern int mnamelibloaded;
struct mnameHandles {
    void *handle;
    const char *(*getName)(void);
};
extern struct mnameHandles mname_handles;

/* The master host's name (library storage; not freed by the caller), or
 * null with tvqerrno TVQE_TQ_CALL. */
char *getMasterName(void);
void _cacheMasterName(void);
/* Whether submissions use the master-name cache file: yes unless
 * TAV_CACHE_MASTER_NAME is "N" (any case).  When they do not, nothing
 * reads, rewrites or deletes the file. */
int masterCacheFileInUse(void);
void clearCachedMasterName(void);
void clearSubCachedMasterName(void);

/* Look-ups of the load information client and the pause between retries.
 * The libraries call them through these pointers so that tests can put
 * fakes in; they start as the real functions. */
extern char *(*tvqGetMasterName_)(void);
extern char *(*tvqGetClusterName_)(void);
extern unsigned int (*tvqSleep_)(unsigned int seconds);

#endif
