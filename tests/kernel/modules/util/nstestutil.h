/* Helpers shared by the host name service tests. */
#ifndef TQ_TESTS_NSTESTUTIL_H
#define TQ_TESTS_NSTESTUTIL_H

#include <arpa/inet.h>
#include <netdb.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/modules/util/lib.dnscache.h"

namespace tqtest {

// For calls that take a char * but do not write to it; writing through the result into a string
// literal is undefined.
inline char *S(const char *text) {
    return const_cast<char *>(text);
}

inline ns_initarg_t noArgs() {
    ns_initarg_t a;
    memset(&a, 0, sizeof a);
    return a;
}

/* The address literals of a list, in order. */
inline std::vector<std::string> addrsOf(const struct addrinfo *ai) {
    std::vector<std::string> out;
    for (; ai; ai = ai->ai_next) {
        // Starts empty so that an entry with no address or of another family still adds a string,
        // and positions in the result match those in the list.
        char text[INET6_ADDRSTRLEN] = "";
        if (ai->ai_addr && ai->ai_family == AF_INET)
            inet_ntop(AF_INET, &((const struct sockaddr_in *)ai->ai_addr)->sin_addr, text, sizeof text);
        else if (ai->ai_addr && ai->ai_family == AF_INET6)
            inet_ntop(AF_INET6, &((const struct sockaddr_in6 *)ai->ai_addr)->sin6_addr, text, sizeof text);
        out.emplace_back(text);
    }
    return out;
}

/* Looks a name up and returns its addresses and official name; the list
 * is freed. */
struct Lookup {
    bool found = false;
    std::string official;
    std::vector<std::string> addrs;
};

inline Lookup lookup(const char *name, int options = 0) {
    Lookup r;
    // A null list means not found and leaves the fields at their defaults. Name and addresses are
    // copied into strings before the list is freed, so the result does not depend on it.
    struct addrinfo *ai = ns_getAddrinfoByNameEx_(name, options);
    if (ai) {
        r.found = true;
        r.official = ai->ai_canonname ? ai->ai_canonname : "";
        r.addrs = addrsOf(ai);
    }
    ns_freeaddrinfo(ai);
    return r;
}

inline struct sockaddr_storage v4(const char *text, int port = 0) {
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    struct sockaddr_in *s4 = (struct sockaddr_in *)&ss;
    s4->sin_family = AF_INET;
    s4->sin_port = htons((uint16_t)port);
    // The return value is not looked at, so a mistyped literal is not reported here.
    inet_pton(AF_INET, text, &s4->sin_addr);
    return ss;
}

} // namespace tqtest

#endif
