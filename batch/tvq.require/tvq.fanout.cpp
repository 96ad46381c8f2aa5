/* Fan-out records: codecs, sizes, releases and the event text form. */
#include "batch/tvq.require/tvq.fanout.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.proto/tvq.util.h"

// Encodes and decodes fan-out records as XDR, computes their encoded sizes, releases them, and
// writes or reads one entry as blank-separated text. The xdr_ functions for these records pass
// through xdr_generic, which uses a descriptor to choose between release, version skip and codec.
// Decoders and the text reader keep the counts in step with what has been stored, so the release
// functions can run on a half-read record. This shared variable selects the direction of
// handleFanoutFileStream and must be set before that call.
int fileHandleType = FANOUT_FILE_READ;

namespace {

int round4(int n) {
    // Adds 3 and clears the two low bits, so 5 becomes 8 and 8 stays 8; XDR pads its data to
    // multiples of four bytes.
    return (n + 3) & ~3;
}

int pairsSize(int count, const struct keyVal *kvs) {
    int n = 0;
    for (int i = 0; kvs != nullptr && i < count; i++)
        n += xdrsize_keyVal(&kvs[i]);
    return n;
}

int specsSize(int count, const struct taskAffSpec *specs) {
    int n = 0;
    // A null array counts as empty whatever count says. Four bytes are added per spec on top of
    // its own size.
    for (int i = 0; specs != nullptr && i < count; i++)
        n += xdrsize_taskAffSpec(&specs[i]) + 4;
    return n;
}

bool_t codeTaskAffSpec(XDR *xdrs, void *rec, TAVHeader *) {
    auto *s = (struct taskAffSpec *)rec;
    bool dec = xdrs->x_op == XDR_DECODE;
    // Cleared before the first read, so a decode that fails early does not leave a stray pointer
    // for the release to free.
    if (dec) s->pus = nullptr;
    // These five integers are the 20 fixed bytes that xdrsize_taskAffSpec counts; their order is
    // the wire format.
    for (int *v : {&s->memPolicy, &s->numaId, &s->threadFactorA, &s->threadFactorB, &s->numPus})
        if (!tq_xdrInt(xdrs, v)) return FALSE;
    // Without entries nothing follows the five integers, in either direction.
    if (s->numPus <= 0) {
        if (dec && s->numPus < 0) return FALSE; /* no meaning; refused rather than kept */
        return TRUE;
    }
    if (!dec && s->pus == nullptr) return FALSE;
    // Entries travel as two bytes each in one opaque block.
    u_int nbytes = 2u * (u_int)s->numPus;
    if (dec) {
        /* The count must fit in what the stream still holds. */
        s->pus = (uint16_t *)tq_xdrAlloc(xdrs, s->numPus, 2, TQ_XDR_MAX_COUNT, sizeof(uint16_t), 0);
        if (s->pus == nullptr) return FALSE;
    }
    std::vector<char> bytes;
    // On failure the array just allocated is released here, because codeFanoutInfo does not count
    // a failed element and so would not free it.
    if (!tq_withMemory([&] { bytes.resize(nbytes); })) {
        if (dec) FREEUP(s->pus);
        return FALSE;
    }
    if (!dec)
        for (int i = 0; i < s->numPus; i++) {
            // The low byte goes first whatever the host's byte order: 0x0102 is sent as 02 01.
            bytes[2 * i] = (char)(s->pus[i] & 0xff);
            bytes[2 * i + 1] = (char)(s->pus[i] >> 8);
        }
    if (!tq_xdrOpaque(xdrs, bytes.data(), nbytes)) {
        if (dec) FREEUP(s->pus);
        return FALSE;
    }
    // The unsigned casts keep a byte of 0x80 or more from being sign-extended over the other half
    // of the value.
    if (dec)
        for (int i = 0; i < s->numPus; i++)
            s->pus[i] = (uint16_t)((unsigned char)bytes[2 * i] | ((unsigned char)bytes[2 * i + 1] << 8));
    return TRUE;
}

bool_t codeFanoutInfo(XDR *xdrs, void *rec, TAVHeader *hdr) {
    const char *fn = "_xdr_fanoutInfo";
    auto *f = (struct fanoutInfo *)rec;
    bool dec = xdrs->x_op == XDR_DECODE;
    // Both pointers are cleared before anything can fail, so the release never sees the caller's
    // old contents.
    if (dec) {
        f->taskAffSpecs = nullptr;
        f->keyVals = nullptr;
    }
    if (!tq_xdrInt(xdrs, &f->numTaskAffSpec) || !tq_xdrInt(xdrs, &f->infoSpare) ||
        !tq_xdrInt(xdrs, &f->numKeyVal)) {
        if (dec) f->numTaskAffSpec = f->numKeyVal = 0;
        return FALSE;
    }
    // The announced counts move to locals, because on decoding the fields restart at zero and
    // count the elements that were really read.
    int nTask = f->numTaskAffSpec, nKv = f->numKeyVal;
    bool ok = true;
    if (dec) {
        f->numTaskAffSpec = f->numKeyVal = 0;
        if (nTask < 0 || nKv < 0) return FALSE;
        // 24 equals the 20 bytes of a spec without entries plus the 4 that specsSize adds, so a
        // count too large for the remaining stream can be refused before memory is taken.
        if (nTask > 0)
            ok = (f->taskAffSpecs = (struct taskAffSpec *)tq_xdrAlloc(
                      xdrs, nTask, 24, TQ_XDR_MAX_COUNT, sizeof(struct taskAffSpec), 0)) != nullptr;
        if (ok && nKv > 0)
            ok = (f->keyVals = (struct keyVal *)tq_xdrAlloc(xdrs, nKv, 8, TQ_XDR_MAX_COUNT,
                                                            sizeof(struct keyVal), 0)) != nullptr;
    } else if ((nTask > 0 && f->taskAffSpecs == nullptr) || (nKv > 0 && f->keyVals == nullptr)) {
        // A positive count with no array behind it cannot be encoded; going on would dereference
        // null.
        return FALSE;
    }
    for (int i = 0; ok && i < nTask; i++) {
        ok = xdr_arrayElement(xdrs, &f->taskAffSpecs[i], hdr, (xdrFunc_t)xdr_taskAffSpec, nullptr);
        if (!ok) tq_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_arrayElement", "taskAffSpec");
        // Raised after success, so an element that failed stays outside the count; codeTaskAffSpec
        // has released its own array by then.
        if (ok && dec) f->numTaskAffSpec++;
    }
    for (int i = 0; ok && i < nKv; i++) {
        ok = xdr_keyVal(xdrs, &f->keyVals[i], hdr);
        if (!ok) tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_keyVal");
        if (ok && dec) f->numKeyVal++;
    }
    if (!ok && dec) {
        /* Only what was read is counted, so the release sees only that. */
        freeFanoutInfo(f);
    }
    return ok ? TRUE : FALSE;
}

bool_t codeFanoutInfoReq(XDR *xdrs, void *rec, TAVHeader *) {
    auto *r = (struct fanoutInfoReq *)rec;
    int low = 0, high = 0;
    // The 64-bit job id travels as two integers, low part first, and is put together again after
    // both have been read.
    if (xdrs->x_op == XDR_ENCODE) jobId64To32(r->jobId, &low, &high);
    if (!tq_xdrInt(xdrs, &low) || !tq_xdrInt(xdrs, &high)) return FALSE;
    if (xdrs->x_op == XDR_DECODE) jobId32To64(&r->jobId, low, high);
    return TRUE;
}

void freeTaskAffSpecRec(void *rec) {
    // This wrapper and the next give the typed releases the void pointer signature that a
    // descriptor needs.
    _freeTaskAffSpec((struct taskAffSpec *)rec);
}
void freeFanoutInfoRec(void *rec) {
    freeFanoutInfo((struct fanoutInfo *)rec);
}

const xdrGenericDesc taskAffSpecDesc = {FANOUT_MIN_VERSION, sizeof(struct taskAffSpec), freeTaskAffSpecRec,
                                        codeTaskAffSpec};
const xdrGenericDesc fanoutInfoDesc = {FANOUT_MIN_VERSION, sizeof(struct fanoutInfo), freeFanoutInfoRec,
                                       codeFanoutInfo};
// No release function: the codec allocates nothing for a request, so XDR_FREE has no work to do.
const xdrGenericDesc fanoutInfoReqDesc = {FANOUT_MIN_VERSION, sizeof(struct fanoutInfoReq), nullptr,
                                          codeFanoutInfoReq};

} // namespace

bool_t xdr_generic(XDR *xdrs, void *record, TAVHeader *hdr, const xdrGenericDesc *desc) {
    if (xdrs == nullptr || record == nullptr || hdr == nullptr || desc == nullptr || desc->codec == nullptr)
        return FALSE;
    // Release is handled before the version test, so it works whatever version the header carries.
    if (xdrs->x_op == XDR_FREE) {
        if (desc->freeFunc != nullptr) desc->freeFunc(record);
        return TRUE;
    }
    // For a sender older than the record, nothing is taken from the stream and the caller gets an
    // all-zero record with success. Encoding is not held back by the version.
    if (xdrs->x_op == XDR_DECODE && hdr->version < desc->minVersion) {
        memset(record, 0, desc->size);
        return TRUE;
    }
    return desc->codec(xdrs, record, hdr);
}

bool_t xdr_taskAffSpec(XDR *xdrs, struct taskAffSpec *spec, TAVHeader *hdr) {
    return xdr_generic(xdrs, spec, hdr, &taskAffSpecDesc);
}

bool_t xdr_fanoutInfo(XDR *xdrs, struct fanoutInfo *info, TAVHeader *hdr) {
    return xdr_generic(xdrs, info, hdr, &fanoutInfoDesc);
}

bool_t xdr_fanoutInfoReq(XDR *xdrs, struct fanoutInfoReq *req, TAVHeader *hdr) {
    return xdr_generic(xdrs, req, hdr, &fanoutInfoReqDesc);
}

int xdrsize_taskAffSpec(const struct taskAffSpec *spec) {
    if (spec == nullptr) return 0;
    // Three entries give 20 + round4(6) = 28 bytes; a zero or negative count gives 20.
    return 20 + round4(spec->numPus > 0 ? 2 * spec->numPus : 0);
}

int xdrsize_fanoutInfo(const struct fanoutInfo *info) {
    if (info == nullptr) return 0;
    // The 12 bytes are the three integers that codeFanoutInfo handles first. This sum has to
    // change together with that codec.
    return round4(12 + specsSize(info->numTaskAffSpec, info->taskAffSpecs) +
                  pairsSize(info->numKeyVal, info->keyVals));
}

int xdrsize_fanoutHostSpec(const struct fanoutHostSpec *spec) {
    if (spec == nullptr) return 0;
    return round4(getXdrStrlen(spec->host) + 8 + specsSize(spec->numTaskAffSpec, spec->taskAffSpecs) +
                  pairsSize(spec->numKeyVal, spec->keyVals));
}

int xdrsize_fanoutInfoReq(const struct fanoutInfoReq *req) {
    // Two integers of four bytes, as codeFanoutInfoReq writes them.
    return req == nullptr ? 0 : 8;
}

/* ---- Releases ---- */

void _freeTaskAffSpec(struct taskAffSpec *spec) {
    if (spec == nullptr) return;
    // Releases what the spec owns, not the spec itself, which may be an element of an array.
    FREEUP(spec->pus);
    spec->numPus = 0;
}

void freeTaskAffSpec(int count, struct taskAffSpec *specs) {
    // Frees the contents of the elements; the array stays with the caller, whereas
    // freeUpTaskAffSpec frees it too.
    for (int i = 0; specs != nullptr && i < count; i++)
        _freeTaskAffSpec(&specs[i]);
}

void freeUpTaskAffSpec(int *count, struct taskAffSpec **specs) {
    if (count == nullptr || specs == nullptr) return;
    // The elements go first, since their pointers are lost once the array is freed. The count is
    // zeroed last, because the loop needs it.
    freeTaskAffSpec(*count, *specs);
    FREEUP(*specs);
    *count = 0;
}

void freeUpKeyVal(int *count, struct keyVal **pairs) {
    if (count == nullptr || pairs == nullptr) return;
    for (int i = 0; *pairs != nullptr && i < *count; i++) {
        // Either string may be null in a half-read pair, which free accepts.
        free((*pairs)[i].key);
        free((*pairs)[i].val);
    }
    FREEUP(*pairs);
    *count = 0;
}

void freeFanoutHostSpec(int count, struct fanoutHostSpec *specs) {
    for (int i = 0; specs != nullptr && i < count; i++) {
        // The nested lists are released with their counts zeroed, so the element no longer claims
        // any contents afterwards.
        FREEUP(specs[i].host);
        freeUpTaskAffSpec(&specs[i].numTaskAffSpec, &specs[i].taskAffSpecs);
        freeUpKeyVal(&specs[i].numKeyVal, &specs[i].keyVals);
    }
}

void freeUpFanoutHostSpec(int *count, struct fanoutHostSpec **specs) {
    if (count == nullptr || specs == nullptr) return;
    freeFanoutHostSpec(*count, *specs);
    FREEUP(*specs);
    *count = 0;
}

void freeFanoutInfo(struct fanoutInfo *info) {
    if (info == nullptr) return;
    // The info structure itself is not freed. Both XDR_FREE and a failed decode end up here, so
    // the counts must cover just the filled elements.
    freeUpTaskAffSpec(&info->numTaskAffSpec, &info->taskAffSpecs);
    freeUpKeyVal(&info->numKeyVal, &info->keyVals);
}

void freeFanoutInfoEntry(struct fanoutInfoEntry *entry) {
    if (entry == nullptr || entry->hostSpec == nullptr) return;
    // hostSpec points to a single heap record, hence the count of one; its contents are released
    // before the record.
    freeFanoutHostSpec(1, entry->hostSpec);
    FREEUP(entry->hostSpec);
}

/* ---- Text form ---- */

namespace {

// Writes items separated by blanks. The first failure clears ok, after which further calls write
// nothing, so callers can test once at the end.
struct TextWriter {
    FILE *fp;
    bool ok = true;
    void num(long v) {
        if (ok && fprintf(fp, "%ld ", v) < 0) fail();
    }
    void str(const char *s) {
        if (!ok) return;
        // The text form has no way to express a null string, so it fails the write instead of
        // passing for an empty one.
        if (s == nullptr) {
            ok = false;
            return;
        }
        // The length precedes the quoted text: abc becomes 3 "abc" and an empty string is a bare
        // 0. With the length known, the text itself may hold blanks and quotes.
        long len = (long)strlen(s);
        num(len);
        if (ok && len != 0 && fprintf(fp, "\"%s\" ", s) < 0) fail();
    }
    void fail() {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "_file_data", "fprintf");
        ok = false;
    }
};

/* Reads over a NUL-terminated text and never past its end.  The end of
 * the text before the last item, or an item that cannot be what it
 * stands for, fails the whole read; where the text holds no number the
 * number counts as 0 and the position stays. */
struct TextReader {
    // The text is borrowed and must outlive the reader; len marks the end that no read may cross.
    const char *text;
    size_t len;
    size_t pos = 0;
    bool ok = true;

    void skipBlanks() {
        while (pos < len && isspace((unsigned char)text[pos]))
            pos++;
    }
    /* *present (when given) tells whether the text held the number; *out
     * is then left alone without one. */
    bool num(long *out, long lo, long hi, bool *present = nullptr) {
        if (!ok) return false;
        // A local position is used so that pos stays put when no number is found.
        size_t at = pos;
        while (at < len && isspace((unsigned char)text[at]))
            at++;
        if (at == len) return fail();
        const char *start = text + at;
        char *end = nullptr;
        // strtol reports overflow through errno and does not clear it on success.
        errno = 0;
        long v = strtol(start, &end, 10);
        // No digits at this place: a caller that passed present is told so, others get 0. Both
        // count as success, and pos has not moved.
        if (end == start) {
            if (present)
                *present = false;
            else
                *out = 0;
            return true;
        }
        if (errno == ERANGE || v < lo || v > hi) return fail();
        pos = at + (size_t)(end - start);
        // Leaves pos at the start of the next item, which str relies on when it expects a quote
        // right there.
        skipBlanks();
        *out = v;
        if (present) *present = true;
        return true;
    }
    bool num(int *out) {
        long v = 0;
        if (!num(&v, INT_MIN, INT_MAX)) return false;
        *out = (int)v;
        return true;
    }
    /* A count of items that each take at least two characters. */
    bool count(int *out) {
        long v = 0;
        // Bounds a count by the text that is left, before memory is taken for it: with 10
        // characters remaining, at most 6 items are accepted.
        if (!num(&v, 0, (long)((len - pos) / 2 + 1))) return false;
        *out = (int)v;
        return true;
    }
    bool str(char **out) {
        long l = 0;
        if (!num(&l, 0, (long)(len - pos))) return false;
        size_t n = (size_t)l;
        // An empty string was written without quotes, so there is nothing more to consume.
        if (n == 0) {
            *out = strdup("");
        } else {
            // Both quotes must stand exactly where the length puts them. For 3 "abc" pos is at the
            // opening quote and the closing one must be at pos + 4; the length test comes first so
            // that neither access leaves the text.
            if (pos + n + 2 > len || text[pos] != '"' || text[pos + 1 + n] != '"') return fail();
            *out = strndup(text + pos + 1, n);
            pos += n + 2;
            skipBlanks();
        }
        if (*out == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "_file_data", "strdup");
            ok = false;
        }
        return ok;
    }
    bool fail() {
        // Logged just for the first failure, since ok is still true then.
        if (ok) tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "_file_data", "sscanf");
        ok = false;
        return false;
    }
};

int writeFanout(FILE *fp, const struct fanoutInfoEntry *e) {
    // The order of the items written below is the file format and must match the order in which
    // readFanout takes them.
    const struct fanoutHostSpec *h = e->hostSpec;
    TextWriter w{fp};
    if (h == nullptr) return -1;
    if (fputc(' ', fp) == EOF) w.fail();
    int low = 0, high = 0;
    jobId64To32(e->jobId, &low, &high);
    w.num(low);
    w.num(high);
    w.num((long)e->entryValue);
    w.num(e->entryInt1);
    w.num(e->entryInt2);
    w.num(e->entryInt3);
    w.str(h->host);
    // A missing array is written as a count of 0, so the count in the text matches the items that
    // follow.
    int nTask = h->taskAffSpecs != nullptr && h->numTaskAffSpec > 0 ? h->numTaskAffSpec : 0;
    w.num(nTask);
    for (int i = 0; w.ok && i < nTask; i++) {
        const struct taskAffSpec *t = &h->taskAffSpecs[i];
        int nPu = t->pus != nullptr && t->numPus > 0 ? t->numPus : 0;
        // The number of entries comes last of the five, directly before the entries themselves.
        for (long v : {t->memPolicy, t->numaId, t->threadFactorA, t->threadFactorB, nPu})
            w.num(v);
        for (int k = 0; k < nPu; k++)
            w.num(t->pus[k]);
    }
    int nKv = h->keyVals != nullptr && h->numKeyVal > 0 ? h->numKeyVal : 0;
    w.num(nKv);
    for (int i = 0; w.ok && i < nKv; i++) {
        w.str(h->keyVals[i].key);
        w.str(h->keyVals[i].val);
    }
    return w.ok ? 0 : -1;
}

int readFanout(const char *text, struct fanoutInfoEntry *e) {
    TextReader r{text, strlen(text)};
    // Zeroed memory makes each count 0 and each pointer null, so the record can be released at any
    // point of the read.
    struct fanoutHostSpec *h = (struct fanoutHostSpec *)calloc(1, sizeof *h);
    if (h == nullptr) return -1;
    e->hostSpec = h;
    int low = 0, high = 0;
    long value = 0;
    bool haveValue = false;
    // Once a read fails, ok stays false and later reads return at once, so the steps below need no
    // error handling of their own.
    if (r.num(&low) && r.num(&high) && r.num(&value, LONG_MIN, LONG_MAX, &haveValue)) {
        jobId32To64(&e->jobId, low, high);
        // When the text has no number in this place, the entry keeps the value it came with.
        if (haveValue) e->entryValue = value;
    }
    (void)(r.num(&e->entryInt1) && r.num(&e->entryInt2) && r.num(&e->entryInt3) && r.str(&h->host));
    int nTask = 0;
    if (r.count(&nTask) && nTask > 0 &&
        (h->taskAffSpecs = (struct taskAffSpec *)calloc((size_t)nTask, sizeof *h->taskAffSpecs)) == nullptr)
        r.ok = false;
    for (int i = 0; r.ok && i < nTask; i++) {
        // The spec is counted before its fields are read, so the release also covers one that is
        // half filled.
        struct taskAffSpec *t = &h->taskAffSpecs[h->numTaskAffSpec++];
        int nPu = 0;
        if (!(r.num(&t->memPolicy) && r.num(&t->numaId) && r.num(&t->threadFactorA) &&
              r.num(&t->threadFactorB) && r.count(&nPu)))
            break;
        if (nPu > 0 && (t->pus = (uint16_t *)calloc((size_t)nPu, sizeof *t->pus)) == nullptr) {
            r.ok = false;
            break;
        }
        // numPus grows with each stored entry, which ends the loop and tells how many are valid;
        // the upper limit is what 16 bits can hold.
        for (long v = 0; t->numPus < nPu && r.num(&v, 0, 65535);)
            t->pus[t->numPus++] = (uint16_t)v;
    }
    int nKv = 0;
    if (r.count(&nKv) && nKv > 0 &&
        (h->keyVals = (struct keyVal *)calloc((size_t)nKv, sizeof *h->keyVals)) == nullptr)
        r.ok = false;
    for (int i = 0; r.ok && i < nKv; i++) {
        // Counted first as well: if the value fails after the key was read, the key is still
        // freed.
        struct keyVal *kv = &h->keyVals[h->numKeyVal++];
        (void)(r.str(&kv->key) && r.str(&kv->val));
    }
    // The one place where failures are collected; the entry then gives up its host record with
    // everything read so far.
    if (!r.ok) {
        freeFanoutInfoEntry(e);
        return -1;
    }
    return 0;
}

} // namespace

int handleFanoutFileStream(void *stream, struct fanoutInfoEntry *entry) {
    const char *fn = "handleFanoutFileStream";
    bool writing = fileHandleType == FANOUT_FILE_WRITE;
    int rc = -1;
    // The stream is a FILE when writing but NUL-terminated text when reading, so the mode must
    // match what the caller passes. Any mode other than FANOUT_FILE_WRITE reads, and a null
    // argument ends as a logged -1.
    if (stream != nullptr && entry != nullptr)
        rc = writing ? writeFanout((FILE *)stream, entry) : readFanout((const char *)stream, entry);
    if (rc < 0) tq_syslog(LOG_ERR, "%s: Error occurred when %s file", fn, writing ? "writing" : "reading");
    return rc;
}
