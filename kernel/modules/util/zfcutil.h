/* Helpers shared across the libraries. */
#ifndef TQ_ZFCUTIL_H
#define TQ_ZFCUTIL_H

#include <netdb.h>
#include <stdint.h>
#include <sys/socket.h>

/* ---- Preferred address ordering ----------------------------------------
 * A site names the network its hosts should talk over with preferred IP
 * masks, a blank-separated list of address/prefix-length entries
 * (192.168.10.0/24 10.1.0.0/16).  Resolved address lists are reordered so
 * that the first address inside any mask comes first, and address-info
 * lists are then ordered by family.
 *
 * Results of the reorder functions: 1 an address matched (it is now
 * first), 0 no match, 2 no match and exactly one address (host-entry forms
 * and the parsed-list form), 3 no mask text or list given (parsed-list and
 * host-entry text forms).  A prefix length of 0 compares the whole
 * address. */

typedef struct _zfcPreferredIPMask {
    struct sockaddr_storage addr; /* network address of the mask */
    uint8_t bits;                 /* prefix length, 0 to 32 */
} zfcIPMask_t;

typedef struct _zfcPreferredIPMaskList {
    int cnt;
    zfcIPMask_t *masks; /* owned by the list */
} zfcIPMaskList_t, *ZFC_IP_MASK_LIST;

/* Options of zfc_reorderByOptions: prefer IPv6 on a dual-stack host. */
#define ZFC_PREFER_IPV6 0x1

/* Cuts "addr/bits" at the "/" and stores bits (no digits = 0, at most 32);
 * 0, or -1 with the text unchanged. */
int getmaskbits(char *entry, uint8_t *bits);
/* Parses mask text into a new list (entries that do not parse are
 * skipped); a null text gives 0 and leaves *out alone.  0 or -1. */
int zfc_init_ip_mask_list(const char *text, ZFC_IP_MASK_LIST *out);
int zfc_free_ip_mask_list(ZFC_IP_MASK_LIST list);
/* 0 when every entry is a dotted IPv4 address with a valid prefix (or the
 * text is null), -1 otherwise. */
int zfc_validatemask(const char *text);

int zfc_reorderaddrinfobymask(struct addrinfo **list, const char *text);
int zfc_reorderaddrinfobymask2(struct addrinfo **list, ZFC_IP_MASK_LIST masks);
int zfc_reorderaddrlistbymask(struct hostent *host, const char *text);
int zfc_reorderaddrlistbymask2(struct hostent *host, ZFC_IP_MASK_LIST masks);
/* Stable order by family: the preferred family, the other of IPv4/IPv6,
 * then anything else; the canonical name is kept on the head.  0, or -1
 * for a null list pointer. */
int zfc_reorderByOptions(struct addrinfo **list, int options);

int zfc_getaddrinfoex(const char *host, const char *service, const struct addrinfo *hints,
                      struct addrinfo **out, const char *text, int options);
int zfc_getaddrinfoex2(const char *host, const char *service, const struct addrinfo *hints,
                       struct addrinfo **out, ZFC_IP_MASK_LIST masks, int options);
void zfc_freeaddrinfo(struct addrinfo *list);
struct hostent *zfc_gethostbynameex(const char *name, const char *text);
struct hostent *zfc_gethostbynameex2(const char *name, ZFC_IP_MASK_LIST masks);
struct hostent *zfc_gethostbyaddrex(const void *addr, socklen_t len, int type, const char *text);
struct hostent *zfc_gethostbyaddrex2(const void *addr, socklen_t len, int type, ZFC_IP_MASK_LIST masks);
int zfc_gethostbyname_r(const char *name, struct hostent *ret, char *buf, size_t buflen,
                        struct hostent **result, int *h_errnop, const char *text);
int zfc_gethostbyname_r2(const char *name, struct hostent *ret, char *buf, size_t buflen,
                         struct hostent **result, int *h_errnop, ZFC_IP_MASK_LIST masks);
/* ---- end of preferred address ordering -------------------------------- */

#endif
