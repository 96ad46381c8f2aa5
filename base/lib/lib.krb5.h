/* Forwarding of the user's Kerberos ticket-granting ticket to remote
 * tasks.  The Kerberos 5 libraries are not linked: they are opened at run
 * time from the directories of TVQ_KRB_LIB_PATH, then from /lib64,
 * /usr/lib64 and /usr/local/lib64, and only from files that are owned by
 * root, not writable by group or other, and not symbolic links.  The
 * ticket is copied into a private temporary file cache, read back whole,
 * and put into TAV_ENCODED_TGT_DATA as upper-case hexadecimal.  Nothing
 * here stops the caller: without Kerberos or a ticket the variable is
 * absent.  The ticket is a secret and is never logged. */
#ifndef TQ_LIB_KRB5_H
#define TQ_LIB_KRB5_H

#define TGT_ENV_NAME "TAV_ENCODED_TGT_DATA"

typedef struct tgtBuffer {
    int len;
    char *data; /* heap, the caller's */
} tgtBuffer;

/* Removes TAV_ENCODED_TGT_DATA and sets it anew when a ticket can be had;
 * always 0. */
int base_setTGTdataenv(void);
/* 1 already loaded, 0 loaded now, -1 when no directory works. */
int base_krb5Init(const char *dirList);
int base_krb5Init_real(const char *dir);
int base_krb5_unload(void);
int base_krb5_getforwardable_ticket(tgtBuffer *out);
/* A new string (the caller frees it), or null. */
char *base_GetTGTEncoded(const tgtBuffer *tgt);

/* 1 when the Kerberos libraries are loaded. */
int base_krb5Loaded(void);

#endif
