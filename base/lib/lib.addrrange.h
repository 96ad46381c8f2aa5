/* Address patterns: lists of words that restrict the host addresses the
 * system uses or accepts.  A word is a dotted IPv4 or colon-separated IPv6
 * text whose fields may each be "*", a value, low-high, low-* or *-high;
 * a word with fewer fields than an address matches every address that
 * begins with its fields ("10.1" matches 10.1.2.3).  Matching works field
 * by field on the address text; an IPv4-mapped IPv6 address (::ffff:a.b.c.d)
 * is matched as its IPv4 part. */
#ifndef TQ_LIB_ADDRRANGE_H
#define TQ_LIB_ADDRRANGE_H

/* Field families of validateAddrValue and compareAddrValues. */
#define ADDR_FAMILY_IPV4 1
#define ADDR_FAMILY_IPV6 2

/* 1 when the address matches a word of the list; a null list matches
 * everything, an empty list or address nothing. */
int withinAddrRange(const char *list, const char *addr);
/* 1 when every word of the list is valid (a null list is); invalid words
 * are logged at LOG_ERR. */
int validateAddrRange(const char *list);
/* 1 when one field is valid for the family. */
int validateAddrValue(const char *field, int family);
/* 1 when the address field lies in the pattern field's range. */
int compareAddrValues(const char *field, const char *addrField, int family);
/* The IPv6 text with its "::" expanded to zero fields, in a static buffer
 * of 2048 bytes; the text given is cut at its "::".  Null for null. */
char *convertCompressZeros(char *addr);
/* 1 for the IPv4-mapped form; the text is lower-cased in place. */
int isIPv4MappedIPv6Format(char *text);
/* 1 when some word of the list can apply to AF_INET or AF_INET6. */
int isAddressRangeAvaileble4Family(const char *list, int family);

#endif
