/* A loopback stand-in for the remote file server task that the remote
 * execution server starts on another host.  It listens on 127.0.0.1 on a
 * port the kernel chose (a test makes the stand-in GAX report that port
 * for the task) and performs each request on the local file system:
 *
 *     tqtest::StandinRfServer rf;
 *     rf.start();
 *     gax.on(GAX_RTASK, {.code = rf.port()});
 *     ... tq_ropen("gaxhost", path, ...) ...
 *     EXPECT_EQ(rf.count(RF_OPEN), 1);
 *
 * fail(code, errno) makes every later request of that code fail with the
 * portable number of that errno; readSurplus sends that many bytes more
 * than a read asked for; mountHost is the answer to the mount-host
 * request.  Every wait is bounded. */
#ifndef TQ_TESTS_STANDIN_RFSERVER_H
#define TQ_TESTS_STANDIN_RFSERVER_H

#include <stdint.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tqtest {

class StandinRfServer {
  public:
    StandinRfServer();
    ~StandinRfServer();
    StandinRfServer(const StandinRfServer &) = delete;
    StandinRfServer &operator=(const StandinRfServer &) = delete;

    void start();
    void stop();
    uint16_t port() const { return port_; }

    void fail(int code, int err);
    std::atomic<int> readSurplus{0};
    void setMountHost(const std::string &h);

    int count(int code) const;
    int connections() const;
    /* Connections that ended with a terminate request. */
    int terminated() const;
    /* The paths of the requests that named one, in order. */
    std::vector<std::string> paths() const;

  private:
    void run();
    bool serveOne(int fd);

    int fd_ = -1;
    uint16_t port_ = 0;
    std::map<int, int> failures_;
    std::map<int, int> counts_;
    std::vector<std::string> paths_;
    std::string mountHost_ = "mnthost";
    int accepted_ = 0;
    int terminated_ = 0;
    mutable std::mutex mu_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

} // namespace tqtest

#endif
