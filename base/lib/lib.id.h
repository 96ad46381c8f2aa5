/* User identity: the mapping between operating-system account names and
 * cluster user names (a cluster name may carry a domain, "DOMAIN\account"),
 * password-database look-ups by cluster user name, with repeats and a cache.
 *
 * A site may replace the mapping with the plug-in "libkepid.so" in
 * TAV_SERVERDIR (a regular file owned by root, not writable by group or
 * other) exporting the five functions below with the same signatures and the
 * same result convention: 0, or a base error number.  The plug-in is loaded
 * on the first identity call.  An absent or unloadable one leaves the
 * built-in mapping; a refused or incomplete one makes every identity call of
 * the process fail with TQE_INTERNAL. */
#ifndef TQ_LIB_ID_H
#define TQ_LIB_ID_H

#include <pwd.h>
#include <grp.h>
#include <sys/types.h>
#include <time.h>

#define TAV_IDLIB_NAME "libkepid.so"

typedef int (*GET_TAV_USER_FN_T)(char *tavUserName, unsigned int size);
typedef int (*GET_TAV_USER_BY_NAME_FN_T)(const char *osUserName, char *tavUserName, unsigned int size);
typedef int (*GET_TAV_USER_BY_UID_FN_T)(uid_t uid, char *tavUserName, unsigned int size);
typedef int (*GET_OS_USER_NAME_FN_T)(const char *tavUserName, char *osUserName, unsigned int size);
typedef int (*GET_OS_UID_FN_T)(const char *tavUserName, uid_t *uid);

/* The process's identity dispatch: which mapping answers. */
typedef struct IDLIB_INFO_T {
    int initialized; /* 1 once the first identity call tried to load */
    int initFailed;  /* 1 when the plug-in was refused or incomplete */
    void *handle;    /* the plug-in, when one was opened */
    GET_TAV_USER_FN_T getTAVUser_;
    GET_TAV_USER_BY_NAME_FN_T getTAVUserByName_;
    GET_TAV_USER_BY_UID_FN_T getTAVUserByUid_;
    GET_OS_USER_NAME_FN_T getOSUserName_;
    GET_OS_UID_FN_T getOSUid_;
} IDLIB_INFO_T;
extern IDLIB_INFO_T idLib;

/* Dispatching functions: 0, or -1 with tqerrno set to the mapping's number
 * (TQE_BAD_ARGS for a buffer too small, TQE_BADUSER for no such account),
 * or TQE_INTERNAL when the plug-in was refused. */
int getTAVUser_(char *tavUserName, unsigned int size); /* of the real user ID */
int getTAVUserByName_(const char *osUserName, char *tavUserName, unsigned int size);
int getTAVUserByUid_(uid_t uid, char *tavUserName, unsigned int size);
int getOSUserName_(const char *tavUserName, char *osUserName, unsigned int size);
int getOSUid_(const char *tavUserName, uid_t *uid);

/* Built-in mapping (what the dispatch uses without a plug-in). */
int defGetTAVUser(char *tavUserName, unsigned int size);
int defGetTAVUserByName(const char *osUserName, char *tavUserName, unsigned int size);
int defGetTAVUserByUid(uid_t uid, char *tavUserName, unsigned int size);
int defGetOSUserName(const char *tavUserName, char *osUserName, unsigned int size);
int defGetOSUid(const char *tavUserName, uid_t *uid);

/* Domains.  setUseDomainName_ sets the flag that lets a user ID map to
 * "DOMAIN\account" (TAV_EXECUTE_DOMAIN listed in TAV_USER_DOMAIN) and
 * returns its previous value; a flag other than 0 or 1 returns
 * TQE_BAD_ARGS and changes nothing. */
int setUseDomainName_(int flag);
int domainInUsrDomain_(const char *domain);     /* 1 when listed in TAV_USER_DOMAIN */
int isUsrInUsrDomain_(const char *name);        /* 1 when the name's domain is listed */
char *stripDomainFromUsrName(const char *name); /* account part, or the name itself */

/* Password-database look-ups by cluster user name. */
struct passwd *getpwtavuser_(const char *name);    /* C library storage */
struct passwd *getpwdirtavuser_(const char *name); /* one getpwnam, no repeat */
/* A heap copy holding pw_name, pw_uid and pw_gid; released with freepw.
 * NULL with tqerrno unchanged when the account does not exist. */
struct passwd *getpwtavuser_r(const char *name);
void freepw(struct passwd *pw);
/* getpwtavuser_ repeated TAV_GETPWNAM_RETRY times (default 3) one second
 * apart; caller only labels the debug line. */
struct passwd *my_getpwnamRetry(const char *name, const char *caller);
struct passwd *getpwnamEnforceRetry(const char *name);
struct group *getgrnamEnforceRetry(const char *name);

/* Cached look-ups for the configuration readers: an account is kept a day,
 * a missing one a minute. */
typedef struct userCacheEntry_t {
    time_t entryUpdateTime;
    struct passwd *pw; /* pw_name, pw_dir, pw_uid, pw_gid; NULL: no account */
} userCacheEntry_t;

#define USER_CACHE_PTTL 86400
#define USER_CACHE_NTTL 60

/* The live entry (C library storage) or, within the time to live, the
 * cached copy; NULL with tqerrno 83 when the name cannot be mapped. */
struct passwd *getpwtavuserEnh(const char *name);
int initUserTable(void); /* the whole password database; 0 or -1 */
int updateUserCacheEntry(userCacheEntry_t *entry, const struct passwd *pw);
void freeUserCacheEntry(userCacheEntry_t *entry);

#endif
