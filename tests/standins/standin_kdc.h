/* A Kerberos realm of its own for a test: a database in a temporary
 * directory, the distribution's KDC listening on 127.0.0.1 only, a user
 * principal with a keytab, and the environment (KRB5_CONFIG,
 * KRB5_KDC_PROFILE, KRB5CCNAME) pointed at it for the life of the object. */
#ifndef TQ_TESTS_STANDIN_KDC_H
#define TQ_TESTS_STANDIN_KDC_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/standins/testutil.h"

namespace tqtest {

struct StandinKdc {
    static constexpr const char *kRealm = "TAVQ.TEST";
    TempDir dir;
    std::string user;   /* the user principal's name, without the realm */
    std::string cache;  /* FILE: cache that KRB5CCNAME names */
    std::string keytab; /* keys of the user and of the service "svc/tavq" */
    std::string error;  /* why start() failed */
    int port = 0;
    pid_t kdc = -1;
    std::vector<std::unique_ptr<EnvGuard>> env;

    explicit StandinKdc(const std::string &userName);
    ~StandinKdc();
    StandinKdc(const StandinKdc &) = delete;
    StandinKdc &operator=(const StandinKdc &) = delete;

    /* Creates the realm and starts the KDC; false with error set. */
    bool start();
    /* kinit from the keytab into the default cache with extra options
     * (for example {"-S", "svc/tavq"} for a service ticket only). */
    bool kinit(const std::vector<std::string> &extra = {});
    /* Runs a program with its arguments; its exit status, -1 when it could
     * not run.  Output goes to the realm's log. */
    int run(const std::vector<std::string> &argv);
    /* The text a program writes on its standard output. */
    std::string output(const std::vector<std::string> &argv);

  private:
    void writeProfiles(int kdcPort);
    /* True once the KDC just spawned accepts connections on its port. */
    bool listening();
};

} // namespace tqtest

#endif
