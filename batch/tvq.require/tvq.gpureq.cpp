/* GPU requirement texts: parser, writer and vendor table. */
#include "batch/tvq.require/tvq.gpureq.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.number.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.reqterms.h"

const struct gpuVendorMap gpuVendorStrMapping[2] = {{2, "nvidia"}, {1, "amd"}};

namespace {

using tvqReq::same;
using tvqReq::trimmed;

/* Smallest model or memory number that counts as a size. */
const double kMinSize = 1e-11;

/* 1 to 2147483646, else the failure marker. */
int positiveInt(const std::string &text) {
    return my_atoi(text.c_str(), 2147483647, 0);
}

/* "yes" 1, "no" 0, else -1. */
int yesNo(const std::string &value) {
    if (same(value, "yes")) return 1;
    if (same(value, "no")) return 0;
    return -1;
}

/* Stores text in a text field when it fits. */
bool store(char (&field)[GPUREQ_TEXTLEN], const std::string &text) {
    if (text.size() >= GPUREQ_TEXTLEN) return false;
    memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

/* A memory size with a unit letter in the cluster's memory unit, printed
 * with "%lf"; false when it is no such size or below minimum. */
bool convertedSize(const std::string &text, double minimum, std::string &out) {
    if (!isanumber_(text.c_str())) {
        double v = convCustomizedUnit4Resreq(text.c_str(), 0);
        if (!(v >= minimum)) return false;
        char buf[512];
        snprintf(buf, sizeof buf, "%lf", v);
        out = buf;
        return true;
    }
    if (!(strtod(text.c_str(), nullptr) >= minimum)) return false;
    out = text;
    return true;
}

int parseNum(const std::string &value, struct GpuReq *req) {
    size_t slash = value.find('/');
    std::string count = value;
    int unit = 0;
    if (slash != std::string::npos) {
        /* The scope is checked first: num=x/Task is a syntax error. */
        std::string scope = value.substr(slash + 1);
        if (scope == "task")
            unit = GPU_NUM_UNIT_TASK;
        else if (scope == "host")
            unit = GPU_NUM_UNIT_HOST;
        else
            return TVQE_GPUREQ_SYNTAX;
        count = value.substr(0, slash);
    }
    int n = positiveInt(count);
    if (n == TQ_ATOI_FAIL) return TVQE_GPUREQ_NUM;
    req->num = n;
    req->numUnit = unit;
    return 0;
}

int parseMps(const std::string &value, struct GpuReq *req) {
    int bits = 0;
    std::string head = value;
    size_t comma = value.find(',');
    if (comma != std::string::npos) {
        if (comma == 0) return TVQE_GPUREQ_MPS;
        std::string rest = trimmed(value.substr(comma + 1));
        if (rest.empty()) return TVQE_GPUREQ_MPS;
        size_t from = 0;
        for (;;) {
            size_t next = rest.find(',', from);
            std::string piece =
                rest.substr(from, next == std::string::npos ? std::string::npos : next - from);
            if (same(piece, "shared"))
                bits |= GPU_MPS_SHARED;
            else if (same(piece, "nocvd"))
                bits |= GPU_MPS_NOCVD;
            else
                return TVQE_GPUREQ_MPS;
            if (next == std::string::npos) break;
            from = next + 1;
        }
        head = trimmed(value.substr(0, comma));
    }
    if (same(head, "yes") || same(head, "default"))
        bits |= GPU_MPS_YES;
    else if (same(head, "per_socket"))
        bits |= GPU_MPS_PER_SOCKET;
    else if (same(head, "per_gpu"))
        bits |= GPU_MPS_PER_GPU;
    else if (same(head, "no")) {
        /* "no" cannot share; it drops ",nocvd". */
        if (bits & GPU_MPS_SHARED) return TVQE_GPUREQ_MPS;
        bits = 0;
    } else
        return TVQE_GPUREQ_MPS;
    req->mps = bits;
    return 0;
}

int parseModel(const std::string &value, struct GpuReq *req) {
    if (value.size() >= GPUREQ_TEXTLEN) return TVQE_GPUREQ_MODEL;
    size_t dash = value.find('-');
    std::string stored = value;
    if (dash != std::string::npos) {
        if (dash == 0) return TVQE_GPUREQ_MODEL;
        std::string size;
        if (!convertedSize(value.substr(dash + 1), kMinSize, size)) return TVQE_GPUREQ_MODEL;
        stored = value.substr(0, dash + 1) + size;
    }
    /* A converted size can be longer than what was written. */
    return store(req->gmodel, stored) ? 0 : TVQE_GPUREQ_MODEL;
}

int parseMem(const std::string &value, struct GpuReq *req) {
    if (value.size() >= GPUREQ_TEXTLEN) return TVQE_GPUREQ_MEM;
    std::string stored;
    if (isanumber_(value.c_str())) {
        if (!(strtod(value.c_str(), nullptr) >= kMinSize)) return TVQE_GPUREQ_MEM;
        stored = value;
    } else if (!convertedSize(value, 0, stored)) {
        return TVQE_GPUREQ_MEM;
    }
    return store(req->gmem, stored) ? 0 : TVQE_GPUREQ_MEM;
}

/* Which keys the text gave. */
struct Given {
    bool num = false, mode = false, mps = false, jExclusive = false, block = false, gpack = false;
    bool gmodel = false, gmem = false, gtile = false, nvlink = false, glink = false;
};

int parseTerm(const std::string &key, const std::string &value, struct GpuReq *req, Given &given) {
    if (same(key, "num")) {
        given.num = true;
        return parseNum(value, req);
    }
    if (same(key, "mode")) {
        given.mode = true;
        if (same(value, "shared"))
            req->mode = 0;
        else if (same(value, "exclusive_process"))
            req->mode = 3;
        else
            return TVQE_GPUREQ_MODE;
        return 0;
    }
    if (same(key, "mps")) {
        given.mps = true;
        return parseMps(value, req);
    }
    if (same(key, "j_exclusive")) {
        given.jExclusive = true;
        return (req->jExclusive = yesNo(value)) < 0 ? TVQE_GPUREQ_JEXCLUSIVE : 0;
    }
    if (same(key, "gmodel")) {
        given.gmodel = true;
        return parseModel(value, req);
    }
    if (same(key, "gmem")) {
        given.gmem = true;
        return parseMem(value, req);
    }
    if (same(key, "gtile")) {
        given.gtile = true;
        if (value.size() >= GPUREQ_TEXTLEN) return TVQE_GPUREQ_TILE;
        if (value != GPU_TILE_NONE && positiveInt(value) == TQ_ATOI_FAIL) return TVQE_GPUREQ_TILE;
        store(req->gtile, value);
        return 0;
    }
    if (same(key, "nvlink") || same(key, "glink")) {
        bool nv = same(key, "nvlink");
        (nv ? given.nvlink : given.glink) = true;
        if (!same(value, "yes")) return nv ? TVQE_GPUREQ_NVLINK : TVQE_GPUREQ_GLINK;
        req->glink = 1;
        return 0;
    }
    const struct {
        const char *key;
        int GpuReq::*field;
        bool Given::*given;
        int error;
    } flags[] = {{"block", &GpuReq::block, &Given::block, TVQE_GPUREQ_BLOCK},
                 {"gpack", &GpuReq::gpack, &Given::gpack, TVQE_GPUREQ_GPACK},
                 {"aff", &GpuReq::aff, nullptr, TVQE_GPUREQ_AFF}};
    for (const auto &f : flags)
        if (same(key, f.key)) {
            if (f.given) given.*f.given = true;
            return (req->*f.field = yesNo(value)) < 0 ? f.error : 0;
        }
    if (same(key, "gvendor")) {
        req->gvendor = getGpuVendorByStr(value.c_str());
        return req->gvendor < 0 ? TVQE_GPUREQ_VENDOR : 0;
    }
    return TVQE_GPUREQ_SYNTAX;
}

int parse(const char *text, struct GpuReq *req) {
    req->num = 0;
    req->mps = 0;
    req->mode = req->aff = req->block = req->gpack = req->glink = req->gvendor = -1;
    req->numUnit = 0;
    Given given;
    tvqReq::TermRules rules = {767, true, TVQE_GPUREQ_SYNTAX};
    int rc = tvqReq::forEachTerm(text, rules, [&](const std::string &key, const std::string &value) {
        return parseTerm(key, value, req, given);
    });
    if (rc != 0) return rc;
    if (!given.num && (given.gmodel || given.gmem || given.gtile || given.nvlink || given.glink))
        return TVQE_GPUREQ_SYNTAX;
    if (given.num && given.gtile && strcmp(req->gtile, GPU_TILE_NONE) != 0 &&
        req->num % atoi(req->gtile) != 0)
        return TVQE_GPUREQ_TILE;
    if (given.nvlink && given.glink) return TVQE_GPUREQ_GLINK_NVLINK;
    if (!given.num) req->num = -1;
    if (!given.mode) req->mode = 4;
    if (!given.mps) req->mps = -1;
    if (!given.jExclusive) req->jExclusive = -1;
    if (!given.block) req->block = -1;
    if (!given.gpack) req->gpack = -1;
    return 0;
}

/* "<text up to the first '-'><number after it with two decimals>". */
std::string modelText(const char *model) {
    const char *dash = strchr(model, '-');
    if (dash == nullptr) return model;
    char buf[512];
    snprintf(buf, sizeof buf, "%.2lf", strtod(dash + 1, nullptr));
    return std::string(model, static_cast<size_t>(dash - model + 1)) + buf;
}

std::string writeTerms(const struct GpuReq *g) {
    std::string out;
    auto term = [&out](const std::string &t) {
        if (!out.empty()) out += ':';
        out += t;
    };
    char buf[512];
    if (g->num > 0) {
        snprintf(buf, sizeof buf, "num=%d", g->num);
        std::string t = buf;
        if (g->numUnit == GPU_NUM_UNIT_TASK)
            t += "/task";
        else if (g->numUnit == GPU_NUM_UNIT_HOST)
            t += "/host";
        term(t);
    }
    if (g->mode == 0)
        term("mode=shared");
    else if (g->mode == 3)
        term("mode=exclusive_process");
    if (g->mps == 0) {
        term("mps=no");
    } else if (g->mps > 0) {
        std::string t = "mps=";
        if (g->mps & GPU_MPS_YES)
            t += "yes";
        else if (g->mps & GPU_MPS_PER_SOCKET)
            t += "per_socket";
        else if (g->mps & GPU_MPS_PER_GPU)
            t += "per_gpu";
        if (g->mps & GPU_MPS_SHARED) t += ",shared";
        if (g->mps & GPU_MPS_NOCVD) t += ",nocvd";
        term(t);
    }
    if (g->jExclusive >= 0) term(g->jExclusive ? "j_exclusive=yes" : "j_exclusive=no");
    /* The texts are fixed arrays that a caller may have filled to the brim. */
    std::string model(g->gmodel, strnlen(g->gmodel, GPUREQ_TEXTLEN));
    std::string mem(g->gmem, strnlen(g->gmem, GPUREQ_TEXTLEN));
    std::string tile(g->gtile, strnlen(g->gtile, GPUREQ_TEXTLEN));
    if (!model.empty()) term("gmodel=" + modelText(model.c_str()));
    if (!mem.empty()) {
        snprintf(buf, sizeof buf, "gmem=%.2lf", strtod(mem.c_str(), nullptr));
        term(buf);
    }
    if (g->glink > 0) term("glink=yes");
    if (!tile.empty()) term("gtile=" + tile);
    if (g->aff == 0) term("aff=no");
    if (g->block == 1) term("block=yes");
    if (g->block == 0) term("block=no");
    if (g->gpack == 1) term("gpack=yes");
    if (g->gpack == 0) term("gpack=no");
    const char *vendor = g->gvendor > 0 ? getGpuVendorStr(g->gvendor) : nullptr;
    if (vendor != nullptr) term(std::string("gvendor=") + vendor);
    return out;
}

} // namespace

void initGpuReq(struct GpuReq *req) {
    if (req == nullptr) return;
    memset(req, 0, sizeof *req);
    req->num = req->mps = req->jExclusive = req->aff = req->block = req->gpack = req->glink = req->gvendor =
        -1;
    req->mode = 4;
}

int getGpuReqFromString(const char *text, struct GpuReq *req) {
    if (text == nullptr || req == nullptr) return TVQE_BAD_ARG;
    try {
        return parse(tvqReq::unquoted(text).c_str(), req);
    } catch (const std::bad_alloc &) {
        return TVQE_NO_MEM;
    }
}

char *getGpuReqAsString(const struct GpuReq *req) {
    if (req == nullptr) return nullptr;
    try {
        std::string text = writeTerms(req);
        if (text.empty()) return nullptr;
        char *copy = strdup(text.c_str());
        if (copy == nullptr) tvqerrno = TVQE_NO_MEM;
        return copy;
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
}

int getGpuVendorByStr(const char *name) {
    if (name == nullptr) return -1;
    for (const auto &v : gpuVendorStrMapping)
        if (strcasecmp(name, v.name) == 0) return v.code;
    return -1;
}

const char *getGpuVendorStr(int code) {
    for (const auto &v : gpuVendorStrMapping)
        if (v.code == code) return v.name;
    return nullptr;
}

int checkGpuVendor(struct GpuReq *req, const char *name) {
    if (req == nullptr) return 0;
    int code = name != nullptr ? getGpuVendorByStr(name) : 0;
    if (req->mps < 1 && req->mode != 1 && req->mode != 3) {
        if (name == nullptr) return 0;
        if (req->gvendor < 1) req->gvendor = code;
        return code != req->gvendor ? TVQE_GPUREQ_VENDOR_CONFLICT : 0;
    }
    /* MPS and the exclusive modes exist only on the one vendor. */
    const int nvidia = gpuVendorStrMapping[0].code;
    if (req->gvendor == gpuVendorStrMapping[1].code) return TVQE_GPUREQ_VENDOR_CONFLICT;
    req->gvendor = nvidia;
    if (name != nullptr && code != nvidia) return TVQE_GPUREQ_VENDOR_CONFLICT;
    return 0;
}

int gpuReqUsesExtendedSyntax(const struct GpuReq *req) {
    if (req == nullptr) return 0;
    const bool texts = req->gmodel[0] != '\0' || req->gmem[0] != '\0' || req->gtile[0] != '\0';
    const bool flags = req->glink != -1 || req->aff != -1 || req->block != -1 || req->gpack != -1;
    return texts || flags || req->gvendor != -1 ? 1 : 0;
}
