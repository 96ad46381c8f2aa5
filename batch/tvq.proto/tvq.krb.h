/* Kerberos 5 support of the batch library: the run-time loader of the
 * Kerberos libraries (they are never linked, so a host without them runs
 * on without Kerberos), the forwardable ticket of a submission, the user of
 * the default credential cache, ticket renewal helpers, and the AFS process
 * authentication group.
 *
 * The Kerberos types stay opaque here, so that users of this header need
 * no Kerberos development files. */
#ifndef TVQ_KRB_H
#define TVQ_KRB_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.xdr.h"

/* Class flag of the Kerberos debug lines. */
#define LC2_KRB 59

/* krb5Init option: load the archive-member form "dir/libkrb5.a(libkrb5.a.so)". */
#define KRB5_INIT_ARCHIVE_MEMBER 0x1

/* 1 when the last load found every optional entry point (the sequential
 * cache walk, error texts and principal texts), else 0. */
extern int newCredAPI;

/* Loads the libraries from the first directory of dirList (words separated
 * by blanks, ';', ':' or ',') that holds a complete set, then from /lib64,
 * /usr/lib64 and /usr/local/lib64.  Every library file must be owned by
 * root and not writable by group or other; a symbolic link is followed only
 * when it is root's own.  1 when already loaded, 0 after a load, -1 when no
 * directory gives a complete set. */
int krb5Init(const char *dirList, int options);
/* Closes the libraries and forgets every entry point; 0. */
int krb5_unload(void);
/* 1 while a complete set of libraries is loaded. */
int krb5Loaded(void);

/* The image of a FILE credential cache holding the user's principal and the
 * ticket-granting ticket of the user's own realm, taken from the default
 * cache.  0 with *tgt filled (the caller frees tgt->data); -1 with *tgt
 * untouched.  Needs a successful krb5Init. */
int krb5_getforwardable_ticket(struct lenData *tgt);
/* The principal of the default cache as text in buf (at most size - 1
 * characters), without "@realm" when cutRealm is non-zero.  0 or -1. */
int krb5_get_user_from_ticket(char *buf, int cutRealm, int size);
/* Renews the ticket-granting ticket of the named cache when it ends within
 * interval seconds: 1 renewed, 0 not needed, -2 already expired, -1
 * failure. */
int krb5_trytoNewTicket(const char *ccname, int interval);
/* End time of the named cache's ticket-granting ticket, or -1. */
time_t krb5_getTGTtime(const char *ccname);

struct _krb5_context;
struct _krb5_ccache;
struct _krb5_creds;
/* The last credential of the cache whose client and server names equal
 * those of match (the plain retrieval without the optional entry points).
 * 0 with *out filled, else -1 or the Kerberos error code. */
int tav_retrieve_last_matched_cred_from_cache(struct _krb5_context *ctx, struct _krb5_ccache *cache,
                                              struct _krb5_creds *match, struct _krb5_creds *out,
                                              int32_t flags);

/* AFS process authentication group through k_setpag of libkopenafs.
 * createPAG_real: 0, -1 library not loaded, -2 no k_setpag, -3 k_setpag
 * failed.  createPAG tries the default directories, createPAG_2 the
 * listed ones first; both give the last result. */
int createPAG_real(const char *dir);
int createPAG(void);
int createPAG_2(const char *dirList);

#endif
