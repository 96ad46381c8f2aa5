/* The entry-point table of the loaded Kerberos libraries, for the loader
 * and its tests; needs the Kerberos development header for the types. */
#ifndef TVQ_KRB_INT_H
#define TVQ_KRB_INT_H

#include <krb5.h>
#include "base/lib/lib.krb5names.h"

/* Exported by the library but left out of its public header. */
extern "C" krb5_error_code krb5_get_cred_via_tkt(krb5_context ctx, krb5_creds *tkt, krb5_flags kdcoptions,
                                                 krb5_address *const *address, krb5_creds *in_cred,
                                                 krb5_creds **out_cred);

/* The 22 entry points a load needs, in look-up order. */
#define TAV_KRB5_REQUIRED(X) TQ_KRB5_REQUIRED_ENTRIES(X)

/* The 8 that only newer features use; newCredAPI tells whether all came. */
#define TAV_KRB5_OPTIONAL(X)                                                                                 \
    X(krb5_get_renewed_creds)                                                                                \
    X(krb5_cc_start_seq_get)                                                                                 \
    X(krb5_cc_next_cred)                                                                                     \
    X(krb5_cc_end_seq_get)                                                                                   \
    X(krb5_get_error_message)                                                                                \
    X(krb5_free_error_message)                                                                               \
    X(krb5_unparse_name)                                                                                     \
    X(krb5_free_unparsed_name)

struct tav_krb5_handle {
    int loaded; /* 1 after a complete load */
    void *libkrb5;
    void *libcom_err;
    void *libkrb5support;
    void *libk5crypto;
#define TAV_KRB5_SLOT(name) decltype(&::name) name;
    TAV_KRB5_REQUIRED(TAV_KRB5_SLOT)
    TAV_KRB5_OPTIONAL(TAV_KRB5_SLOT)
#undef TAV_KRB5_SLOT
};

/* Process-wide; all zero while nothing is loaded. */
extern struct tav_krb5_handle tavKrb5Handle;

#endif
