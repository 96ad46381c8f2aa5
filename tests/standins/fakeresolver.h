/* A resolver for tests of the host name service: answers from a table,
 * counts the questions, and can hang or note which process asked. */
#ifndef TQ_TESTS_FAKERESOLVER_H
#define TQ_TESTS_FAKERESOLVER_H

#include <netdb.h>
#include <time.h>

#include <string>
#include <vector>

namespace tqtest {

struct FakeHost {
    std::string canon;              /* canonical name the resolver gives */
    std::vector<std::string> addrs; /* address literals, in order */
};

/* Puts the fake resolver (and a fake clock at `start`) in place of the
 * real ones; the table starts empty. */
void fakeResolverInstall(time_t start = 1000000);
void fakeResolverAdd(const std::string &name, const FakeHost &host);
void fakeResolverRemove(const std::string &name);
/* Questions for the name hang for a minute in any process but the one
 * that installed the fake (that is, in a resolver probe child). */
void fakeResolverHang(const std::string &name);
/* Forward questions asked for a name in this process. */
int fakeResolverCalls(const std::string &name);
/* Every question (any process) appends "<pid> <name>\n" to this file. */
void fakeResolverLogTo(const std::string &path);

/* An address-info list of the literals (IPv4 or IPv6) in their order,
 * the canonical name (unless null) on its head, as a resolver hands it
 * out: every piece on the heap, released by the library's freeaddrinfo. */
struct addrinfo *fakeAddrinfo(const std::vector<std::string> &addrs, int socktype = 0,
                              const char *canon = nullptr);
/* The release of such a list, for a resolver of a test's own that hands
 * out fakeAddrinfo lists (the C library's freeaddrinfo does not free the
 * addresses, which it allocates with their node). */
void fakeAddrinfoFree(struct addrinfo *ai);

void fakeClockSet(time_t now);
void fakeClockAdvance(time_t seconds);

} // namespace tqtest

#endif
