#include "base/lib/lib.bitset.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/list.int.h"

int bitseterrno = BITSET_ERR_NOERR;

namespace {

/* Number of set bits of every byte value. */
struct BitCounts {
    unsigned char n[256];
    constexpr BitCounts() : n() {
        for (int i = 0; i < 256; i++)
            n[i] = (unsigned char)((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1) + ((i >> 3) & 1) +
                                   ((i >> 4) & 1) + ((i >> 5) & 1) + ((i >> 6) & 1) + ((i >> 7) & 1));
    }
};
constexpr BitCounts bitCounts;

int countWord(uint32_t w) {
    return bitCounts.n[w & 0xff] + bitCounts.n[(w >> 8) & 0xff] + bitCounts.n[(w >> 16) & 0xff] +
           bitCounts.n[(w >> 24) & 0xff];
}

unsigned countMask(const uint32_t *mask, unsigned width) {
    unsigned n = 0;
    for (unsigned i = 0; i < width; i++)
        n += (unsigned)countWord(mask[i]);
    return n;
}

/* Resizes a mask to width words, zeroing the new ones; null on failure
 * with the old mask untouched. */
uint32_t *growMask(uint32_t *mask, unsigned oldWidth, unsigned long width) {
    if (width > UINT_MAX / 32) return nullptr;
    uint32_t *m = static_cast<uint32_t *>(realloc(mask, width * sizeof(uint32_t)));
    if (m == nullptr) return nullptr;
    memset(m + oldWidth, 0, (width - oldWidth) * sizeof(uint32_t));
    return m;
}

void refuseSet(const char *fn) {
    tq_syslog(LOG_ERR, "%s: expected a non-NULL set pointer but got a NULL one", fn);
    bitseterrno = BITSET_ERR_BADARG;
}

void refuseObs(const char *fn) {
    tq_syslog(LOG_ERR, "%s: expected a non null set but got a null one", fn);
    bitseterrno = BITSET_ERR_BADARG;
}

int indexOf(const TQ_BITSET_T *set, void *object) {
    if (set->getIndexByObject != nullptr) return set->getIndexByObject(object);
    return (int)(uint32_t)(uintptr_t)object;
}

bool bitOn(const uint32_t *mask, unsigned i) {
    return (mask[i / 32] >> (i % 32)) & 1u;
}

LIST_ENTRY_T *asEntry(TQ_BITSET_OBSERVER_T *o) {
    return reinterpret_cast<LIST_ENTRY_T *>(o);
}

void detach(TQ_BITSET_OBSERVER_T *o) {
    if (o->set != nullptr && o->set->observers != nullptr) listRemoveEntry(o->set->observers, asEntry(o));
    o->forw = o->back = nullptr;
    o->set = nullptr;
}

void destroyObservers(TQ_BITSET_T *set) {
    if (!set->allowObservers || set->observers == nullptr) return;
    LIST_T *obs = set->observers;
    while (obs->forw != reinterpret_cast<LIST_ENTRY_T *>(obs)) {
        TQ_BITSET_OBSERVER_T *o = reinterpret_cast<TQ_BITSET_OBSERVER_T *>(obs->forw);
        detach(o);
        observerDestroy(o);
    }
    listHeaderDestroy(obs);
    set->observers = nullptr;
    set->allowObservers = 0;
}

} // namespace

/* ---- TQ_BITSET ---- */

TQ_BITSET *newTQBitSet(int nbits) {
    long bits = nbits > 0 ? nbits : 2048;
    unsigned width = (unsigned)((bits + 31) / 32);
    TQ_BITSET *set = static_cast<TQ_BITSET *>(calloc(1, sizeof(TQ_BITSET)));
    uint32_t *mask = static_cast<uint32_t *>(calloc(width, sizeof(uint32_t)));
    if (set == nullptr || mask == nullptr) {
        free(set);
        free(mask);
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    set->bitmask = mask;
    set->width = width;
    return set;
}

void freeTQBitSet(TQ_BITSET *set) {
    if (set == nullptr) return;
    free(set->bitmask);
    free(set);
}

int tqBitIsSet(TQ_BITSET *set, int index) {
    if (set == nullptr || index < 0 || (unsigned long)index >= 32ul * set->width) return 0;
    return bitOn(set->bitmask, (unsigned)index) ? 1 : 0;
}

int tqAddBit(TQ_BITSET *set, int index) {
    if (set == nullptr || index < 0) return -1;
    if ((unsigned long)index >= 32ul * set->width) {
        unsigned long width = ((unsigned long)index + 31) / 32 + 2;
        uint32_t *m = growMask(set->bitmask, set->width, width);
        if (m == nullptr) {
            tqerrno = TQE_MALLOC;
            return -1;
        }
        set->bitmask = m;
        set->width = (unsigned)width;
    }
    set->bitmask[index / 32] |= 1u << (index % 32);
    return 0;
}

void tqRemoveBit(TQ_BITSET *set, int index) {
    if (set == nullptr || index < 0 || (unsigned long)index >= 32ul * set->width) return;
    set->bitmask[index / 32] &= ~(1u << (index % 32));
}

void tqZeroBitSet(TQ_BITSET *set) {
    if (set == nullptr) return;
    memset(set->bitmask, 0, set->width * sizeof(uint32_t));
}

/* ---- TQ_BITSET_T: life and members ---- */

TQ_BITSET_T *setCreate(int size, TQ_BITSET_INDEX_FUNC_T indexFunc, TQ_BITSET_OBJECT_FUNC_T objectFunc,
                       const char *name) {
    long bits = size > 0 ? size : 32;
    unsigned width = (unsigned)((bits + 31) / 32);
    TQ_BITSET_T *set = static_cast<TQ_BITSET_T *>(calloc(1, sizeof(TQ_BITSET_T)));
    if (set == nullptr) {
        bitseterrno = BITSET_ERR_NOMEM;
        tq_syslog(LOG_ERR, "%s %s", "setCreate", setPerror(bitseterrno));
        return nullptr;
    }
    set->bitmask = static_cast<uint32_t *>(calloc(width, sizeof(uint32_t)));
    set->setDescription = putstr_(name);
    if (set->bitmask == nullptr || set->setDescription == nullptr) {
        free(set->bitmask);
        free(set->setDescription);
        free(set);
        bitseterrno = BITSET_ERR_NOMEM;
        return nullptr;
    }
    set->setWidth = width;
    set->setSize = 32 * width;
    set->getIndexByObject = indexFunc;
    set->getObjectByIndex = objectFunc;
    return set;
}

TQ_BITSET_T *simpleSetCreate(int size, const char *name) {
    return setCreate(size, nullptr, nullptr, name);
}

void setResetFunc(TQ_BITSET_T *set, TQ_BITSET_INDEX_FUNC_T indexFunc, TQ_BITSET_OBJECT_FUNC_T objectFunc) {
    if (set == nullptr) return refuseSet(__func__);
    set->getIndexByObject = indexFunc;
    set->getObjectByIndex = objectFunc;
}

int setDestroy(TQ_BITSET_T *set) {
    if (set == nullptr) return refuseSet(__func__), -1;
    destroyObservers(set);
    free(set->setDescription);
    free(set->bitmask);
    free(set);
    return 0;
}

TQ_BITSET_T *setDup(TQ_BITSET_T *set) {
    if (set == nullptr) return refuseSet(__func__), nullptr;
    TQ_BITSET_T *copy = static_cast<TQ_BITSET_T *>(calloc(1, sizeof(TQ_BITSET_T)));
    if (copy != nullptr) {
        *copy = *set;
        /* The copy must not share the observer list it would free twice. */
        copy->allowObservers = 0;
        copy->observers = nullptr;
        copy->setDescription = putstr_(set->setDescription);
        copy->bitmask = static_cast<uint32_t *>(calloc(set->setWidth ? set->setWidth : 1, sizeof(uint32_t)));
    }
    if (copy == nullptr || copy->setDescription == nullptr || copy->bitmask == nullptr) {
        if (copy != nullptr) {
            free(copy->setDescription);
            free(copy->bitmask);
            free(copy);
        }
        bitseterrno = BITSET_ERR_NOMEM;
        tq_syslog(LOG_ERR, "%s %s", "setDup", setPerror(bitseterrno));
        return nullptr;
    }
    memcpy(copy->bitmask, set->bitmask, set->setWidth * sizeof(uint32_t));
    return copy;
}

int setAddElement(TQ_BITSET_T *set, void *object) {
    if (set == nullptr) {
        bitseterrno = BITSET_ERR_BADARG;
        return -1;
    }
    int index = indexOf(set, object);
    if (index < 0) {
        bitseterrno = BITSET_ERR_FUNC;
        return -1;
    }
    if ((unsigned)index < set->setSize) {
        if (setTestValue(set, index)) {
            bitseterrno = BITSET_ERR_ISMEMBER;
            return -1;
        }
    } else {
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG3, "%s: realloc set when size=%d", "setAddElement", index);
        if (setEnlarge(set, (unsigned)(((unsigned long)index + 32) / 32)) == nullptr) {
            bitseterrno = BITSET_ERR_NOMEM;
            return -1;
        }
    }
    set->bitmask[index / 32] |= 1u << (index % 32);
    set->setNumElements++;
    if (set->allowObservers) {
        TQ_BITSET_EVENT_T ev = {TQ_BITSET_EVENT_ENTER, object};
        setNotifyObservers(set, &ev);
    }
    return 0;
}

int setRemoveElement(TQ_BITSET_T *set, void *object) {
    if (set == nullptr) return refuseSet(__func__), -1;
    if (set->setNumElements == 0) {
        bitseterrno = BITSET_ERR_EMPTY;
        return -1;
    }
    int index = indexOf(set, object);
    if (index < 0) {
        bitseterrno = BITSET_ERR_FUNC;
        return -1;
    }
    if ((unsigned)index >= set->setSize) return 0;
    uint32_t bit = 1u << (index % 32);
    if (set->bitmask[index / 32] & bit) {
        set->bitmask[index / 32] &= ~bit;
        set->setNumElements--;
    }
    return 0;
}

int setIsMember(TQ_BITSET_T *set, void *object) {
    if (set == nullptr) {
        bitseterrno = BITSET_ERR_BADARG;
        return 0;
    }
    if (set->setNumElements == 0) {
        bitseterrno = BITSET_ERR_EMPTY;
        return 0;
    }
    int index = indexOf(set, object);
    if (index < 0) {
        bitseterrno = BITSET_ERR_FUNC;
        tq_syslog(LOG_ERR, "%s %s", "setIsMember()", setPerror(bitseterrno));
        return -1;
    }
    if ((unsigned)index >= set->setSize) return 0;
    return setTestValue(set, index);
}

int setTestValue(TQ_BITSET_T *set, int index) {
    if (set == nullptr) return refuseSet(__func__), 0;
    if (index < 0 || (unsigned)index / 32 >= set->setWidth) {
        /* Outside the mask: there is no bit to read. */
        tq_syslog(LOG_WARNING, "setTestValue: %d %d is over set boundary %d %d", index, index / 32,
                  (int)set->setSize, (int)set->setWidth);
        return 0;
    }
    return bitOn(set->bitmask, (unsigned)index) ? 1 : 0;
}

int setClear(TQ_BITSET_T *set) {
    if (set == nullptr) {
        tq_syslog(LOG_ERR, "setClear: expected a non-NULL set pointer but got a NULL one");
        bitseterrno = BITSET_ERR_BADARG;
        return -1;
    }
    memset(set->bitmask, 0, set->setWidth * sizeof(uint32_t));
    set->setNumElements = 0;
    return 0;
}

int setGetNumElements(TQ_BITSET_T *set) {
    if (set == nullptr) return refuseSet(__func__), -1;
    return (int)countMask(set->bitmask, set->setWidth);
}

int getNum1BitsInWord(uint32_t *word) {
    return word == nullptr ? 0 : countWord(*word);
}

TQ_BITSET_T *setEnlarge(TQ_BITSET_T *set, unsigned int words) {
    if (set == nullptr) return refuseSet(__func__), nullptr;
    unsigned long width = (unsigned long)words + 2;
    /* Never shrink: members beyond the new width would be lost. */
    if (width <= set->setWidth) return set;
    uint32_t *m = growMask(set->bitmask, set->setWidth, width);
    if (m == nullptr) {
        bitseterrno = BITSET_ERR_NOMEM;
        return nullptr;
    }
    set->bitmask = m;
    set->setWidth = (unsigned)width;
    set->setSize = 32 * set->setWidth;
    return set;
}

/* ---- Comparisons and operations ---- */

void setOperate(TQ_BITSET_T *dst, TQ_BITSET_T *src, int op) {
    if (dst == nullptr || src == nullptr ||
        (op != SET_UNION && op != SET_INTERSECT && op != SET_XOR && op != SET_COPY)) {
        bitseterrno = BITSET_ERR_OPERATION;
        return;
    }
    if (dst->setWidth < src->setWidth && setEnlarge(dst, src->setWidth) == nullptr) {
        bitseterrno = BITSET_ERR_NOMEM;
        return;
    }
    for (unsigned i = 0; i < src->setWidth; i++) {
        switch (op) {
        case SET_UNION: dst->bitmask[i] |= src->bitmask[i]; break;
        case SET_INTERSECT: dst->bitmask[i] &= src->bitmask[i]; break;
        case SET_XOR: dst->bitmask[i] ^= src->bitmask[i]; break;
        default: dst->bitmask[i] = src->bitmask[i]; break;
        }
    }
    if (op == SET_INTERSECT || op == SET_COPY)
        for (unsigned i = src->setWidth; i < dst->setWidth; i++)
            dst->bitmask[i] = 0;
    dst->setNumElements = countMask(dst->bitmask, dst->setWidth);
}

int setIsOverlap(TQ_BITSET_T *a, TQ_BITSET_T *b) {
    if (a == nullptr || b == nullptr) return 0;
    unsigned w = a->setWidth < b->setWidth ? a->setWidth : b->setWidth;
    for (unsigned i = 0; i < w; i++)
        if (a->bitmask[i] & b->bitmask[i]) return 1;
    return 0;
}

int setIsEqual(TQ_BITSET_T *a, TQ_BITSET_T *b) {
    if (a == nullptr || b == nullptr) {
        bitseterrno = BITSET_ERR_BADARG;
        return 0;
    }
    if (a->setNumElements == 0 || b->setNumElements == 0) {
        bitseterrno = BITSET_ERR_EMPTY;
        return 0;
    }
    if (a->setNumElements != b->setNumElements) return 0;
    const TQ_BITSET_T *wide = a->setWidth >= b->setWidth ? a : b;
    unsigned w = a->setWidth < b->setWidth ? a->setWidth : b->setWidth;
    for (unsigned i = 0; i < w; i++)
        if (a->bitmask[i] != b->bitmask[i]) return 0;
    for (unsigned i = w; i < wide->setWidth; i++)
        if (wide->bitmask[i] != 0) return 0;
    return 1;
}

void setCat(TQ_BITSET_T *set, char *buf, int size, TQ_BITSET_CAT_FUNC_T cat, void *hint) {
    if (set == nullptr || cat == nullptr || buf == nullptr || size <= 0) {
        tq_syslog(LOG_ERR, "%s: expected a non-NULL set but get a NULL one", __func__);
        bitseterrno = BITSET_ERR_BADARG;
        return;
    }
    buf[0] = '\0';
    size_t used = 0;
    for (unsigned i = 0; i < set->setSize; i++) {
        if (!bitOn(set->bitmask, i)) continue;
        void *element = set->getObjectByIndex ? set->getObjectByIndex((int)i) : (void *)(uintptr_t)i;
        if (!tqobs::catAppend(__func__, buf, (size_t)size, &used, cat(element, hint))) return;
    }
}

int setDumpSet(TQ_BITSET_T *set, const char *caller) {
    const char *who = caller ? caller : "";
    if (set == nullptr) {
        tq_syslog(LOG_ERR, "%s caller %s %s", "setDumpSet", who, setPerror(BITSET_ERR_BADARG));
        bitseterrno = BITSET_ERR_BADARG;
        return -1;
    }
    tq_syslog(LOG_ERR, "%s Dumping set <%lx> <%s>", who, (unsigned long)(uintptr_t)set,
              set->setDescription ? set->setDescription : "");
    tq_syslog(LOG_ERR,
              "%s setSize = %u setWidth = %u setNumElements = %u directFunction = %lx inverseFunction = %lx",
              who, set->setSize, set->setWidth, set->setNumElements,
              (unsigned long)reinterpret_cast<uintptr_t>(set->getIndexByObject),
              (unsigned long)reinterpret_cast<uintptr_t>(set->getObjectByIndex));
    tq_syslog(LOG_ERR, "%s Begin DumpMask", who);
    /* The words go out in messages of at most 3072 bytes, so nothing of a
     * wide set is cut. */
    const size_t cap = 3072;
    std::string msg;
    for (unsigned w = 0; w < set->setWidth; w++) {
        char line[96];
        int n = snprintf(line, sizeof line, "word <%u> decimal <%d> bits: ", w, (int)set->bitmask[w]);
        for (int b = 0; b < 8 && n < (int)sizeof line - 2; b++)
            line[n++] = ((set->bitmask[w] >> b) & 1u) ? '1' : '0';
        line[n++] = '\n';
        line[n] = '\0';
        if (msg.size() + (size_t)n >= cap) {
            tq_syslog(LOG_ERR, "%s", msg.c_str());
            msg.clear();
        }
        msg += line;
    }
    if (!msg.empty()) tq_syslog(LOG_ERR, "%s", msg.c_str());
    tq_syslog(LOG_ERR, "%s End DumpMask", who);
    return 0;
}

/* ---- Iterators ---- */

TQ_BITSET_ITERATOR_T *setIteratorCreate(TQ_BITSET_T *set) {
    TQ_BITSET_ITERATOR_T *iter = static_cast<TQ_BITSET_ITERATOR_T *>(calloc(1, sizeof(TQ_BITSET_ITERATOR_T)));
    if (iter == nullptr) {
        bitseterrno = BITSET_ERR_NOMEM;
        return nullptr;
    }
    if (setIteratorAttach(iter, set, "setIteratorCreate") < 0) {
        free(iter);
        return nullptr;
    }
    return iter;
}

int setIteratorAttach(TQ_BITSET_ITERATOR_T *iter, TQ_BITSET_T *set, const char *caller) {
    if (iter == nullptr || set == nullptr) {
        tq_syslog(LOG_ERR, "%s: expected a non-NULL set pointer but got a NULL one. caller func name <%s> ",
                  "setIteratorAttach()", caller ? caller : "");
        bitseterrno = BITSET_ERR_BADARG;
        return -1;
    }
    iter->cur = set;
    iter->setCurrentBit = 0;
    iter->setSize = set->setSize;
    return 0;
}

void *setIteratorGetNextElement(TQ_BITSET_ITERATOR_T *iter) {
    if (iter == nullptr || iter->cur == nullptr) return refuseSet(__func__), nullptr;
    TQ_BITSET_T *set = iter->cur;
    if (set->setNumElements == 0) {
        bitseterrno = BITSET_ERR_EMPTY;
        return nullptr;
    }
    unsigned b = iter->setCurrentBit;
    while (b < set->setSize) {
        if (b % 32 == 0 && set->bitmask[b / 32] == 0) {
            b += 32;
            continue;
        }
        if (bitOn(set->bitmask, b)) break;
        b++;
    }
    if (b >= set->setSize) {
        iter->setCurrentBit = set->setSize;
        return nullptr;
    }
    iter->setCurrentBit = b + 1;
    if (set->getObjectByIndex == nullptr) return (void *)(uintptr_t)b;
    void *object = set->getObjectByIndex((int)b);
    if (object == nullptr) bitseterrno = BITSET_ERR_FUNC;
    return object;
}

void *setIteratorBegin(TQ_BITSET_ITERATOR_T *iter) {
    return setIteratorGetNextElement(iter);
}

int setIteratorIsEndOfSet(TQ_BITSET_ITERATOR_T *iter) {
    if (iter == nullptr || iter->cur == nullptr) return refuseSet(__func__), 0;
    return iter->setCurrentBit >= iter->setSize;
}

void setIteratorDetach(TQ_BITSET_ITERATOR_T *iter) {
    if (iter == nullptr) return refuseSet(__func__);
    if (iter->cur == nullptr) bitseterrno = BITSET_ERR_BADARG;
    iter->cur = nullptr;
    iter->setCurrentBit = 0;
    iter->setSize = 0;
}

void setIteratorDestroy(TQ_BITSET_ITERATOR_T *iter) {
    if (iter == nullptr || iter->cur == nullptr) return refuseSet(__func__);
    setDestroy(iter->cur);
    free(iter);
}

/* ---- Observers ---- */

int setAllowObservers(TQ_BITSET_T *set) {
    if (set == nullptr) return refuseObs(__func__), -1;
    if (set->allowObservers) return 0;
    set->observers = listCreate("Observer list");
    if (set->observers == nullptr) return -1;
    set->allowObservers = 1;
    return 0;
}

TQ_BITSET_OBSERVER_T *setObserverCreate(const char *name, void *extra, TQ_BITSET_SELECT_OP_T select, ...) {
    TQ_BITSET_OBSERVER_T *o = static_cast<TQ_BITSET_OBSERVER_T *>(calloc(1, sizeof(TQ_BITSET_OBSERVER_T)));
    if (o == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "calloc");
        bitseterrno = BITSET_ERR_NOMEM;
        return nullptr;
    }
    o->name = putstr_(name);
    if (o->name == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", __func__, "putstr_");
        free(o);
        bitseterrno = BITSET_ERR_NOMEM;
        return nullptr;
    }
    va_list ap;
    va_start(ap, select);
    bool ok = tqobs::fill(__func__, o, extra, select, ap);
    va_end(ap);
    if (!ok) {
        bitseterrno = BITSET_ERR_BADARG;
        observerDestroy(o);
        return nullptr;
    }
    return o;
}

int setObserverAttach(TQ_BITSET_OBSERVER_T *observer, TQ_BITSET_T *set) {
    if (observer == nullptr || set == nullptr) return refuseObs(__func__), -1;
    if (!set->allowObservers || set->observers == nullptr) {
        tq_syslog(LOG_ERR, "%s: list \"%s\" does not accept observers", __func__,
                  set->setDescription ? set->setDescription : "");
        bitseterrno = BITSET_ERR_PERMISSION;
        return -1;
    }
    if (observer->set == set) return 0;
    if (observer->set != nullptr) detach(observer);
    listInsertEntryAtBack(set->observers, asEntry(observer));
    observer->set = set;
    return 0;
}

int setNotifyObservers(TQ_BITSET_T *set, TQ_BITSET_EVENT_T *event) {
    if (set == nullptr || event == nullptr) return refuseObs(__func__), -1;
    if (!set->allowObservers || set->observers == nullptr) return 0;
    if (tqobs::notify<TQ_BITSET_OBSERVER_T>(__func__, set->observers, set, event) < 0) {
        bitseterrno = BITSET_ERR_BADARG;
        return -1;
    }
    return 0;
}

void observerDestroy(TQ_BITSET_OBSERVER_T *observer) {
    if (observer == nullptr) return;
    /* A freed observer must not stay in its set's observer list. */
    if (observer->set != nullptr) detach(observer);
    free(observer->name);
    free(observer);
}

void setDestoryObserverEnt(TQ_BITSET_OBSERVER_T *observer) {
    observerDestroy(observer);
}

char *setPerror(int errnum) {
    static const char *const texts[] = {"No Error",
                                        "Bad Arguments",
                                        "Set Is Empty",
                                        "Memory allocation failed",
                                        "User function failed",
                                        "Object alredy in set",
                                        "Invalid set operation",
                                        "Observer permission denied",
                                        "Last Error (no error)"};
    static char buf[80];
    if (errnum >= 0 && errnum < (int)(sizeof texts / sizeof texts[0]))
        snprintf(buf, sizeof buf, "%d : %s", 5311 + errnum, texts[errnum]);
    else
        snprintf(buf, sizeof buf, " Unknown error number %d", errnum);
    return buf;
}
