/* A loopback stand-in of the analytics service: listens on 127.0.0.1 on a
 * port the kernel chooses and answers each HTTP request (read up to its
 * blank line, and the body its Content-Length announces) with "200 OK" and
 * a fixed body.  With keepAlive a connection serves request after request
 * until the client closes it (as the listing command's channel does);
 * otherwise it is closed after one answer.  Every wait is bounded
 * (a second per poll, ten seconds per request), and stop() ends the thread
 * at once. */
#ifndef TQ_TESTS_STANDIN_PSQ_H
#define TQ_TESTS_STANDIN_PSQ_H

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tqtest {

class StandinPsq {
  public:
    explicit StandinPsq(std::string body = "{}", bool keepAlive = false);
    ~StandinPsq();
    StandinPsq(const StandinPsq &) = delete;
    StandinPsq &operator=(const StandinPsq &) = delete;

    uint16_t port() const { return port_; }
    /* Connections accepted so far, and the requests read on them. */
    int connections() const;
    std::vector<std::string> requests() const;
    void stop();

  private:
    void run();
    void answer(int fd);

    std::string body_;
    bool keepAlive_ = false;
    int fd_ = -1;
    uint16_t port_ = 0;
    int accepted_ = 0;
    std::vector<std::string> requests_;
    mutable std::mutex mu_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace tqtest

#endif
