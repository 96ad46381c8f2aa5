/* Stands in for the support, crypto and error-table libraries that the
 * loader opens before the Kerberos library itself. */
extern "C" int krb5fake_dependency(void) {
    return 0;
}
