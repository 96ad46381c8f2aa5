/* Exit values, slot reservation, dispatch order relaxation and
 * CPU frequency of a queue (see tvq.qvalue.h). */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.requeue.h"

namespace {

// The cast matters: isspace has undefined behaviour for a negative char, which is what a byte
// above 127 becomes where char is signed.
bool isBlank(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

const char *skipBlanks(const char *p) {
    while (*p && isBlank(*p))
        p++;
    return p;
}

// Log arguments and string joins go through here, since a null pointer given to %s or to
// std::string is undefined behaviour.
const char *orEmpty(const char *s) {
    return s ? s : "";
}

} // namespace

int checkRequeEValues(struct queueInfoEnt *qp, const char *value, const char *fname, const int *lineNum) {
    if (qp == nullptr) return 0;
    char *result = nullptr;
    int rc = requeueEValuesCheck(&result, value, fname, qp->queueName, lineNum ? *lineNum : 0, RQ_CTX_QUEUE);
    free(qp->requeueExitValues);
    qp->requeueExitValues = result;
    return rc == -1 ? 0 : 1;
}

namespace {

const char kSuccessFn[] = "successEValueCheck";

// Words are kept as written: for "0 5 5 300" the 0 and the first 5 are accepted, the second 5 is
// refused as repeated and 300 as out of range, so *result becomes "0 5 " and the return is -1. A
// -1 therefore does not mean that there is no text; the caller has to free *result then too, and
// it is null when malloc failed.
int successEValues(char **result, const char *value, const char *fname, const char *owner, int lineNum,
                   int mode) {
    const char *fn = kSuccessFn;
    const char *file = orEmpty(fname), *who = orEmpty(owner);
    bool seen[256] = {};
    bool refused = false;
    std::string accepted;
    std::string copy(value);
    char *cursor = copy.data();
    while (char *word = a_getNextWord_(&cursor)) {
        // The exclusive bounds -1 and 256 leave 0 to 255. The failure code has to be tested before
        // seen[v] is read, as it need not be an index into the 256 flags.
        int v = isint_(word) ? my_atoi(word, 256, -1) : TQ_ATOI_FAIL;
        if (v != TQ_ATOI_FAIL && !seen[v]) {
            seen[v] = true;
            accepted += word;
            accepted += ' ';
            continue;
        }
        refused = true;
        bool repeated = v != TQ_ATOI_FAIL;
        if (mode == SUCCESS_EVALUES_QUEUE)
            tq_syslog(LOG_ERR,
                      repeated
                          ? "%s: File %s in section Queue ending at line %d: Success exit value <%s> for "
                            "queue <%s> is repeated. Ignoring"
                          : "%s: File %s in section Queue ending at line %d: Success exit value <%s> for "
                            "queue <%s> is not an integer between 0-255. Ignoring",
                      fn, file, lineNum, word, who);
        else if (mode == SUCCESS_EVALUES_APP)
            tq_syslog(LOG_ERR,
                      repeated
                          ? "%s: Success exit value <%s> for application profile <%s> in <%s> is repeated; "
                            "ignoring"
                          : "%s: Success exit value <%s> for application profile <%s> in <%s> is not an "
                            "integer between 0-255; ignoring",
                      fn, word, who, file);
    }
    if (accepted.empty()) {
        if (mode == SUCCESS_EVALUES_QUEUE)
            tq_syslog(
                LOG_ERR,
                "%s: File %s in section Queue ending at line %d: SUCCESS_EXIT_VALUES <%s> for queue <%s> "
                "are not valid. Ignoring",
                fn, file, lineNum, value, who);
        else if (mode == SUCCESS_EVALUES_APP)
            tq_syslog(
                LOG_ERR,
                "%s: SUCCESS_EXIT_VALUES <%s> are not valid for application profile <%s> in <%s>; ignoring",
                fn, value, who, file);
    }
    const std::string &text = accepted.empty() ? std::string(" ") : accepted;
    *result = static_cast<char *>(malloc(text.size() + 1));
    if (*result == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", static_cast<int>(text.size() + 1));
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    memcpy(*result, text.c_str(), text.size() + 1);
    if (refused || accepted.empty()) {
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    }
    return 0;
}

} // namespace

// A null value or result gives -1 and leaves tvqerrno as it was. The second lambda answers for a
// std::string that cannot grow, with the same code as a failed malloc.
int successEValuesCheck(char **result, const char *value, const char *fname, const char *owner, int lineNum,
                        int mode) {
    if (value == nullptr || result == nullptr) return -1;
    return tq_onNoMemory([&] { return successEValues(result, value, fname, owner, lineNum, mode); },
                         [&] {
                             tq_syslog(LOG_ERR, "%s: malloc() failed, %m.", kSuccessFn);
                             tvqerrno = TVQE_NO_MEM;
                             return -1;
                         });
}

namespace {

// Checks the whole value before it touches the queue, so a refused row leaves reserveTime and
// qAttrib as they were. "MAX_RESERVE_TIME[20 ] BACKFILL" under the key RESOURCE_RESERVE gives
// reserveTime 20 and sets both attribute bits; bits are added here, not cleared.
int reserve(struct queueInfoEnt *qp, const char *fname, int lineNum, const struct keymap *row) {
    const char *key = row->key, *value = row->val;
    auto refuse = [&](const std::string &what) {
        tq_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s", "getReserve", orEmpty(fname),
                  lineNum, what.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    };
    static const char kMax[] = "MAX_RESERVE_TIME";
    const char *p = strstr(value, kMax);
    if (p == nullptr)
        return refuse(std::string("You must specify keyword MAX_RESERVE_TIME; ignoring ") + key);
    // sizeof counts the terminating zero of kMax, hence the minus one. Blanks between the keyword
    // and its bracket are allowed.
    p = skipBlanks(p + sizeof kMax - 1);
    if (*p == '\0')
        return refuse(std::string("you must specify a time period for MAX_RESERVE_TIME; ignoring ") + key);
    if (*p != '[')
        return refuse(std::string("MAX_RESERVE_TIME <") + value + "> is specified without '['; ignoring " +
                      key);
    // Digits must follow the bracket at once: "[20 ]" passes, while "[ 20]" gives an empty number
    // and then fails on the 2 where ']' is expected.
    const char *digits = ++p;
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    std::string number(digits, static_cast<size_t>(p - digits));
    if (isBlank(*p)) {
        p = skipBlanks(p);
        if (*p != ']')
            return refuse(std::string("MAX_RESERVE_TIME is specified without ']';ignoring ") + key);
    }
    if (*p != ']') return refuse(std::string("MAX_RESERVE_TIME is specified without ']'; ignoring ") + key);
    int t = my_atoi(number.c_str(), 2147483647, 0);
    if (t == TQ_ATOI_FAIL)
        return refuse("Value <" + number + "> of MAX_RESERVE_TIME for queue <" + orEmpty(qp->queueName) +
                      "> is not an integer between 1 and 2147483646, inclusive; ignored.");
    qp->reserveTime = t;
    if (strstr(value, "BACKFILL") != nullptr) qp->qAttrib |= QUEUE_ATTR_BACKFILL;
    if (strcmp(key, "RESOURCE_RESERVE") == 0) qp->qAttrib |= QUEUE_ATTR_RESOURCE_RESERVE;
    return 0;
}

} // namespace

int getReserve(struct queueInfoEnt *qp, const char *fname, int lineNum, const struct keymap *row) {
    if (qp == nullptr || row == nullptr || row->key == nullptr || row->val == nullptr) return -1;
    return tq_onNoMemory([&] { return reserve(qp, fname, lineNum, row); },
                         [&] {
                             tq_syslog(LOG_ERR, "%s: malloc() failed, %m.", "getReserve");
                             tvqerrno = TVQE_NO_MEM;
                             return -1;
                         });
}

// "SHARE[user]" has nameLen 5 and copies the four characters between the brackets into share. An
// entry is copied as soon as it is read, so when a later entry fails the buffers keep what earlier
// ones stored. A repeated name overwrites its earlier text.
int checkRelaxJobDispatchOrderStr(const char *value, char *reuseDuration, char *share) {
    if (value == nullptr || reuseDuration == nullptr || share == nullptr) return -1;
    // strchr also finds the terminating zero of its text, which is why an empty value ends here.
    // Just the first character is looked at.
    if (strchr("YyNn", value[0]) != nullptr) return 0; /* also the empty value */
    const char *p = value;
    while (*(p = skipBlanks(p))) {
        const char *name = p;
        while (*p && *p != '[' && !isBlank(*p))
            p++;
        size_t nameLen = static_cast<size_t>(p - name);
        char *out;
        if (nameLen == 20 && strncasecmp(name, "ALLOC_REUSE_DURATION", nameLen) == 0)
            out = reuseDuration;
        else if (nameLen == 5 && strncasecmp(name, "SHARE", nameLen) == 0)
            out = share;
        else
            return -1;
        p = skipBlanks(p);
        if (*p != '[') return -1;
        const char *close = strchr(++p, ']');
        if (close == nullptr) return -1;
        size_t len = static_cast<size_t>(close - p);
        // At most 510 characters pass, which leaves room for the zero in a buffer of
        // RELAX_DISPATCH_TEXT_LEN bytes; the caller has to supply that size.
        if (len > RELAX_DISPATCH_TEXT_LEN - 1) return -1;
        memcpy(out, p, len);
        out[len] = '\0';
        p = close + 1;
    }
    return 0;
}

namespace {

// The unit selects a power of ten: "1500MHz" is 1500 times 10^3, so 1500000 kHz, and a plain "2"
// counts as GHz and gives 2000000. Unit suffixes are matched in exactly the case of the table.
int cpuFrequency(const char *text, int *freq) {
    static const struct {
        const char *suffix;
        int powers; /* of ten, to kHz */
    } kUnits[] = {{"GHz", 6}, {"MHz", 3}, {"KHz", 0}};
    if (freq) *freq = 0;
    if (text == nullptr) return 0;
    std::string s = tvqconf::trimmed(text);
    int powers = 6;
    if (s.size() > 3)
        for (const auto &u : kUnits)
            if (s.compare(s.size() - 3, 3, u.suffix) == 0) {
                s = tvqconf::trimmed(s.substr(0, s.size() - 3));
                powers = u.powers;
                break;
            }
    double v = my_strtodf(s.c_str());
    if (v == 0) return -1;
    /* Single precision, then truncation: a text gives the same kHz
     * wherever it is checked. */
    float f = static_cast<float>(v);
    for (int i = 0; i < powers; i++)
        f *= 10.0f;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too. The upper limit also keeps the cast to int within range.
    if (!(f >= 1.0f && f <= 1.0e9f)) return -2;
    if (freq) *freq = static_cast<int>(f);
    return 0;
}

} // namespace

/* A text that cannot be looked at for want of storage is not a frequency. */
int cpuFrequencyCheck(const char *text, int *freq) {
    return tq_onNoMemory([&] { return cpuFrequency(text, freq); },
                         [&] {
                             tvqerrno = TVQE_NO_MEM;
                             return -1;
                         });
}

// The pointer is lent: freeHConf and the next successful read free the text, so a caller that
// needs it longer has to copy it.
char *get_re_hosts_pattern(void) {
    return re_hosts_pattern;
}
