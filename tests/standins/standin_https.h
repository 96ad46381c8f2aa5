/* A loopback HTTPS stand-in of a web service, with a test certificate
 * made at run time.
 *
 *     tqtest::TestCert cert = tqtest::makeTestCert({"127.0.0.1"}, {});
 *     tqtest::StandinHttps srv(cert, [](const tqtest::HttpRequest &r) {
 *         return tqtest::HttpAnswer{200, "3~done"};
 *     });
 *     ... the client talks to srv.url() trusting cert.certPem ...
 *     srv.stop();
 *     srv.requests()[0].formField("command")
 *
 * makeTestCert gives a fresh self-signed certificate (its own authority)
 * for the IP addresses and DNS names given in its subject alternative
 * names, with its private key, both in PEM.
 *
 * The server listens on 127.0.0.1 on a port the kernel chooses and serves
 * one request per connection: the request head up to its blank line, then
 * the body its Content-Length announces (a client's "Expect: 100-continue"
 * is answered), then the handler's answer with "Connection: close".  A
 * client that refuses the certificate ends its connection in the
 * handshake; those are counted in refusedHandshakes().  Every wait is
 * bounded (a tenth of a second per poll, ten seconds per read), and stop()
 * ends the thread; requests() may be read at any time.  The constructor
 * throws std::runtime_error when it cannot listen or load the certificate. */
#ifndef TQ_TESTS_STANDIN_HTTPS_H
#define TQ_TESTS_STANDIN_HTTPS_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tqtest {

struct TestCert {
    std::string certPem;
    std::string keyPem;
};

TestCert makeTestCert(const std::vector<std::string> &ips, const std::vector<std::string> &dnsNames);

struct HttpRequest {
    std::string method, target, head, body;
    /* The value of the first header named name (case ignored), without
     * the blanks around it; empty when there is none. */
    std::string header(const std::string &name) const;
    /* Every value of the headers named name, in order. */
    std::vector<std::string> headers(const std::string &name) const;
    /* A multipart/form-data field's content, and the file name its part
     * announces; false when the body has no such field. */
    bool formField(const std::string &name, std::string *content, std::string *fileName = nullptr) const;
    std::string formField(const std::string &name) const;
};

struct HttpAnswer {
    int status = 200;
    std::string body;
};

class StandinHttps {
  public:
    using Handler = std::function<HttpAnswer(const HttpRequest &)>;
    StandinHttps(const TestCert &cert, Handler handler);
    ~StandinHttps();
    StandinHttps(const StandinHttps &) = delete;
    StandinHttps &operator=(const StandinHttps &) = delete;

    uint16_t port() const { return port_; }
    /* "https://127.0.0.1:<port>" */
    std::string url() const;
    std::vector<HttpRequest> requests() const;
    int refusedHandshakes() const;
    void stop();

  private:
    void run();
    void serve(int fd);

    Handler handler_;
    void *ctx_ = nullptr;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::vector<HttpRequest> requests_;
    int refused_ = 0;
    mutable std::mutex mu_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace tqtest

#endif
