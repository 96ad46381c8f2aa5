/* A stand-in Kerberos library for the loader's refusal and fallback paths:
 * it only has to export the entry-point names (nothing calls them).  A
 * build leaves one out by renaming it on the command line, for example
 * -Dkrb5_cc_destroy=krb5_cc_destroy_left_out. */
#define FAKE_ENTRY(name)                                                                                     \
    extern "C" int name(void) {                                                                              \
        return 0;                                                                                            \
    }

FAKE_ENTRY(krb5_init_context)
FAKE_ENTRY(krb5_free_context)
FAKE_ENTRY(krb5_cc_close)
FAKE_ENTRY(krb5_cc_default)
FAKE_ENTRY(krb5_cc_get_principal)
FAKE_ENTRY(krb5_get_default_realm)
FAKE_ENTRY(krb5_cc_retrieve_cred)
FAKE_ENTRY(krb5_free_creds)
FAKE_ENTRY(krb5_free_data)
FAKE_ENTRY(krb5_free_cred_contents)
FAKE_ENTRY(krb5_build_principal_ext)
FAKE_ENTRY(krb5_get_cred_via_tkt)
FAKE_ENTRY(krb5_auth_con_init)
FAKE_ENTRY(krb5_auth_con_setflags)
FAKE_ENTRY(krb5_auth_con_setaddrs)
FAKE_ENTRY(krb5_cc_store_cred)
FAKE_ENTRY(krb5_cc_resolve)
FAKE_ENTRY(krb5_cc_initialize)
FAKE_ENTRY(krb5_timeofday)
FAKE_ENTRY(krb5_get_credentials_renew)
FAKE_ENTRY(krb5_free_principal)
FAKE_ENTRY(krb5_cc_destroy)
FAKE_ENTRY(krb5_get_renewed_creds)
FAKE_ENTRY(krb5_cc_start_seq_get)
FAKE_ENTRY(krb5_cc_next_cred)
FAKE_ENTRY(krb5_cc_end_seq_get)
FAKE_ENTRY(krb5_get_error_message)
FAKE_ENTRY(krb5_free_error_message)
FAKE_ENTRY(krb5_unparse_name)
FAKE_ENTRY(krb5_free_unparsed_name)
