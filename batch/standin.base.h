/* Temporary stand-ins for base library services that the batch start-up
 * calls and that are not in the base library yet: the log opening and debug
 * classes (replaced by tq_openlog, _tq_openlog and getLogClass_ of the log
 * facility) and the cluster name lookup (replaced by tq_getclustername of
 * the cluster queries).  They live in their own namespace so that they never
 * collide with the real units; this file and standin.base.cpp go away when
 * those land. */
#ifndef TVQ_STANDIN_BASE_H
#define TVQ_STANDIN_BASE_H

#include <string>

namespace tvqStandin {

/* The log is not opened; the arguments of the last call are kept. */
struct OpenlogCall {
    int calls = 0;
    bool versioned = false; /* tq_openlog rather than _tq_openlog */
    std::string name;
    bool hasDir = false;
    std::string dir;
    int useStderr = 0;
    bool hasMask = false;
    std::string mask;
};
extern OpenlogCall lastOpenlog;
void tq_openlog(const char *name, const char *dir, int useStderr, const char *mask);
void _tq_openlog(const char *name, const char *dir, int useStderr, const char *mask);
/* Leaves the debug classes as they are. */
int getLogClass_(const char *lsp, const char *tsp);

/* Without a load information daemon there is no cluster name: null with
 * tqerrno 5, unless a test has named the cluster here. */
extern const char *clusterName;
char *tq_getclustername(void);

} // namespace tvqStandin

#endif
