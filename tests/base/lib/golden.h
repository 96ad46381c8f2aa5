/* Reads the hand-written golden byte vectors of tests/vectors: a file holds
 * sections "[name]" of hex bytes; '#' starts a comment. */
#ifndef TQ_TESTS_GOLDEN_H
#define TQ_TESTS_GOLDEN_H

#include "base/lib/lib.xdrmem.h"
#include <string.h>

#include "base/lib/lib.kephdr.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tqtest {

inline std::vector<unsigned char> golden(const std::string &file, const std::string &name) {
    std::ifstream in(std::string(TQ_TEST_SOURCE_DIR) + "/vectors/" + file);
    if (!in) throw std::runtime_error("no vector file " + file);
    std::vector<unsigned char> out;
    bool inSection = false, found = false;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream ws(line);
        std::string tok;
        while (ws >> tok) {
            if (tok.front() == '[') {
                inSection = tok == "[" + name + "]";
                found = found || inSection;
                continue;
            }
            if (!inSection) continue;
            if (tok.size() != 2 || !isxdigit((unsigned char)tok[0]) || !isxdigit((unsigned char)tok[1]))
                throw std::runtime_error("bad byte " + tok + " in " + name);
            out.push_back((unsigned char)std::stoul(tok, nullptr, 16));
        }
    }
    if (!found) throw std::runtime_error("no vector " + name + " in " + file);
    return out;
}

/* An encode stream over a zeroed buffer; bytes() gives what was written. */
struct EncBuf {
    std::vector<char> buf;
    XDR x;
    explicit EncBuf(size_t n = 4096) : buf(n, 0) { tq_xdrMemCreate(&x, buf.data(), (u_int)n, XDR_ENCODE); }
    ~EncBuf() { xdr_destroy(&x); }
    std::vector<unsigned char> bytes() { return {buf.begin(), buf.begin() + xdr_getpos(&x)}; }
};

/* A decode stream over a copy of the given bytes. */
struct DecBuf {
    std::vector<char> buf;
    XDR x;
    explicit DecBuf(const std::vector<unsigned char> &b) : buf(b.begin(), b.end()) {
        if (buf.empty()) buf.push_back(0);
        tq_xdrMemCreate(&x, buf.data(), (u_int)b.size(), XDR_DECODE);
    }
    ~DecBuf() { xdr_destroy(&x); }
    u_int pos() { return xdr_getpos(&x); }
};

/* A zeroed message header of the given peer version and feature bits. */
inline TAVHeader hdrV(int v, int reserved0 = 0) {
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = (uint8_t)v;
    h.reserved0 = (int16_t)reserved0;
    return h;
}

} // namespace tqtest

#endif
