/* The master-name cache file of submissions: the master host and cluster
 * names an earlier submission of the same user on the same host found, kept
 * for up to a day and dropped when tav.conf changes.
 *
 * Path: "<tmpdir>/.<euid>.<vuk port>.<host>.clientCache.<md5 of the
 * effective configuration directory>"; contents: exactly 256 bytes,
 * "<tav.conf mtime>:<master>:<cluster>" padded with zero bytes.  The file
 * is opened without following a symbolic link and without truncating, and
 * used only when it is a regular file owned by the effective user; it is
 * locked before it is read or rewritten.  Anything else at the path is left
 * alone. */
#ifndef TVQ_MCACHE_H
#define TVQ_MCACHE_H

#define TVQ_MCACHE_RECLEN 256
#define TVQ_MCACHE_MAXAGE 86399

/* The directory of the tav.conf in use (kept), or null. */
char *getEffectiveConfDir(void);
/* Two lower-case hexadecimal digits per byte into out (2 * len + 1 bytes). */
void digestH2S(const unsigned char *digest, int len, char *out);
/* The cache file's path (caller frees), or null. */
char *getCacheFileName(void);
void getMasterAndClusterNameFromCache(void);
void updateMasterAndClusterNameForCache(void);
int checkCachedFileExist(void);
void delCachedFile(void);
/* A copy of the -a value of a single submission, kept in
 * additionXsendInfo and returned. */
extern char *additionXsendInfo;
char *setXsendAdditonal(const char *value);
/* The -a value of a pack-file line, stored under extension key 1004 of the
 * line's record.  0; -1 with tvqerrno TVQE_NO_MEM (or TVQE_BAD_ARG for a null
 * record). */
struct submit;
int setXsendAdditonal4PackJob(struct submit *req, const char *value);

#endif
