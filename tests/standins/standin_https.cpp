/*
 * Makes self-signed certificates with OpenSSL and answers HTTP requests over TLS. The constructor
 * loads the certificate, opens the listener and starts the thread, so there is no separate start
 * call. The accept loop hands each connection to serve(), which does the handshake, gathers head
 * and body, records the request and then asks the handler for the answer. The recorded requests
 * and the refusal count are shared with the test's thread under mu_; the handler runs on the
 * serving side without that lock. HttpRequest keeps the raw head and body and searches them anew
 * at each call.
 */
#include "tests/standins/standin_https.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "tests/standins/standin_server.h"

namespace tqtest {

namespace {

// The free function is part of the type, so the smart pointers below carry no deleter value and
// release their object on every early return or throw.
template <typename T, void (*F)(T *)> struct Free {
    void operator()(T *p) const { F(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Free<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Free<BIO, BIO_free_all>>;

std::string bioText(BIO *b) {
    char *data = nullptr;
    // The bytes belong to the BIO and have no terminating null, so they are copied by length while
    // the BIO lives.
    long n = BIO_get_mem_data(b, &data);
    return std::string(data, (size_t)n);
}

bool addExt(X509 *x, int nid, const std::string &value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate, as it signs itself. The "hash" key identifier
    // is computed from the subject's public key, which must therefore be set before this is
    // called.
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) return false;
    // X509_add_ext stores a copy, so ext is freed here whether or not it succeeded; -1 appends it
    // at the end.
    bool ok = X509_add_ext(x, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    // For " abc " the first kept index is 1 and the last is 3, so 3 characters remain.
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

/* The value of attribute name="..." in a Content-Disposition line. */
bool dispositionValue(const std::string &line, const std::string &attr, std::string *out) {
    // The leading "; " keeps a search for name from matching inside filename="...".
    std::string key = "; " + attr + "=\"";
    size_t at = line.find(key);
    if (at == std::string::npos) return false;
    size_t from = at + key.size(), end = line.find('"', from);
    if (end == std::string::npos) return false;
    *out = line.substr(from, end - from);
    return true;
}

/* Reads from ssl until the buffer holds n bytes beyond start (or the head
 * when n is 0); false on end, error or time-out. */
bool readSome(SSL *ssl, std::string &buf) {
    char chunk[16384];
    int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0) return false;
    buf.append(chunk, (size_t)n);
    return true;
}

bool writeAllSsl(SSL *ssl, const std::string &s) {
    size_t put = 0;
    while (put < s.size()) {
        int n = SSL_write(ssl, s.data() + put, (int)(s.size() - put));
        if (n <= 0) return false;
        put += (size_t)n;
    }
    return true;
}

} // namespace

TestCert makeTestCert(const std::vector<std::string> &ips, const std::vector<std::string> &dnsNames) {
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr x(X509_new());
    if (!key || !x) throw std::runtime_error("test certificate: no key");
    // The stored number is one below the version's name: 2 means X.509 v3, the version that allows
    // extensions.
    X509_set_version(x.get(), 2);
    static long serial = 1;
    // The counter tells apart the certificates of one process, the pid those of different
    // processes: pid 1234 gives 1234001, then 1234002.
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serial++ + (long)getpid() * 1000);
    // Valid from an hour ago until a day from now, so a client clock slightly behind still accepts
    // it.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 86400);
    X509_set_pubkey(x.get(), key.get());
    X509_NAME *name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char *)"tavq test portal", -1, -1,
                               0);
    X509_set_issuer_name(x.get(), name);
    std::string san;
    for (const std::string &ip : ips)
        san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
    for (const std::string &dns : dnsNames)
        san += (san.empty() ? "" : ",") + std::string("DNS:") + dns;
    // The signature covers everything set before it, so X509_sign comes last; it returns the
    // signature's size, 0 on failure.
    if (!addExt(x.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExt(x.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExt(x.get(), NID_subject_key_identifier, "hash") ||
        (!san.empty() && !addExt(x.get(), NID_subject_alt_name, san)) ||
        X509_sign(x.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("test certificate: cannot sign");
    BioPtr c(BIO_new(BIO_s_mem())), k(BIO_new(BIO_s_mem()));
    if (!c || !k || PEM_write_bio_X509(c.get(), x.get()) != 1 ||
        PEM_write_bio_PrivateKey(k.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("test certificate: cannot write");
    return TestCert{bioText(c.get()), bioText(k.get())};
}

std::vector<std::string> HttpRequest::headers(const std::string &name) const {
    std::vector<std::string> out;
    // Starts at the end of the request line, which is thereby skipped. The head ends with a line
    // break, so at the last one pos + 2 equals its size and the loop stops.
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head.size()) {
        size_t start = pos + 2;
        pos = head.find("\r\n", start);
        std::string line = head.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        size_t colon = line.find(':');
        // Comparing the colon's place with the name's length demands a full match; a line without
        // a colon gives npos and is passed over.
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0)
            out.push_back(trim(line.substr(colon + 1)));
    }
    return out;
}

std::string HttpRequest::header(const std::string &name) const {
    std::vector<std::string> all = headers(name);
    return all.empty() ? "" : all[0];
}

bool HttpRequest::formField(const std::string &name, std::string *content, std::string *fileName) const {
    std::string type = header("Content-Type");
    size_t at = type.find("boundary=");
    if (at == std::string::npos) return false;
    // All that follows "boundary=" is taken, so the parameter is expected last and unquoted.
    std::string boundary = "--" + type.substr(at + 9);
    size_t pos = body.find(boundary);
    while (pos != std::string::npos) {
        size_t partStart = pos + boundary.size();
        // A boundary followed by "--" is the closing one; no parts come after it.
        if (body.compare(partStart, 2, "--") == 0) break;
        size_t headEnd = body.find("\r\n\r\n", partStart);
        // The line break before a boundary belongs to the delimiter, not to the content. With
        // headEnd 40 and next 49 the content is the 5 bytes from 44.
        size_t next = body.find("\r\n" + boundary, partStart);
        if (headEnd == std::string::npos || next == std::string::npos || headEnd > next) break;
        std::string partHead = body.substr(partStart, headEnd - partStart);
        std::string got;
        if (dispositionValue(partHead, "name", &got) && got == name) {
            if (content) *content = body.substr(headEnd + 4, next - headEnd - 4);
            if (fileName && !dispositionValue(partHead, "filename", fileName)) fileName->clear();
            return true;
        }
        // Steps over that line break, so pos stands on the boundary's dashes again.
        pos = next + 2;
    }
    return false;
}

std::string HttpRequest::formField(const std::string &name) const {
    std::string content;
    // A missing field and an empty one look the same here; the other overload tells them apart.
    return formField(name, &content) ? content : "";
}

StandinHttps::StandinHttps(const TestCert &cert, Handler handler) : handler_(std::move(handler)) {
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    ctx_ = ctx;
    BioPtr c(BIO_new_mem_buf(cert.certPem.data(), (int)cert.certPem.size()));
    BioPtr k(BIO_new_mem_buf(cert.keyPem.data(), (int)cert.keyPem.size()));
    CertPtr x(c ? PEM_read_bio_X509(c.get(), nullptr, nullptr, nullptr) : nullptr);
    KeyPtr key(k ? PEM_read_bio_PrivateKey(k.get(), nullptr, nullptr, nullptr) : nullptr);
    if (ctx == nullptr || !x || !key || SSL_CTX_use_certificate(ctx, x.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, key.get()) != 1) {
        // A constructor that throws never runs its destructor, so both failure paths free the
        // context themselves.
        if (ctx) SSL_CTX_free(ctx);
        throw std::runtime_error("HTTPS stand-in: cannot load the certificate");
    }
    fd_ = listenLoopback(&port_);
    if (fd_ < 0) {
        SSL_CTX_free(ctx);
        throw std::runtime_error("HTTPS stand-in cannot listen");
    }
    // Started last, because the thread uses the listener, the context and the handler at once.
    thread_ = std::thread([this] { run(); });
}

StandinHttps::~StandinHttps() {
    // The thread makes its SSL objects from the context, so it must have ended before the context
    // is freed.
    stop();
    SSL_CTX_free(static_cast<SSL_CTX *>(ctx_));
}

void StandinHttps::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    // Lets stop() run again, from the destructor too, without closing a descriptor number that may
    // since belong to something else.
    fd_ = -1;
}

std::string StandinHttps::url() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::vector<HttpRequest> StandinHttps::requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_;
}

int StandinHttps::refusedHandshakes() const {
    std::lock_guard<std::mutex> g(mu_);
    return refused_;
}

void StandinHttps::run() {
    acceptLoop(fd_, stopping_, [this](int c) {
        // The SSL calls in serve() take no time limit of their own; these socket time-outs bound
        // the reads and writes beneath them.
        struct timeval tv = {10, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        serve(c);
    });
}

void StandinHttps::serve(int fd) {
    SSL *ssl = SSL_new(static_cast<SSL_CTX *>(ctx_));
    if (ssl == nullptr) return;
    // This does not hand over the descriptor: SSL_free leaves it open, and serve() does not close
    // it.
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        std::lock_guard<std::mutex> g(mu_);
        refused_++;
        SSL_free(ssl);
        // Keeps this connection's errors from staying in the thread's error queue for the next
        // one.
        ERR_clear_error();
        return;
    }
    std::string buf;
    size_t headEnd;
    while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos)
        if (!readSome(ssl, buf)) {
            SSL_free(ssl);
            return;
        }
    HttpRequest req;
    // Keeps the last header's line break, which headers() relies on to end its loop.
    req.head = buf.substr(0, headEnd + 2);
    std::string first = req.head.substr(0, req.head.find("\r\n"));
    size_t blank = first.find(' ');
    req.method = first.substr(0, blank);
    // The target lies between the first and the last blank: in "GET /a HTTP/1.1" these are at 3
    // and 6, giving 2 characters from 4.
    req.target = first.substr(blank + 1, first.rfind(' ') - blank - 1);
    // A read may go past the head, so the body's first bytes can already be in buf.
    std::string rest = buf.substr(headEnd + 4);
    // Without a Content-Length the text is empty and converts to 0, so no body is awaited.
    size_t want = (size_t)strtoull(req.header("Content-Length").c_str(), nullptr, 10);
    bool ok = true;
    // A client whose whole body has already arrived is not waiting for the interim answer.
    if (strcasecmp(req.header("Expect").c_str(), "100-continue") == 0 && rest.size() < want)
        ok = writeAllSsl(ssl, "HTTP/1.1 100 Continue\r\n\r\n");
    while (ok && rest.size() < want)
        ok = readSome(ssl, rest);
    req.body = rest.substr(0, want);
    // A request whose body broke off is neither recorded nor answered.
    if (ok) {
        {
            std::lock_guard<std::mutex> g(mu_);
            requests_.push_back(req);
        }
        HttpAnswer a = handler_ ? handler_(req) : HttpAnswer{};
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + (a.status == 200 ? " OK" : " Refused") +
                          "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(a.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + a.body;
        // The closing alert is sent only after a complete answer, so the client can tell its end
        // from a cut connection.
        if (writeAllSsl(ssl, out)) SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ERR_clear_error();
}

} // namespace tqtest
