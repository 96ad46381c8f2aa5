/* Key material that the library and the master batch daemon build alike
 * at run time, so that no key travels with a request. */
#ifndef TVQ_SEED_H
#define TVQ_SEED_H

/* The kind of key material the request integrity digest uses. */
#define TVQ_SEED_DIGEST 1

/* Fills out with the 16 bytes of key material of the kind: the MD5 digest
 * of the text of TVQ_COMM_INTEGRITY_KEY, or of the built-in text when the
 * key is not configured.  0; -1 for an unknown kind (out untouched). */
int generateSeed(unsigned char out[16], int kind);

#endif
