/* Host and cluster name lists: a blank-separated list given by a user
 * becomes an array of names. */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.words.h"
#include "base/vuk/vukout.h"
#include "base/vuk/vuk.query.int.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

constexpr int kFirstSlots = 64;
/* A listed name is cut to this many characters. */
constexpr size_t kNameCut = 64;

/* A heap array of heap strings that starts with 64 slots and doubles. */
struct NameArray {
    char **names = nullptr;
    int count = 0;
    int slots = 0;

    bool start() {
        names = (char **)calloc(kFirstSlots, sizeof(char *));
        slots = names ? kFirstSlots : 0;
        count = 0;
        return names != nullptr;
    }
    bool append(const char *name) {
        if (count == slots) {
            char **grown = (char **)realloc(names, (size_t)slots * 2 * sizeof(char *));
            if (grown == nullptr) return false;
            names = grown;
            slots *= 2;
        }
        if ((names[count] = putstr_(name)) == nullptr) return false;
        count++;
        return true;
    }
    void release() {
        vukquery::freeNames(names, count);
        names = nullptr;
        count = slots = 0;
    }
};

NameArray keptHosts;
NameArray keptClusters;

/* Calls fn on every word of text (blanks inside a bracketed range do not
 * end a word); false as soon as fn does.  The word buffer is as long as the
 * text: a word that did not fit would come back in pieces, and each piece
 * would be taken for a name of its own. */
template <typename Fn> bool eachWord(const char *text, Fn fn) {
    size_t len = strlen(text);
    if (len >= (size_t)INT_MAX) return false;
    try {
        std::vector<char> line(text, text + len + 1);
        std::vector<char> word(len + 1);
        char *cursor = line.data();
        while (getNextWord2_r(&cursor, word.data(), (int)word.size()) != nullptr)
            if (!fn(word.data())) return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

std::string cut(const char *word) {
    return std::string(word, strnlen(word, kNameCut));
}

} // namespace

void vukquery::freeAskedNames() {
    keptHosts.release();
    keptClusters.release();
}

int s_getAskedHosts_(const char *optarg, char ***askedHosts, int *numAskedHosts, int *badIdx, int checkHost,
                     int freeMemOutside) {
    keptHosts.release();
    if (askedHosts == nullptr || numAskedHosts == nullptr || badIdx == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (!keptHosts.start()) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    *badIdx = 0;
    bool unknown = false;
    bool ok = eachWord(optarg ? optarg : "", [&](const char *word) {
        std::string name;
        if (strchr(word, '[') != nullptr || strchr(word, ']') != nullptr) {
            name = word;
        } else {
            name = cut(word);
            /* Without the check the name stays as written either way, so
             * the daemon is not asked about clusters either. */
            if (checkHost && tq_isclustername(name.c_str()) != 1) {
                char official[TQ_MAXHOSTNAMELEN + 1];
                if (ns_getHostNameByName_(name.c_str(), official, sizeof official) != nullptr) {
                    name = official;
                } else if (!unknown) {
                    unknown = true;
                    *badIdx = keptHosts.count;
                }
            }
        }
        return keptHosts.append(name.c_str());
    });
    if (!ok) {
        keptHosts.release();
        tqerrno = TQE_MALLOC;
        return -1;
    }
    *askedHosts = keptHosts.names;
    *numAskedHosts = keptHosts.count;
    /* Handed over: the caller frees it, the next call leaves it alone. */
    if (freeMemOutside) keptHosts = NameArray();
    if (unknown) {
        tqerrno = TQE_BAD_HOSTNAME;
        return -1;
    }
    return 0;
}

int getAskedHosts_(const char *optarg, char ***askedHosts, int *numAskedHosts, int *badIdx, int checkHost) {
    return s_getAskedHosts_(optarg, askedHosts, numAskedHosts, badIdx, checkHost, 0);
}

int getAskedHosts2_(const char *optarg, char ***askedHosts, int *numAskedHosts, int *badIdx, int checkHost) {
    return s_getAskedHosts_(optarg, askedHosts, numAskedHosts, badIdx, checkHost, 1);
}

int getAskedClusters_(const char *optarg, char ***askedClusters, int *numAskedClusters) {
    keptClusters.release();
    if (askedClusters == nullptr || numAskedClusters == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    if (!keptClusters.start()) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    if (!eachWord(optarg ? optarg : "",
                  [](const char *word) { return keptClusters.append(cut(word).c_str()); })) {
        keptClusters.release();
        tqerrno = TQE_MALLOC;
        return -1;
    }
    *askedClusters = keptClusters.names;
    *numAskedClusters = keptClusters.count;
    return 0;
}
