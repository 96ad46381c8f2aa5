/* Temporary stand-ins for the load information client's look-ups of the
 * master host and the cluster name and its flag flagFloatClient; replaced
 * by tq_getmastername, tq_getclustername and flagFloatClient of the
 * load information client when that lands (this file and standin.vuk.cpp
 * then go away).  Without a daemon to ask they answer nothing. */
#ifndef TVQ_STANDIN_VUK_H
#define TVQ_STANDIN_VUK_H

/* Set by the load information client when it had to search the master
 * candidate hosts. */
extern int flagFloatClient;

namespace tvqStandin {
/* Null with tqerrno 5 (daemon down). */
char *tq_getmastername(void);
} // namespace tvqStandin

#endif
