/* Temporary stand-ins for the file services of the message transport layer
 * that the spooling of job files calls before their real units are in the
 * tree (the remote file client, job file transfer and the spool directory
 * helpers).  They live in their own namespace so that they never clash
 * with the real ones at link time; this file and standin.spooldeps.cpp go
 * away when those units land.
 *  - createSpoolSubDir, rmDirAndFiles: do the local work the real ones do.
 *  - the transfer record (createXfer, parseXferArg, destroyXfer): kept and
 *    filled as the real ones do, without resolving addresses.
 *  - the remote file client (tq_rstat, tq_runlink, copyFile) and the remote
 *    copy command (doXferRcp): no remote execution session can be had, so
 *    each fails (-1, tqerrno 70) as the real ones do when the remote
 *    execution client was never started.  tq_donerex has nothing to end. */
#ifndef TVQ_STANDIN_SPOOLDEPS_H
#define TVQ_STANDIN_SPOOLDEPS_H

#include <sys/stat.h>

namespace tvqSpStandin {

struct xFer {
    char *srcArg, *dstArg;
    char *srcUser, *dstUser;
    char *srcHost, *dstHost;
    int nFiles;
    char *srcPath, *dstPath;
    int options;
};

int createSpoolSubDir(const char *path);
int rmDirAndFiles(const char *path);
int createXfer(struct xFer *xf);
int destroyXfer(struct xFer *xf);
int parseXferArg(const char *arg, char **user, char **host, char **path);
int copyFile(struct xFer *xf, char *buf, int flags);
int doXferRcp(struct xFer *xf, int options);
int tq_rstat(const char *host, const char *path, struct stat *st);
int tq_runlink(const char *host, const char *path);
void tq_donerex(void);

} // namespace tvqSpStandin

using tvqSpStandin::copyFile;
using tvqSpStandin::createSpoolSubDir;
using tvqSpStandin::createXfer;
using tvqSpStandin::destroyXfer;
using tvqSpStandin::doXferRcp;
using tvqSpStandin::parseXferArg;
using tvqSpStandin::rmDirAndFiles;
using tvqSpStandin::tq_donerex;
using tvqSpStandin::tq_rstat;
using tvqSpStandin::tq_runlink;
using tvqSpStandin::xFer;

#endif
