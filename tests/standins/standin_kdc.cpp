/*
 * Sets up a private Kerberos realm for a test by running the system's Kerberos programs as child
 * processes. start() writes the profiles, points the environment at them, creates the database,
 * principals and keytab, then launches the KDC on a free port and waits until it answers. The
 * children inherit the environment, so the guards have to be in place before the first tool runs.
 * kinit() relies on the keytab and port that start() produced.
 */
#include "tests/standins/standin_kdc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tqtest {

namespace {

const char *const kKdcBin = "/usr/sbin/krb5kdc";
const char *const kDbUtil = "/usr/sbin/kdb5_util";
const char *const kAdmin = "/usr/sbin/kadmin.local";
const char *const kKinit = "/usr/bin/kinit";

/* A port that is free on 127.0.0.1 for both TCP and UDP just now. */
int freePort() {
    // The kernel picks a TCP port (sin_port is 0), getsockname() writes it back into a, and the
    // UDP socket then tries the same number. If TCP gets 40001 but UDP 40001 is taken, both
    // sockets are closed and another round starts. After 20 rounds, or on a socket error, the
    // result is 0.
    for (int attempt = 0; attempt < 20; attempt++) {
        int t = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (t < 0) return 0;
        if (bind(t, (struct sockaddr *)&a, sizeof a) != 0 ||
            getsockname(t, (struct sockaddr *)&a, &len) != 0) {
            close(t);
            return 0;
        }
        int u = socket(AF_INET, SOCK_DGRAM, 0);
        bool udpFree = u >= 0 && bind(u, (struct sockaddr *)&a, sizeof a) == 0;
        int port = ntohs(a.sin_port);
        if (u >= 0) close(u);
        close(t);
        if (udpFree) return port;
    }
    return 0;
}

// Returns the child's pid, or -1 when fork() fails; the child itself never returns from here. A
// negative outFd or errFd leaves that stream as inherited. argv[0] must be a path, since execv()
// does not search PATH.
pid_t spawn(const std::vector<std::string> &argv, int outFd, int errFd) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    if (outFd >= 0) dup2(outFd, 1);
    if (errFd >= 0) dup2(errFd, 2);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit() leaves alone the exit handlers and stdio buffers copied from the test process.
    // waitFor() reports this case as 127, not as -1.
    _exit(127);
}

// Reaps the child. A program that exits with 3 gives 3; a failed fork, a failed wait or a death by
// signal gives -1.
int waitFor(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

StandinKdc::StandinKdc(const std::string &userName) : user(userName) {
    cache = "FILE:" + dir.file("cc");
    keytab = dir.file("tavq.keytab");
}

StandinKdc::~StandinKdc() {
    // The test matters: kill() with pid -1 would signal every process the user may signal. The KDC
    // is reaped here, before the members, and with them its directory, are destroyed.
    if (kdc > 0) {
        kill(kdc, SIGTERM);
        waitpid(kdc, nullptr, 0);
    }
}

int StandinKdc::run(const std::vector<std::string> &argv) {
    // Opened for appending, so the output of successive programs accumulates in one log.
    int log = open(dir.file("programs.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int rc = waitFor(spawn(argv, log, log));
    if (log >= 0) close(log);
    return rc;
}

// Both streams go to one file that each call truncates, so error messages are part of the text.
// The exit status is dropped.
std::string StandinKdc::output(const std::vector<std::string> &argv) {
    std::string out = dir.file("output.txt");
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    waitFor(spawn(argv, fd, fd));
    if (fd >= 0) close(fd);
    return readFile(out);
}

bool StandinKdc::start() {
    for (const char *bin : {kKdcBin, kDbUtil, kAdmin, kKinit}) {
        if (access(bin, X_OK) != 0) {
            error = std::string(bin) + " is missing (Debian's krb5-kdc, krb5-admin-server and krb5-user)";
            return false;
        }
    }
    std::string d = dir.path, r = kRealm;
    dir.write("kadm5.acl", "");
    env.emplace_back(new EnvGuard("KRB5_CONFIG", dir.file("krb5.conf").c_str()));
    env.emplace_back(new EnvGuard("KRB5_KDC_PROFILE", dir.file("kdc.conf").c_str()));
    env.emplace_back(new EnvGuard("KRB5CCNAME", cache.c_str()));
    env.emplace_back(new EnvGuard("KRB5_TRACE", nullptr));
    /* The database does not depend on the port: the tools read only the
     * realm's paths, so a first profile with port 0 serves them. */
    writeProfiles(0);
    // -s stashes the master key in the file that kdc.conf names, so the later tools and the KDC
    // open the database without asking for a password; their standard input is /dev/null.
    if (run({kDbUtil, "-r", r, "create", "-s", "-P", "master-of-the-test-realm"}) != 0) {
        error = "kdb5_util create failed";
        return false;
    }
    // The order counts: ktadd needs principals that exist. -norandkey exports the present keys
    // instead of generating new ones. The krbtgt principal gets the 7 days too, because the KDC
    // limits a renewable ticket by both the client's and the server's maximum.
    for (const std::string &q :
         {"addprinc -randkey -maxrenewlife \"7 days\" " + user, std::string("addprinc -randkey svc/tavq"),
          "modprinc -maxrenewlife \"7 days\" krbtgt/" + r, "ktadd -k " + keytab + " -norandkey " + user,
          "ktadd -k " + keytab + " -norandkey svc/tavq"}) {
        if (run({kAdmin, "-r", r, "-q", q}) != 0) {
            error = "kadmin.local failed: " + q;
            return false;
        }
    }
    /* A port found free can be taken by a parallel test before the KDC
     * binds it: a KDC that dies, or does not listen in time, is started
     * again on another port. */
    for (int attempt = 0; attempt < 5; attempt++) {
        port = freePort();
        if (port == 0) {
            error = "no free port on 127.0.0.1";
            return false;
        }
        // Both files are rewritten with the real port, so the client library and the KDC agree on
        // it.
        writeProfiles(port);
        // listening() takes a non-empty pid file as a sign of readiness, so one left by the
        // previous attempt has to go first.
        unlink(dir.file("kdc.pid").c_str());
        int log = open(dir.file("kdc.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // -n keeps the KDC in the foreground, so the pid from spawn() is the daemon's own and can
        // be signalled and reaped.
        kdc = spawn({kKdcBin, "-n", "-r", r, "-P", dir.file("kdc.pid")}, log, log);
        if (log >= 0) close(log);
        if (kdc < 0) {
            error = "krb5kdc did not start";
            return false;
        }
        if (listening()) return true;
        kill(kdc, SIGTERM);
        waitpid(kdc, nullptr, 0);
        // Marks the child as reaped, so the destructor does not signal a pid that may belong to
        // another process by then.
        kdc = -1;
    }
    error = "krb5kdc did not listen on 127.0.0.1: " + readFile(dir.file("kdc.out"));
    return false;
}

void StandinKdc::writeProfiles(int kdcPort) {
    std::string p = std::to_string(kdcPort), d = dir.path, r = kRealm;
    // The DNS lookups are off so that the realm is found from this file alone. A
    // udp_preference_limit of 1 makes clients try TCP first, the transport that listening()
    // probes.
    dir.write("krb5.conf", "[libdefaults]\n default_realm = " + r +
                               "\n dns_lookup_kdc = false\n dns_lookup_realm = false\n rdns = false\n"
                               " forwardable = true\n udp_preference_limit = 1\n"
                               "[realms]\n " +
                               r + " = {\n  kdc = 127.0.0.1:" + p + "\n }\n");
    dir.write("kdc.conf", "[kdcdefaults]\n kdc_listen = 127.0.0.1:" + p + "\n kdc_tcp_listen = 127.0.0.1:" +
                              p + "\n[realms]\n " + r + " = {\n  database_name = " + d +
                              "/principal\n  key_stash_file = " + d + "/stash\n  acl_file = " + d +
                              "/kadm5.acl\n  max_life = 10h\n  max_renewable_life = 7d\n }\n"
                              "[logging]\n kdc = FILE:" +
                              d + "/kdc.log\n");
}

// Ends in one of three ways: the child has exited (false), its pid file has content and a TCP
// connect succeeds (true), or the steps run out (false).
bool StandinKdc::listening() {
    /* Bounded: up to 30 s on a loaded machine, in 50 ms steps. */
    for (int step = 0; step < 600; step++) {
        // WNOHANG returns 0 while the KDC runs and its pid once it has exited, for instance
        // because its port was taken.
        if (waitpid(kdc, nullptr, WNOHANG) == kdc) return false;
        /* The KDC writes its pid file once its sockets are set up. */
        if (!readFile(dir.file("kdc.pid")).empty()) {
            int t = socket(AF_INET, SOCK_STREAM, 0);
            struct sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons((uint16_t)port);
            bool up = t >= 0 && connect(t, (struct sockaddr *)&a, sizeof a) == 0;
            if (t >= 0) close(t);
            if (up) return true;
        }
        struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

bool StandinKdc::kinit(const std::vector<std::string> &extra) {
    std::vector<std::string> argv = {kKinit, "-k", "-t", keytab};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(user + "@" + kRealm);
    /* The KDC needs a moment to listen after it started: bounded retries. */
    for (int attempt = 0; attempt < 50; attempt++) {
        // Any non-zero status is retried, so a lasting error such as a wrong option also goes
        // through all 50 attempts, at least 5 seconds of pauses.
        if (run(argv) == 0) return true;
        struct timespec pause = {0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    error = "kinit did not get a ticket";
    return false;
}

} // namespace tqtest
