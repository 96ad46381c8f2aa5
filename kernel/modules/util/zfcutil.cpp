/* Preferred address ordering: preferred IP masks and the family order of
 * resolved address lists. */
#include "kernel/modules/util/zfcutil.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "kernel/modules/util/lib.sockaddr.h"

namespace {

/* One entry of mask text lives in a buffer of this size. */
constexpr size_t kMaskEntryLen = 47;

/* Walks mask text entry by entry.  An entry followed by a blank must be
 * shorter than the buffer, else it counts as empty; the last entry is cut
 * to fit.  Returns 1 for an entry, 0 for an empty entry (two blanks, a
 * trailing blank, an entry too long), -1 at the end of the text. */
struct MaskWalk {
    // Start of the text not yet read; null once the last entry has been handed out.
    const char *p;
    explicit MaskWalk(const char *text) : p(text && *text ? text : nullptr) {}
    int next(char buf[kMaskEntryLen]) {
        if (p == nullptr) return -1;
        const char *blank = strchr(p, ' ');
        size_t len;
        if (blank) {
            len = (size_t)(blank - p);
            if (len >= kMaskEntryLen)
                len = 0;
            else
                memcpy(buf, p, len);
            p = blank + 1;
        } else {
            len = strlen(p);
            if (len > kMaskEntryLen - 1) len = kMaskEntryLen - 1;
            memcpy(buf, p, len);
            p = nullptr;
        }
        buf[len] = '\0';
        return len ? 1 : 0;
    }
};

/* Whether the first bits bits of a and b (nbytes long) are equal.  A
 * length beyond the address compares all of it. */
bool prefixEqual(const unsigned char *a, const unsigned char *b, int nbytes, int bits) {
    if (bits < 0 || bits > nbytes * 8) bits = nbytes * 8;
    int full = bits / 8;
    if (memcmp(a, b, (size_t)full) != 0) return false;
    int rest = bits % 8;
    // Needed before the partial byte is read: with a full-length prefix, full equals nbytes and
    // a[full] would lie past the address.
    if (rest == 0) return true;
    unsigned char m = (unsigned char)(0xff << (8 - rest));
    return (a[full] & m) == (b[full] & m);
}

/* Whether the address lies in the mask (same family only). */
bool inMask(const struct sockaddr *sa, const struct sockaddr_storage *mask, int bits) {
    if (sa == nullptr || sa->sa_family != mask->ss_family) return false;
    /* An IPv4 mask of length 0 stands for its whole address (a site names
     * one host that way); an IPv6 one is a true zero-length prefix. */
    if (sa->sa_family == AF_INET)
        return prefixEqual((const unsigned char *)&((const struct sockaddr_in *)sa)->sin_addr,
                           (const unsigned char *)&((const struct sockaddr_in *)mask)->sin_addr, 4,
                           bits == 0 ? 32 : bits);
    if (sa->sa_family == AF_INET6)
        return prefixEqual((const unsigned char *)&((const struct sockaddr_in6 *)sa)->sin6_addr,
                           (const unsigned char *)&((const struct sockaddr_in6 *)mask)->sin6_addr, 16, bits);
    return false;
}

struct ParsedMask {
    struct sockaddr_storage addr;
    int bits;
};

/* Mask text parsed for address-info lists: any numeric family. */
std::vector<ParsedMask> parseMasksAnyFamily(const char *text) {
    std::vector<ParsedMask> out;
    MaskWalk walk(text);
    char buf[kMaskEntryLen];
    // The loop ends at the first empty entry as well as at the end of the text, so entries after a
    // double blank are not read. An entry that fails to parse is merely passed over.
    while (walk.next(buf) == 1) {
        uint8_t bits;
        // Besides giving the length, this cuts the "/bits" part off buf, which leaves the bare
        // address that getaddrinfo needs.
        if (getmaskbits(buf, &bits) != 0) continue;
        struct addrinfo hints, *res = nullptr;
        memset(&hints, 0, sizeof hints);
        // Numeric only, so parsing a mask never causes a name lookup.
        hints.ai_flags = AI_NUMERICHOST;
        hints.ai_family = AF_UNSPEC;
        if (getaddrinfo(buf, nullptr, &hints, &res) != 0) continue;
        for (struct addrinfo *r = res; r; r = r->ai_next) {
            if (r->ai_family != AF_INET && r->ai_family != AF_INET6) continue;
            ParsedMask m;
            // ai_addrlen is shorter than sockaddr_storage, so the rest is zeroed first.
            memset(&m.addr, 0, sizeof m.addr);
            memcpy(&m.addr, r->ai_addr, r->ai_addrlen);
            m.bits = bits;
            out.push_back(m);
        }
        freeaddrinfo(res);
    }
    return out;
}

/* Moves node (which follows prev, or is the head when prev is null) to the
 * head of the list. */
void moveToHead(struct addrinfo **list, struct addrinfo *prev, struct addrinfo *node) {
    // The remaining nodes keep their order: moving C in A, B, C gives C, A, B.
    if (prev == nullptr) return;
    prev->ai_next = node->ai_next;
    node->ai_next = *list;
    *list = node;
}

int reorderByParsed(struct addrinfo **list, const std::vector<ParsedMask> &masks) {
    struct addrinfo *prev = nullptr;
    for (struct addrinfo *ai = *list; ai; prev = ai, ai = ai->ai_next) {
        for (const ParsedMask &m : masks) {
            if (inMask(ai->ai_addr, &m.addr, m.bits)) {
                moveToHead(list, prev, ai);
                // Must leave here, since after the move prev and ai no longer describe
                // neighbouring positions in the list.
                return 1;
            }
        }
    }
    return 0;
}

// Relies on the null pointer that ends h_addr_list; a missing array counts as empty.
int hostentCount(const struct hostent *h) {
    int n = 0;
    if (h->h_addr_list)
        while (h->h_addr_list[n])
            n++;
    return n;
}

// Expects 4 bytes in network order and, like inMask, treats length 0 as the whole address.
bool ipv4InMask(const char *addr4, const struct in_addr &mask, int bits) {
    return prefixEqual((const unsigned char *)addr4, (const unsigned char *)&mask, 4, bits == 0 ? 32 : bits);
}

// Swaps the match with the first pointer instead of shifting the others, so A, B, C with C
// matching becomes C, B, A. Just the pointers move; the address bytes stay in place.
int reorderHostent(struct hostent *h, const std::vector<std::pair<struct in_addr, int>> &masks) {
    int n = hostentCount(h);
    if (n == 0) return 0;
    for (int i = 0; i < n; i++) {
        for (const auto &m : masks) {
            if (ipv4InMask(h->h_addr_list[i], m.first, m.second)) {
                if (i != 0) {
                    char *t = h->h_addr_list[0];
                    h->h_addr_list[0] = h->h_addr_list[i];
                    h->h_addr_list[i] = t;
                }
                return 1;
            }
        }
    }
    return n == 1 ? 2 : 0;
}

// Reads each mask as IPv4, which holds for lists built by zfc_init_ip_mask_list. The list must not
// be null; the caller checks that.
std::vector<std::pair<struct in_addr, int>> ipv4Masks(ZFC_IP_MASK_LIST list) {
    std::vector<std::pair<struct in_addr, int>> out;
    for (int i = 0; i < list->cnt; i++)
        out.emplace_back(((const struct sockaddr_in *)&list->masks[i].addr)->sin_addr, list->masks[i].bits);
    return out;
}

} // namespace

// Nothing is written until all digits have passed, which is what keeps the text intact on failure.
int getmaskbits(char *entry, uint8_t *bits) {
    if (entry == nullptr || bits == nullptr) return -1;
    char *slash = strchr(entry, '/');
    if (slash == nullptr) return -1;
    const char *d = slash + 1;
    int value = 0;
    for (; *d; d++) {
        if (!isdigit((unsigned char)*d)) return -1;
        value = value * 10 + (*d - '0');
        // Checked after each digit, so a long run of digits stops early and value cannot overflow:
        // "240" reaches 24, then 240, and is refused.
        if (value > 32) return -1;
    }
    *bits = (uint8_t)value;
    *slash = '\0';
    return 0;
}

// When no entry parses, the result is still a list, with cnt 0 and masks null, and it must be
// released with zfc_free_ip_mask_list. On a memory failure *out is left null.
int zfc_init_ip_mask_list(const char *text, ZFC_IP_MASK_LIST *out) {
    if (text == nullptr) return 0;
    if (out == nullptr) return -1;
    *out = nullptr;
    ZFC_IP_MASK_LIST list = (ZFC_IP_MASK_LIST)calloc(1, sizeof *list);
    if (list == nullptr) return -1;
    MaskWalk walk(text);
    char buf[kMaskEntryLen];
    while (walk.next(buf) == 1) {
        uint8_t bits;
        struct in_addr a;
        if (getmaskbits(buf, &bits) != 0 || inet_aton(buf, &a) == 0) continue;
        // Kept in a separate pointer because a failed realloc leaves the old array allocated, and
        // it still has to be freed.
        zfcIPMask_t *grown =
            (zfcIPMask_t *)realloc(list->masks, sizeof(zfcIPMask_t) * (size_t)(list->cnt + 1));
        if (grown == nullptr) {
            free(list->masks);
            free(list);
            return -1;
        }
        list->masks = grown;
        zfcIPMask_t *m = &list->masks[list->cnt++];
        memset(m, 0, sizeof *m);
        struct sockaddr_in *s4 = (struct sockaddr_in *)&m->addr;
        s4->sin_family = AF_INET;
        s4->sin_addr = a;
        m->bits = bits;
    }
    *out = list;
    return 0;
}

int zfc_free_ip_mask_list(ZFC_IP_MASK_LIST list) {
    if (list == nullptr) return -1;
    free(list->masks);
    free(list);
    return 0;
}

// Stricter than the parsers: an empty entry or one that does not parse fails the whole text
// instead of being skipped or ending the walk.
int zfc_validatemask(const char *text) {
    if (text == nullptr) return 0;
    MaskWalk walk(text);
    char buf[kMaskEntryLen];
    int r;
    while ((r = walk.next(buf)) != -1) {
        if (r == 0) return -1;
        uint8_t bits;
        struct in_addr a;
        if (getmaskbits(buf, &bits) != 0 || inet_aton(buf, &a) == 0) return -1;
        int dots = 0;
        for (const char *c = buf; *c; c++)
            dots += *c == '.';
        if (dots < 3) return -1;
    }
    return 0;
}

// A null text simply gives no masks and so 0, whereas the other reorder functions answer 3.
int zfc_reorderaddrinfobymask(struct addrinfo **list, const char *text) {
    if (list == nullptr || *list == nullptr) return 0;
    return reorderByParsed(list, parseMasksAnyFamily(text));
}

// The missing mask list is tested first, so 3 is returned even when there is no address list.
int zfc_reorderaddrinfobymask2(struct addrinfo **list, ZFC_IP_MASK_LIST masks) {
    if (masks == nullptr) return 3;
    if (list == nullptr || *list == nullptr) return 0;
    std::vector<ParsedMask> parsed;
    for (int i = 0; i < masks->cnt; i++)
        parsed.push_back({masks->masks[i].addr, masks->masks[i].bits});
    if (reorderByParsed(list, parsed)) return 1;
    return (*list)->ai_next == nullptr ? 2 : 0;
}

// Parses the text on each call; a caller with many lookups can build the list once and use
// zfc_reorderaddrlistbymask2.
int zfc_reorderaddrlistbymask(struct hostent *host, const char *text) {
    if (text == nullptr) return 3;
    if (host == nullptr) return 0;
    std::vector<std::pair<struct in_addr, int>> masks;
    MaskWalk walk(text);
    char buf[kMaskEntryLen];
    while (walk.next(buf) == 1) {
        uint8_t bits;
        struct in_addr a;
        if (getmaskbits(buf, &bits) == 0 && inet_aton(buf, &a) != 0) masks.emplace_back(a, bits);
    }
    return reorderHostent(host, masks);
}

int zfc_reorderaddrlistbymask2(struct hostent *host, ZFC_IP_MASK_LIST masks) {
    if (masks == nullptr) return 3;
    if (host == nullptr) return 0;
    return reorderHostent(host, ipv4Masks(masks));
}

int zfc_reorderByOptions(struct addrinfo **list, int options) {
    if (list == nullptr) return -1;
    if (*list == nullptr) return 0;
    /* Which family goes first only matters when the list mixes them; the
     * probes of what the host supports open sockets, which a list of one
     * family (the common case) need not pay for. */
    bool mixed = false;
    for (struct addrinfo *ai = (*list)->ai_next; ai && !mixed; ai = ai->ai_next)
        mixed = ai->ai_family != (*list)->ai_family;
    int first = (options & ZFC_PREFER_IPV6) ? AF_INET6 : AF_INET;
    if (mixed) {
        // A probe result of -1 (unknown) counts as not usable. The option is overridden when
        // exactly one family is known to work; if both or neither are, the option stands.
        int v4 = ipv4enabled(), v6 = ipv6enabled();
        if (v4 == 1 && v6 != 1)
            first = AF_INET;
        else if (v6 == 1 && v4 != 1)
            first = AF_INET6;
    }
    int second = first == AF_INET ? AF_INET6 : AF_INET;

    // Three buckets filled in list order keep the sort stable: with IPv4 first, 6a, 4a, 6b, 4b
    // becomes 4a, 4b, 6a, 6b. A mask match moved to the front earlier thus stays first within its
    // family.
    std::vector<struct addrinfo *> a, b, c;
    for (struct addrinfo *ai = *list; ai; ai = ai->ai_next) {
        if (ai->ai_family == first)
            a.push_back(ai);
        else if (ai->ai_family == second)
            b.push_back(ai);
        else
            c.push_back(ai);
    }
    // getaddrinfo puts the canonical name on the first node, which may no longer be the head after
    // reordering, so the name is looked for in the new order.
    const char *canon = nullptr;
    for (auto *v : {&a, &b}) {
        for (struct addrinfo *ai : *v) {
            if (ai->ai_canonname) {
                canon = ai->ai_canonname;
                break;
            }
        }
        if (canon) break;
    }
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    // Every link is rewritten, including the null at the end, since the old links still follow the
    // former order. The list was not empty, so a[0] exists.
    for (size_t i = 0; i < a.size(); i++)
        a[i]->ai_next = i + 1 < a.size() ? a[i + 1] : nullptr;
    *list = a[0];
    if (canon && a[0]->ai_canonname != canon) {
        // The head gets its own copy because the node that had the name keeps it, and sharing one
        // string would have freeaddrinfo release it twice. The head has no name at this point, as
        // the search would have met it first. If strdup fails, the order stands and the result is
        // still 0.
        char *copy = strdup(canon);
        if (copy) {
            free(a[0]->ai_canonname);
            a[0]->ai_canonname = copy;
        }
    }
    return 0;
}

// The mask step runs before the family step, so family has the last word: an IPv6 address inside a
// mask still follows the IPv4 ones when IPv4 goes first. The return value is that of getaddrinfo;
// the reorder results are dropped.
int zfc_getaddrinfoex(const char *host, const char *service, const struct addrinfo *hints,
                      struct addrinfo **out, const char *text, int options) {
    int rc = getaddrinfo(host, service, hints, out);
    if (rc == 0) {
        zfc_reorderaddrinfobymask(out, text);
        zfc_reorderByOptions(out, options);
    }
    return rc;
}

int zfc_getaddrinfoex2(const char *host, const char *service, const struct addrinfo *hints,
                       struct addrinfo **out, ZFC_IP_MASK_LIST masks, int options) {
    int rc = getaddrinfo(host, service, hints, out);
    if (rc == 0) {
        zfc_reorderaddrinfobymask2(out, masks);
        zfc_reorderByOptions(out, options);
    }
    return rc;
}

// Pass the head that came back from the reordering; starting from the former head would miss the
// nodes now in front of it.
void zfc_freeaddrinfo(struct addrinfo *list) {
    if (list) freeaddrinfo(list);
}

// gethostbyname returns static storage, and the reordering happens right there, so the result is
// valid until the next such call.
struct hostent *zfc_gethostbynameex(const char *name, const char *text) {
    struct hostent *h = gethostbyname(name);
    if (h) zfc_reorderaddrlistbymask(h, text);
    return h;
}

struct hostent *zfc_gethostbynameex2(const char *name, ZFC_IP_MASK_LIST masks) {
    struct hostent *h = gethostbyname(name);
    if (h) zfc_reorderaddrlistbymask2(h, masks);
    return h;
}

struct hostent *zfc_gethostbyaddrex(const void *addr, socklen_t len, int type, const char *text) {
    struct hostent *h = gethostbyaddr(addr, len, type);
    if (h) zfc_reorderaddrlistbymask(h, text);
    return h;
}

struct hostent *zfc_gethostbyaddrex2(const void *addr, socklen_t len, int type, ZFC_IP_MASK_LIST masks) {
    struct hostent *h = gethostbyaddr(addr, len, type);
    if (h) zfc_reorderaddrlistbymask2(h, masks);
    return h;
}

int zfc_gethostbyname_r(const char *name, struct hostent *ret, char *buf, size_t buflen,
                        struct hostent **result, int *h_errnop, const char *text) {
    int rc = gethostbyname_r(name, ret, buf, buflen, result, h_errnop);
    // gethostbyname_r can return 0 with *result null when the host is not found, so both are
    // checked. The pointers being swapped lie in the caller's buf.
    if (rc == 0 && result && *result) zfc_reorderaddrlistbymask(*result, text);
    return rc;
}

int zfc_gethostbyname_r2(const char *name, struct hostent *ret, char *buf, size_t buflen,
                         struct hostent **result, int *h_errnop, ZFC_IP_MASK_LIST masks) {
    int rc = gethostbyname_r(name, ret, buf, buflen, result, h_errnop);
    if (rc == 0 && result && *result) zfc_reorderaddrlistbymask2(*result, masks);
    return rc;
}
