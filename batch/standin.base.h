/* Temporary stand-in for the cluster name lookup that the role tests of the
 * batch start-up make; replaced by tq_getclustername of the cluster queries
 * when that lands.  It lives in its own namespace so that it never collides
 * with the real unit; this file and standin.base.cpp then go away. */
#ifndef TVQ_STANDIN_BASE_H
#define TVQ_STANDIN_BASE_H

namespace tvqStandin {

/* Without a load information daemon there is no cluster name: null with
 * tqerrno 5, unless a test has named the cluster here. */
extern const char *clusterName;
char *tq_getclustername(void);

} // namespace tvqStandin

#endif
