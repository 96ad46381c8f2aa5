/* The batch parameter query, its record codec, the defaults of the
 * pair-carried members and their key/value conversion. */
#include "batch/tvq.proto/tvq.params.h"

#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.confparams.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.xdrshared.h"

// Asks the batch master for its parameters and moves the parameter record between memory and the
// wire, in a fixed part and a key/value part. Two tables drive this: fixedItems gives the fixed
// part row by row, and pairItems, built at compile time from the shared member list, gives each
// pair's key, kind, offset and default. tvq_parameterinfo encodes a request, sends it through
// callmaster and decodes the answer into one static record, which the next call frees. A decode
// must release the old texts first, then read the fixed part, then set the pair defaults, and only
// then apply the received pairs. Text members are owned heap copies, so a record must be zeroed
// before its first use here.
#define OFF(m) offsetof(parameterInfo, m)

namespace {

/* ---- The fixed part of the record on the wire ---- */

enum FixedKind : unsigned char { PI_TEXT, PI_INT, PI_FLOAT, PI_BOOL };
/* What a decoder puts in a member that the sender's version does not
 * carry: nothing, the row's value, or (texts) null. */
enum OlderPeer : unsigned char { PI_KEEP, PI_SET, PI_NULL };

// xdr_parameterInfo follows the order of the rows, not num, so inserting or moving a row changes
// the wire format. For a text, old decides between a copy of textOld and a null member; for a
// number, PI_SET picks intOld or floatOld by kind.
struct FixedItem {
    short num; /* place in the wire order */
    FixedKind kind;
    unsigned char from; /* first header version that carries it; 0 always */
    OlderPeer old;
    int intOld;
    float floatOld;
    // Seven characters and the terminator fit, which "JOBEXIT" fills exactly.
    char textOld[8]; /* copied; "" is a new empty text.  Held in the row so
                      * that the table needs no relocation at start. */
    size_t off;
};

/* In wire order.  Three members travel twice (MAX_JOB_ARRAY_SIZE,
 * USER_ADVANCE_RESERVATION, ENABLE_HIST_RUN_TIME): the later copy stands. */
const FixedItem fixedItems[] = {
    {1, PI_TEXT, 0, PI_KEEP, 0, 0.0f, "", OFF(defaultQueue)},
    {2, PI_TEXT, 0, PI_KEEP, 0, 0.0f, "", OFF(defaultHostSpec)},
    {3, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(hubSleepTime)},
    {4, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(spokeSleepTime)},
    {5, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(jobAcceptInterval)},
    {6, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxRetry)},
    {7, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxSpokeFail)},
    {8, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(preemPeriod)},
    {9, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(cleanPeriod)},
    {10, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxJobNum)},
    {11, PI_FLOAT, 0, PI_KEEP, 0, 0.0f, "", OFF(histHours)},
    {12, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(pgSuspIt)},
    {13, PI_TEXT, 3, PI_SET, 0, 0.0f, "", OFF(defaultProject)},
    {14, PI_INT, 5, PI_SET, 0, 0.0f, "", OFF(maxJobArraySize)},
    {15, PI_INT, 5, PI_SET, 10, 0.0f, "", OFF(jobTerminateInterval)},
    {16, PI_BOOL, 5, PI_SET, 0, 0.0f, "", OFF(disableUacctMap)},
    {17, PI_INT, 5, PI_SET, 0, 0.0f, "", OFF(maxJobArraySize)},
    {18, PI_INT, 5, PI_KEEP, 0, 0.0f, "", OFF(fyStart)},
    {19, PI_BOOL, 5, PI_SET, 0, 0.0f, "", OFF(enforceFairshareProj)},
    {20, PI_TEXT, 8, PI_SET, 0, 0.0f, "", OFF(jobSpoolDir)},
    {21, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(maxUserPriority)},
    {22, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(jobPriorityOverTime)},
    {23, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(jobPriorityOverTimeInterval)},
    {24, PI_TEXT, 8, PI_NULL, 0, 0.0f, "", OFF(jobAttaDir)},
    {25, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(maxJobMsgNum)},
    {26, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(maxJobAttaSize)},
    {27, PI_INT, 8, PI_SET, -1, 0.0f, "", OFF(hubRefreshTime)},
    {28, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(noqRusageUpdateInterval)},
    {29, PI_TEXT, 8, PI_SET, 0, 0.0f, "", OFF(systemMappingAccount)},
    {30, PI_INT, 9, PI_SET, 999999, 0.0f, "", OFF(maxJobid)},
    {31, PI_TEXT, 9, PI_SET, 0, 0.0f, "", OFF(preemptableResources)},
    {32, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(preemptionWaitTime)},
    {33, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(maxAcctArchiveFile)},
    {34, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(acctArchiveAge)},
    {35, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(acctArchiveSize)},
    {36, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(nqsQueuesFlags)},
    {37, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(nqsRequestsFlags)},
    {38, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(maxPreexecRetry)},
    {39, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(enableAutoadjust)},
    {40, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(autoadjustAtNumPend)},
    {41, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(autoadjustAtPercent)},
    {42, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(jobDepLastSub)},
    {43, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(runTimeFactor)},
    {44, PI_INT, 9, PI_SET, -1, 0.0f, "", OFF(sharedResourceUpdateFactor)},
    {45, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(runJobFactor)},
    {46, PI_FLOAT, 9, PI_SET, 0, -1.0f, "", OFF(cpuTimeFactor)},
    {47, PI_FLOAT, 9, PI_SET, 0, 0.0f, "", OFF(committedRunTimeFactor)},
    {48, PI_INT, 9, PI_SET, 0, 0.0f, "", OFF(enableHistRunTime)},
    {49, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(noqReclaimDelay)},
    {50, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(resourceReservePerTask)},
    {51, PI_INT, 11, PI_SET, -1, 0.0f, "", OFF(chunkJobDuration)},
    {52, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(userAdvanceReservation)},
    {53, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(enableUserResume)},
    {54, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(userAdvanceReservation)},
    {55, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(jobSchedulingInterval)},
    {56, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(pendReasonMaxJobs)},
    {57, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(pendReasonUpdateInterval)},
    {58, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(noqPendingReasonUpdateInterval)},
    {59, PI_INT, 11, PI_SET, 0, 0.0f, "", OFF(noqPendingReasonPkgSize)},
    {60, PI_INT, 12, PI_KEEP, 0, 0.0f, "", OFF(noPreemptRunTime)},
    {61, PI_INT, 12, PI_KEEP, 0, 0.0f, "", OFF(noPreemptFinishTime)},
    {62, PI_TEXT, 12, PI_SET, 0, 0.0f, "", OFF(acctArchiveTime)},
    {63, PI_INT, 13, PI_SET, 0, 0.0f, "", OFF(absRunlimit)},
    {64, PI_INT, 13, PI_SET, 2147483647, 0.0f, "", OFF(jobExitRateDuration)},
    {65, PI_INT, 13, PI_SET, 2147483647, 0.0f, "", OFF(xcontrolTriggerDuration)},
    {66, PI_INT, 14, PI_SET, -2147483647, 0.0f, "", OFF(subTryInterval)},
    {67, PI_INT, 14, PI_SET, -2147483647, 0.0f, "", OFF(maxPendJobs)},
    {68, PI_INT, 14, PI_SET, 2147483647, 0.0f, "", OFF(maxConcurrentJobQuery)},
    {69, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(minSwitchPeriod)},
    {70, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(condensePendingReasons)},
    {71, PI_BOOL, 14, PI_SET, 0, 0.0f, "", OFF(parallelSchedBySlot)},
    {72, PI_BOOL, 14, PI_SET, 0, 0.0f, "", OFF(jobPositionControlByAdmin)},
    {73, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(preemptFor)},
    {74, PI_INT, 14, PI_SET, 0, 0.0f, "", OFF(detectIdleJobAfter)},
    {75, PI_INT, 15, PI_SET, 0, 0.0f, "", OFF(maxInfoDirs)},
    {76, PI_INT, 15, PI_SET, -1, 0.0f, "", OFF(maxSpokeConns)},
    {77, PI_INT, 15, PI_SET, -1, 0.0f, "", OFF(eventUpdateInterval)},
    {78, PI_BOOL, 15, PI_SET, 0, 0.0f, "", OFF(enableHistRunTime)},
    {79, PI_INT, 15, PI_SET, -1, 0.0f, "", OFF(hubRefreshTime2)},
    {80, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(defaultApplication)},
    {81, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(eventStreamFile)},
    {82, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(enableEventStream)},
    {83, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(maxEventStreamSize)},
    {84, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(tvqSyncHostStatVuk)},
    {85, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(enableDefaultKepSla)},
    {86, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(slaTimer)},
    {87, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepTime2live)},
    {88, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepConnectTimeout)},
    {89, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepReadTimeout)},
    {90, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubUseKepMxj)},
    {91, PI_INT, 17, PI_SET, 0, 0.0f, "", OFF(hubKepReclaimByQueue)},
    {92, PI_TEXT, 17, PI_SET, 0, 0.0f, "", OFF(hubQueryCpus)},
    {93, PI_INT, 0, PI_KEEP, 0, 0.0f, "", OFF(maxJobinfoQueryPeriod)},
    {94, PI_TEXT, 18, PI_SET, 0, 0.0f, "JOBEXIT", OFF(exitRateType)},
    {95, PI_FLOAT, 18, PI_SET, 0, 2147483648.0f, "", OFF(globalExitRate)},
    {96, PI_INT, 18, PI_SET, 0, 0.0f, "", OFF(enableExitRatePerSlot)},
    {97, PI_INT, 18, PI_SET, 0, 0.0f, "", OFF(schedMetricEnable)},
    {98, PI_INT, 18, PI_SET, 0, 0.0f, "", OFF(schedMetricSamplePeriod)},
    {99, PI_INT, 34, PI_SET, 0, 0.0f, "", OFF(jobAcceptIntervalUnit)},
};

/* ---- The members that travel as key/value pairs ---- */

enum PairKind : unsigned char {
    PK_INT,           /* "%d", base-10 integer conversion */
    PK_TEXT,          /* the text, empty when null; a new copy */
    PK_TEXT_RESREQ,   /* as PK_TEXT, but a null member is sent as "r15s:pg" */
    PK_FLOAT,         /* "%f", floating conversion */
    PK_INT_FLOATREAD, /* "%d", floating conversion truncated to int */
    PK_INT_EXT,       /* "%d", ext_atoi (TVQ_EXT_ATOI_BAD when not a number) */
    PK_INT64,         /* "%ld", base-10 integer conversion */
    PK_INT64_SCAN,    /* "%lld", scanned; left alone when nothing scans */
    PK_INT_SCAN,      /* "%d", scanned; left alone when nothing scans */
    PK_INTLIST        /* the values joined by one blank; count in the member before */
};

/* How a pair's value is read back where the member's type does not say
 * it (the names of the member list's TVQ_PAIR_AS). */
enum class PairRead : unsigned char { PLAIN, FLOAT_TEXT, EXT_ATOI, SCANNED, RESREQ_ORDER };

/* What init_params gives a pair-carried member: a number, a text (none:
 * null), or nothing at all (kept). */
struct PairDefault {
    // When set, num and text carry no meaning, because init_params skips the member before looking
    // at them.
    bool kept = false;
    double num = 0;
    const char *text = nullptr;
    // A literal 0 selects this constructor and so means the number zero, not a null text. A double
    // holds every 32-bit int exactly, so one num field serves both int and floating defaults.
    constexpr PairDefault(int n) : num(n) {}
    constexpr PairDefault(double n) : num(n) {}
    constexpr PairDefault(const char *t) : text(t) {}
    constexpr PairDefault(std::nullptr_t) {}
    static constexpr PairDefault keep() {
        PairDefault d(nullptr);
        d.kept = true;
        return d;
    }
};

/* The pairing column of a row of the member list (slot -1: not a pair). */
struct Pairing {
    int slot;
    PairDefault def;
    PairRead read = PairRead::PLAIN;
};
// The outer parentheses keep the commas inside the braces from splitting the argument when a list
// row is passed on to another macro.
#define TVQ_UNPAIRED (Pairing{-1, PairDefault::keep()})
#define TVQ_PAIR(n, d) (Pairing{n, PairDefault(d)})
#define TVQ_PAIR_KEPT(n) (Pairing{n, PairDefault::keep()})
#define TVQ_PAIR_AS(n, d, how) (Pairing{n, PairDefault(d), PairRead::how})

/* The texts are held in the row, so that the table needs no relocation at
 * start; a text too long for its room does not compile. */
struct PairItem {
    char key[40];
    PairKind kind;
    size_t off;
    bool kept;     /* init_params leaves the member as it is */
    // Cast to the member's own type when it is set, so a fraction given for an int member is cut
    // off.
    double num;    /* what init_params sets, for a number */
    char text[16]; /* and for a text, when hasText */
    // Tells an empty default text from no text at all: with this false the member becomes null,
    // although text holds an empty string in both cases.
    bool hasText;
};

// Runs during constant evaluation, where reaching the throw makes the initializer invalid and
// stops the build. With N of 16, a text of 15 characters fits and one of 16 is refused, since the
// last place is needed for the terminator.
template <size_t N> constexpr void copyText(char (&to)[N], const char *from) {
    size_t i = 0;
    for (; from[i] != '\0'; i++) {
        if (i + 1 >= N) throw "a text of the member list is too long for its room";
        to[i] = from[i];
    }
    to[i] = '\0';
}

/* The pair kind of a member, from its type and how it is read back; a
 * reading its type cannot take does not compile. */
template <typename T> constexpr PairKind pairKindOf(PairRead read) {
    // Each branch is chosen by the exact member type. A reading that the branch does not list
    // falls through to the throw at the end, which is a build error when a table row is evaluated.
    if constexpr (std::is_same_v<T, int>) {
        switch (read) {
        case PairRead::PLAIN: return PK_INT;
        case PairRead::FLOAT_TEXT: return PK_INT_FLOATREAD;
        case PairRead::EXT_ATOI: return PK_INT_EXT;
        case PairRead::SCANNED: return PK_INT_SCAN;
        default: break;
        }
    } else if constexpr (std::is_same_v<T, int64_t>) {
        if (read == PairRead::PLAIN) return PK_INT64;
        if (read == PairRead::SCANNED) return PK_INT64_SCAN;
    } else if constexpr (std::is_same_v<T, float>) {
        if (read == PairRead::PLAIN) return PK_FLOAT;
    } else if constexpr (std::is_same_v<T, char *>) {
        if (read == PairRead::PLAIN) return PK_TEXT;
        if (read == PairRead::RESREQ_ORDER) return PK_TEXT_RESREQ;
    } else if constexpr (std::is_same_v<T, int *>) {
        if (read == PairRead::PLAIN) return PK_INTLIST;
    }
    throw "a member list row reads its pair in a way its type cannot take";
}

/* A row of the member list as this file needs it. */
struct MemberItem {
    size_t off;
    bool text;
    int slot;
    PairItem pair;
};

// Fills the offset and the text flag before looking at the slot, so that unpaired rows still count
// for textMembers. Only rows with a slot of 0 or more need a key and get a pair description.
template <typename T> constexpr MemberItem memberItem(size_t off, const char *key, Pairing pairing) {
    MemberItem m{off, std::is_same_v<T, char *>, pairing.slot, {}};
    if (pairing.slot < 0) return m;
    if (key == nullptr) throw "a pair-carried member needs a key";
    PairItem &it = m.pair;
    copyText(it.key, key);
    it.kind = pairKindOf<T>(pairing.read);
    it.off = off;
    it.kept = pairing.def.kept;
    it.num = pairing.def.num;
    it.hasText = pairing.def.text != nullptr;
    if (it.hasText) copyText(it.text, pairing.def.text);
    return m;
}

// The list calls this with five columns per row; fileDefault has no part in the tables here. The
// macro is undefined right after use so that the name is free again.
#define TVQ_PARAM_ITEM(type, name, key, fileDefault, pairing)                                                \
    memberItem<type>(offsetof(parameterInfo, name), key, pairing),
constexpr MemberItem memberItems[] = {TVQ_PARAM_MEMBERS(TVQ_PARAM_ITEM)};
#undef TVQ_PARAM_ITEM

/* The pairs in list order.  Every pair number from 0 to the count must be
 * taken by exactly one member, or the table does not compile. */
constexpr std::array<PairItem, TVQ_PARAM_NUM_PAIRS> pairItems = [] {
    std::array<PairItem, TVQ_PARAM_NUM_PAIRS> items{};
    bool taken[TVQ_PARAM_NUM_PAIRS] = {};
    int count = 0;
    for (const MemberItem &m : memberItems) {
        if (m.slot < 0) continue;
        // The range test comes first, because it guards the index into taken.
        if (m.slot >= TVQ_PARAM_NUM_PAIRS || taken[m.slot])
            throw "a pair number is out of range or taken twice";
        taken[m.slot] = true;
        // Placed by pair number, so the index in pairItems is the slot and the encoder sends the
        // pairs in slot order, however the rows of the member list are arranged.
        items[(size_t)m.slot] = m.pair;
        count++;
    }
    // Slots are unique and in range by now, so an equal count proves that none is left empty.
    if (count != TVQ_PARAM_NUM_PAIRS) throw "the member list has fewer pairs than TVQ_PARAM_NUM_PAIRS";
    return items;
}();

/* Every text member, for the releases. */
constexpr size_t numTextMembers = [] {
    size_t n = 0;
    for (const MemberItem &m : memberItems)
        n += m.text ? 1 : 0;
    return n;
}();
// A member gets in only through a row of type char * in the member list. A new owned text without
// such a row would not be freed by releaseTexts and would leak.
constexpr std::array<size_t, numTextMembers> textMembers = [] {
    std::array<size_t, numTextMembers> offs{};
    size_t n = 0;
    for (const MemberItem &m : memberItems)
        if (m.text) offs[n++] = m.off;
    return offs;
}();

// T must be the member's real type, as nothing checks it against the offset. The tables keep the
// two together through their kind column.
template <typename T> T &member(parameterInfo *p, size_t off) {
    return *reinterpret_cast<T *>(reinterpret_cast<char *>(p) + off);
}
template <typename T> const T &member(const parameterInfo *p, size_t off) {
    return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(p) + off);
}

/* Replaces an owned text by a copy of value (null stays null); false when
 * storage runs out, the member then being null. */
bool setText(char **field, const char *value) {
    // The old text goes before the copy is made, so value must not point into the text that *field
    // holds.
    free(*field);
    *field = value != nullptr ? strdup(value) : nullptr;
    return value == nullptr || *field != nullptr;
}

void releaseTexts(parameterInfo *p) {
    for (size_t off : textMembers) {
        free(member<char *>(p, off));
        // Nulling each pointer lets a later setText, codeText or second release call free on it
        // again without harm.
        member<char *>(p, off) = nullptr;
    }
}

// Pointer and count change together, so that pairValue does not walk a freed list.
void clearSmtList(parameterInfo *p) {
    free(p->vakValidSmtList);
    p->vakValidSmtList = nullptr;
    p->vakValidSmtCount = 0;
}

bool_t codeText(XDR *x, char **field) {
    if (x->x_op == XDR_ENCODE) {
        // The wire has no null text, so a null member is sent as an empty one and arrives as such.
        // The local pointer leaves the member itself null.
        char *text = *field != nullptr ? *field : const_cast<char *>("");
        return xdr_var_string(x, &text);
    }
    // The old text is freed and the pointer cleared before decoding, so the member does not keep a
    // freed address if the read fails.
    free(*field);
    *field = nullptr;
    return xdr_var_string(x, field);
}

bool_t codeFixedItem(XDR *x, parameterInfo *p, const FixedItem &it) {
    switch (it.kind) {
    case PI_TEXT: return codeText(x, &member<char *>(p, it.off));
    case PI_INT: return tq_xdrInt(x, &member<int>(p, it.off));
    case PI_FLOAT: return my_xdr_float(x, &member<float>(p, it.off));
    case PI_BOOL: {
        // The member is an int but travels as a boolean. It is reduced to 0 or 1 in both
        // directions, so encoding also changes the caller's record: a member of 5 is sent as true
        // and is 1 afterwards.
        bool_t b = member<int>(p, it.off) != 0;
        if (!tq_xdrBool(x, &b)) return FALSE;
        member<int>(p, it.off) = b ? 1 : 0;
        return TRUE;
    }
    }
    return FALSE;
}

// Called only while decoding, for rows newer than the sender. PI_KEEP leaves numbers as the caller
// had them; in tvq_parameterinfo that is 0, since the record was cleared. With a version 4 sender,
// jobTerminateInterval becomes 10 while fyStart stays untouched.
void setOlderPeer(parameterInfo *p, const FixedItem &it) {
    if (it.old == PI_KEEP) return;
    switch (it.kind) {
    case PI_TEXT:
        // PI_NULL needs no action here, because xdr_parameterInfo has already released and nulled
        // every text.
        if (it.old == PI_SET) setText(&member<char *>(p, it.off), it.textOld);
        break;
    case PI_INT:
    case PI_BOOL: member<int>(p, it.off) = it.intOld; break;
    case PI_FLOAT: member<float>(p, it.off) = it.floatOld; break;
    }
}

/* The value text of one pair. */
std::string pairValue(const parameterInfo *p, const PairItem &it) {
    char num[64];
    switch (it.kind) {
    case PK_TEXT: {
        const char *s = member<char *>(p, it.off);
        return s != nullptr ? s : "";
    }
    case PK_TEXT_RESREQ: {
        const char *s = member<char *>(p, it.off);
        return s != nullptr ? s : "r15s:pg";
    }
    // Six decimals are sent, so 0.1234567 arrives as 0.123457. The largest float takes 39 digits
    // before the point, which with sign and decimals still fits the 64 bytes.
    case PK_FLOAT: snprintf(num, sizeof num, "%f", (double)member<float>(p, it.off)); return num;
    case PK_INT64:
    case PK_INT64_SCAN: snprintf(num, sizeof num, "%lld", (long long)member<int64_t>(p, it.off)); return num;
    case PK_INTLIST: {
        std::string list;
        // Reads the list members by name instead of through the row's offset, because the count is
        // needed too. The table therefore has room for only one member of this kind.
        const int *v = p->vakValidSmtList;
        for (int i = 0; v != nullptr && i < p->vakValidSmtCount; i++) {
            // The blank goes before each value but the first, so 1, 2 and 4 give "1 2 4" and an
            // empty list gives an empty text.
            snprintf(num, sizeof num, i == 0 ? "%d" : " %d", v[i]);
            list += num;
        }
        return list;
    }
    default: snprintf(num, sizeof num, "%d", member<int>(p, it.off)); return num;
    }
}

/* VAK_VALID_SMT: the blank-separated integers of the value. */
void readSmtList(parameterInfo *p, const char *value) {
    // The old list is dropped first, so an empty value or a failed allocation leaves an empty list
    // and not the previous one.
    clearSmtList(p);
    if (value == nullptr || value[0] == '\0') return;
    std::string text = value;
    // getNextWord_r takes a movable, writable cursor, so the words are read from a private copy of
    // the value.
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    char word[512];
    char *cursor = line.data();
    int words = 0;
    // The first pass only counts, to size the array. The value "1 2 4" gives 3 words, and the
    // second pass then stores {1, 2, 4} with a count of 3.
    while (getNextWord_r(&cursor, word, sizeof word) != nullptr)
        words++;
    if (words == 0) return;
    int *list = static_cast<int *>(calloc((size_t)words, sizeof(int)));
    if (list == nullptr) return;
    // Back to the start of the line, as the counting pass has moved the cursor to its end.
    cursor = line.data();
    int n = 0;
    while (n < words && getNextWord_r(&cursor, word, sizeof word) != nullptr)
        list[n++] = (int)strtol(word, nullptr, 10);
    p->vakValidSmtList = list;
    p->vakValidSmtCount = n;
}

// For the strtol and strtod kinds, an empty or non-numeric value sets the member to 0 and so
// replaces the default. The scanned kinds leave the default standing instead.
void readPair(parameterInfo *p, const PairItem &it, const char *value) {
    /* An absent value reads as an empty one. */
    const char *v = value != nullptr ? value : "";
    switch (it.kind) {
    case PK_INT: member<int>(p, it.off) = (int)strtol(v, nullptr, 10); break;
    case PK_TEXT:
    // Gets the raw value and not v, so an absent value makes the member null while an empty one
    // makes it an empty text.
    case PK_TEXT_RESREQ: setText(&member<char *>(p, it.off), value); break;
    case PK_FLOAT: member<float>(p, it.off) = (float)strtod(v, nullptr); break;
    // Accepts fractions and exponents: "2.9" gives 2 and "1e3" gives 1000, where PK_INT would read
    // "1e3" as 1.
    case PK_INT_FLOATREAD: member<int>(p, it.off) = (int)strtod(v, nullptr); break;
    case PK_INT_EXT: member<int>(p, it.off) = ext_atoi(v); break;
    case PK_INT64: member<int64_t>(p, it.off) = (int64_t)strtoll(v, nullptr, 10); break;
    case PK_INT64_SCAN: {
        long long n;
        // An empty value makes sscanf return EOF, which is not 1 either, so the member is written
        // only after a real conversion.
        if (sscanf(v, "%lld", &n) == 1) member<int64_t>(p, it.off) = (int64_t)n;
        break;
    }
    case PK_INT_SCAN: {
        int n;
        if (sscanf(v, "%d", &n) == 1) member<int>(p, it.off) = n;
        break;
    }
    case PK_INTLIST: readSmtList(p, value); break;
    }
}

} // namespace

// Frees what the record owns, not the record itself. The clearing leaves null pointers and zero
// counts, so the record can be freed again or decoded into.
void freeParameterInfo(parameterInfo *p) {
    if (p == nullptr) return;
    releaseTexts(p);
    clearSmtList(p);
    memset(p, 0, sizeof *p);
}

// Touches only pair-carried members that are not marked as kept. Texts are replaced through
// setText, which frees the old pointer, so the record must have been zeroed or filled before.
void init_params(parameterInfo *p) {
    if (p == nullptr) return;
    for (const PairItem &it : pairItems) {
        if (it.kept) continue;
        switch (it.kind) {
        case PK_TEXT:
        case PK_TEXT_RESREQ: setText(&member<char *>(p, it.off), it.hasText ? it.text : nullptr); break;
        case PK_FLOAT: member<float>(p, it.off) = (float)it.num; break;
        case PK_INT64:
        case PK_INT64_SCAN: member<int64_t>(p, it.off) = (int64_t)it.num; break;
        case PK_INTLIST: clearSmtList(p); break;
        default: member<int>(p, it.off) = (int)it.num; break;
        }
    }
}

// Keys are compared exactly, case included. A key without a row is ignored, so a sender may
// include pairs this table does not know.
void setParamFromPKVP(parameterInfo *p, const struct param_entry *e) {
    if (p == nullptr || e == nullptr || e->key == nullptr) return;
    for (const PairItem &it : pairItems)
        if (strcmp(it.key, e->key) == 0) {
            readPair(p, it, e->value);
            return;
        }
}

// Builds the list that xdr_parameterInfo sends after the fixed part. Returns 1 on success, and 0
// with tvqerrno set and nothing left allocated in pairs. Whatever *pairs held before is
// overwritten without being freed, so the caller must release it first.
int convertPost701paramsToPKVPs(const parameterInfo *p, PKVP *pairs) {
    if (p == nullptr || pairs == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return 0;
    }
    memset(pairs, 0, sizeof *pairs);
    time_t now = time(nullptr);
    char stamp[64];
    // The text from ctime_r ends in a newline, which is kept in daemon_time.
    pairs->daemon_time = strdup(ctime_r(&now, stamp) != nullptr ? stamp : "");
    // Zeroed memory matters: if the loop below stops halfway, the entries it did not reach hold
    // null pointers when free_PKVPs releases the list.
    pairs->param = static_cast<struct param_entry *>(calloc(TVQ_PARAM_NUM_PAIRS, sizeof(struct param_entry)));
    if (pairs->daemon_time == nullptr || pairs->param == nullptr) {
        free(pairs->daemon_time);
        free(pairs->param);
        memset(pairs, 0, sizeof *pairs);
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    pairs->num_params = TVQ_PARAM_NUM_PAIRS;
    try {
        for (int i = 0; i < TVQ_PARAM_NUM_PAIRS; i++) {
            struct param_entry &e = pairs->param[i];
            e.key = strdup(pairItems[i].key);
            e.value = strdup(pairValue(p, pairItems[i]).c_str());
            // Joins a failed strdup with the exceptions that the std::string work in pairValue may
            // raise, so that one handler does the cleanup for both.
            if (e.key == nullptr || e.value == nullptr) throw std::bad_alloc();
        }
    } catch (...) {
        free_PKVPs(pairs);
        memset(pairs, 0, sizeof *pairs);
        tvqerrno = TVQE_NO_MEM;
        return 0;
    }
    return 1;
}

// Serves encoding, decoding and freeing by x_op. hdr->version must already be that of the message,
// as it decides which rows are present and whether pairs follow. On a failed decode the record may
// be partly filled, but it can still go to freeParameterInfo.
bool_t xdr_parameterInfo(XDR *xdrs, parameterInfo *p, PKVP *pairs, TAVHeader *hdr) {
    if (xdrs == nullptr || p == nullptr || hdr == nullptr) return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeParameterInfo(p);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    // Done before any row is read, so texts that the sender does not carry end up null instead of
    // keeping values from an earlier answer.
    if (decode) releaseTexts(p);
    for (const FixedItem &it : fixedItems) {
        // Both directions apply the same test, which keeps them in step. At version 12,
        // acctArchiveTime (from 12) is on the wire, while jobExitRateDuration (from 13) is skipped
        // and set to 2147483647 by the decoder.
        if (it.from > hdr->version) {
            if (decode) setOlderPeer(p, it);
            continue;
        }
        if (!codeFixedItem(xdrs, p, it)) return FALSE;
    }
    // The pair list begins with version 19. For an 18 sender the pair-carried members get just
    // their defaults.
    if (hdr->version <= 18) {
        if (decode) init_params(p);
        return TRUE;
    }
    // The pairs go out as the caller prepared them, normally with convertPost701paramsToPKVPs;
    // pair-carried members of p are not converted here.
    if (!decode) return pairs == nullptr || xdr_PKVPs(xdrs, pairs, hdr);
    PKVP own;
    PKVP *list = pairs != nullptr ? pairs : &own;
    if (!xdr_PKVPs(xdrs, list, hdr)) return FALSE;
    // Must come before the pairs are applied: a key the sender left out, or a scanned value
    // without a number, then keeps its default. The other way round, the defaults would wipe out
    // what was received.
    init_params(p);
    for (int i = 0; list->param != nullptr && i < list->num_params; i++)
        setParamFromPKVP(p, &list->param[i]);
    // Only the local list is released; one passed in stays with the caller. Nothing in p points
    // into it, because readPair copies texts and converts numbers.
    if (list == &own) free_PKVPs(&own);
    return TRUE;
}

namespace {

// The record handed to callers of tvq_parameterinfo. It is shared by all of them, without locking,
// and each new call overwrites it.
parameterInfo paramInfo;
struct infoReq paramReq;
/* The name list of a call without names: the empty text in every slot
 * the request may read (the names and the two extra slots). */
char **noNames = nullptr;

// Gives xdr_infoReq the untyped signature that xdr_encodeMsg is passed.
bool_t encodeInfoReq(XDR *x, void *d, TAVHeader *h) {
    return xdr_infoReq(x, static_cast<struct infoReq *>(d), h);
}

} // namespace

// Returns the static record, or null with the reason in tvqerrno. The result must not be freed by
// the caller and holds only until the next call, which releases its texts at once, even if that
// call then fails.
parameterInfo *tvq_parameterinfo(char **names, int *count, int options) {
    freeParameterInfo(&paramInfo);
    /* What stands when the answer does not carry it. */
    paramInfo.maxPendSlots = INT_MAX;

    // Only the array is freed, since its slots point to string literals.
    free(noNames);
    noNames = nullptr;
    memset(&paramReq, 0, sizeof paramReq);
    paramReq.options = options;
    if (names != nullptr) {
        // The caller's array is borrowed, not copied. It needs one more entry for each extra
        // option set: with 2 names and both options, entries 0 to 3 are read below.
        paramReq.names = names;
        paramReq.numNames = count != nullptr && *count > 0 ? *count : 0;
    } else {
        /* Without names a count would read past the list. */
        noNames = static_cast<char **>(calloc(3, sizeof(char *)));
        if (noNames == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
        for (int i = 0; i < 3; i++)
            noNames[i] = const_cast<char *>("");
        paramReq.names = noNames;
        paramReq.numNames = 0;
    }
    paramReq.reqText = const_cast<char *>("");

    TAVHeader hdr;
    initTAVHeader_(&hdr);
    hdr.opCode = TVQ_OP_PARAMETER_INFO;

    struct tavAuth auth;
    memset(&auth, 0, sizeof auth);
    int arc = authQueryCommand_(&auth);
    if (arc < 0) return nullptr;
    struct tavAuthCredentialHolder authHolder {
        &auth
    };
    if (options & TVQ_PARAM_NONINTERACTIVE) setAuthNonInteractBit(&auth);

    // The buffer has a fixed size once encoding starts, so the room for header, credentials and
    // every text is summed up beforehand, with some bytes to spare for each.
    size_t size = (size_t)getTavHeaderLen() + (size_t)xdr_tavAuthSize(&auth) + 64;
    int slots = paramReq.numNames + ((options & INFOREQ_OPT_EXTRA1) ? 1 : 0) +
                ((options & INFOREQ_OPT_EXTRA2) ? 1 : 0);
    for (int i = 0; i < slots; i++)
        size += (size_t)getXdrStrlen(paramReq.names[i]) + 8;
    std::vector<char> buf;
    try {
        buf.resize(size);
    } catch (...) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)size, XDR_ENCODE);
    bool encoded = xdr_encodeMsg(&x, &paramReq, &hdr, encodeInfoReq, 0, &auth);
    // Taken before xdr_destroy, after which the stream can no longer be asked for its position.
    // This is the number of bytes to send, usually less than size.
    int len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!encoded) {
        tvqerrno = TVQE_XDR;
        return nullptr;
    }
    char *reply = nullptr;
    int rc = callmaster(nullptr, buf.data(), len, &reply, &hdr, nullptr, nullptr, nullptr);
    // Holds the address of reply, so the buffer is released on every return below, including those
    // after a failed decode.
    struct ReplyHolder {
        char **r;
        ~ReplyHolder() { FREEUP(*r); }
    } replyHolder{&reply};
    if (rc < 0) return nullptr;
    // After the call hdr describes the answer, and its opCode carries the result code. The cast
    // reads the low 16 bits as signed, so 0xFFFF becomes -1.
    tvqerrno = (int16_t)hdr.opCode;
    // TVQE_BAD_USER is let through because its answer is still decoded; the caller then gets both
    // the record and the code.
    if (tvqerrno != 0 && tvqerrno != TVQE_BAD_USER) return nullptr;
    // Kept aside so that decoding cannot hide the master's code; it is put back once the record is
    // complete.
    int code = tvqerrno;
    // Without a reply the decoder gets a stream of length 0 over the request buffer, which avoids
    // a null address and gives it nothing to read.
    tq_xdrMemCreate(&x, reply != nullptr ? reply : buf.data(), (u_int)(reply != nullptr && rc > 0 ? rc : 0),
                    XDR_DECODE);
    bool ok = xdr_parameterInfo(&x, &paramInfo, nullptr, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        tvqerrno = TVQE_XDR;
        return nullptr;
    }
    tvqerrno = code;
    return &paramInfo;
}
