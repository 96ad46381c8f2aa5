/* The entry points of libkrb5 that a Kerberos loader needs, in the order
 * they are looked up; every loader of the libraries resolves this list. */
#ifndef TQ_LIB_KRB5NAMES_H
#define TQ_LIB_KRB5NAMES_H

#define TQ_KRB5_REQUIRED_ENTRIES(X)                                                                          \
    X(krb5_init_context)                                                                                     \
    X(krb5_free_context)                                                                                     \
    X(krb5_cc_close)                                                                                         \
    X(krb5_cc_default)                                                                                       \
    X(krb5_cc_get_principal)                                                                                 \
    X(krb5_get_default_realm)                                                                                \
    X(krb5_cc_retrieve_cred)                                                                                 \
    X(krb5_free_creds)                                                                                       \
    X(krb5_free_data)                                                                                        \
    X(krb5_free_cred_contents)                                                                               \
    X(krb5_build_principal_ext)                                                                              \
    X(krb5_get_cred_via_tkt)                                                                                 \
    X(krb5_auth_con_init)                                                                                    \
    X(krb5_auth_con_setflags)                                                                                \
    X(krb5_auth_con_setaddrs)                                                                                \
    X(krb5_cc_store_cred)                                                                                    \
    X(krb5_cc_resolve)                                                                                       \
    X(krb5_cc_initialize)                                                                                    \
    X(krb5_timeofday)                                                                                        \
    X(krb5_get_credentials_renew)                                                                            \
    X(krb5_free_principal)                                                                                   \
    X(krb5_cc_destroy)

#endif
