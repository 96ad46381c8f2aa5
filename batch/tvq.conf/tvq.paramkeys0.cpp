/* Conversions of the Parameters keys with indexes 0 to 129 that no shared
 * rule covers. */
#include "batch/tvq.conf/tvq.paramkeys0.h"

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.paramcheck.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

const char *const exitRateTypeNames[4] = {"JOBEXIT", "JOBINIT", "HPCINIT", "JOBEXIT_NONTAV"};

namespace {

const int kMaxPositive = 2147483646;
const char *const kFunc = "do_Param";

const char *fileOf(const paramCtx *ctx) {
    return ctx->fname ? ctx->fname : "";
}

int &intField(const paramCtx *ctx, size_t offset) {
    return *reinterpret_cast<int *>(reinterpret_cast<char *>(ctx->p) + offset);
}

/* The pieces of text between any of the separators. */
std::vector<std::string> splitAt(const char *text, const char *seps) {
    std::vector<std::string> out;
    std::string cur;
    for (const char *s = text; *s; s++) {
        if (strchr(seps, *s)) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += *s;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool yesWord(const char *value) {
    return strcasecmp(value, "y") == 0 || strcasecmp(value, "yes") == 0;
}

/* The words of PREEMPT_FOR and their bits. */
const struct {
    const char *word;
    int bit;
} kPreemptFor[] = {
    {"GROUP_MAX", 1}, {"GROUP_JLP", 2},       {"USER_JLP", 4},          {"HOST_JLU", 8},
    {"MINI_JOB", 16}, {"LEAST_RUN_TIME", 32}, {"OPTIMAL_MINI_JOB", 64}, {"BUSY", 128},
};
const int kMiniJob = 16;
const int kOptimalMiniJob = 64;

/* Minutes that still fit in seconds; more are stored as the largest
 * interval. */
const int kMaxChunkMinutes = 35791393;

} // namespace

int paramNoKey(struct paramCtx *, const struct paramKey *, const char *) {
    return PARAM_KEY_OK;
}

int paramTvqManager(struct paramCtx *, const struct paramKey *row, const char *value) {
    paramWholeMessage(row->level,
                      "%s: Ignore TVQ_MANAGER value <%s>; use MANAGERS  defined in cluster file instead",
                      kFunc, value);
    return PARAM_KEY_OK;
}

int paramDefaultProject(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (strlen(value) > 511) {
        paramMessage(
            ctx, LOG_ERR,
            "The length of the project name <%s> in DEFAULT_PROJECT cannot exceed 511 characters; ignored",
            value);
        return PARAM_KEY_OK;
    }
    return paramRuleS(ctx, row, value);
}

int paramJobAcceptInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 0, kMaxPositive, &v)) {
        *paramIntField(ctx, row) = (int)v;
        return PARAM_KEY_OK;
    }
    return paramWithCopies(value, [&]() -> int {
        std::string number(value);
        char unit = number.empty() ? '\0' : number.back();
        if (!number.empty()) number.pop_back();
        int unitCode = (unit == 's' || unit == 'S') ? 1 : (unit == 'm' || unit == 'M') ? 2 : 0;
        if (unitCode == 0 || !paramIntIn(number.c_str(), 0, kMaxPositive, &v)) {
            paramMessage(ctx, LOG_ERR,
                         "Incorrect JOB_ACCEPT_INTERVAL value <%s>. JOB_ACCEPT_INTERVAL must be an integer "
                         "between 0 and %d. Optional interval units are S|s|M|m. Ignored.",
                         value, kMaxPositive);
            return PARAM_KEY_OK;
        }
        *paramIntField(ctx, row) = (int)v;
        intField(ctx, row->offset2) = unitCode;
        return PARAM_KEY_OK;
    });
}

int paramHistHours(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = isanumber_(value) ? strtod(value, nullptr) : -1.0;
    if (!isanumber_(value) || v <= -0.001 || v >= 2147483648.0 || v != floor(v)) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is not a positive integer; ignored", value, row->key);
        return PARAM_KEY_OK;
    }
    *reinterpret_cast<float *>(reinterpret_cast<char *>(ctx->p) + row->offset) = (float)v;
    return PARAM_KEY_OK;
}

int paramXnoticeChkIntvl(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    *paramIntField(ctx, row) = (int)v;
    tq_syslog(LOG_DEBUG, "%s: XNOTICE_CHK_INTVL is %d", kFunc, *paramIntField(ctx, row));
    return PARAM_KEY_OK;
}

int paramPreemptFor(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &bits = *paramIntField(ctx, row);
    return paramWithCopies(value, [&]() -> int {
        for (const std::string &word : tvqconf::blankWords(value)) {
            bool known = false;
            for (const auto &w : kPreemptFor) {
                if (strcasecmp(word.c_str(), w.word) != 0) continue;
                bits |= w.bit;
                known = true;
                break;
            }
            if (!known)
                paramMessage(ctx, LOG_ERR, "PREEMPT_FOR value <%s> unrecognizable; ignored", word.c_str());
        }
        if ((bits & kMiniJob) && (bits & kOptimalMiniJob)) {
            paramMessage(
                ctx, LOG_ERR,
                "PREEMPT_FOR value <%s>, MINI_JOB and OPTIMAL_MINI_JOB cannot be defined at the same "
                "time; ignoring MINI_JOB",
                value);
            bits &= ~kMiniJob;
        }
        return PARAM_KEY_OK;
    });
}

int paramFyStart(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    if (v > 12) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is out of bound (1-12); ignored", value, row->key);
        return PARAM_KEY_OK;
    }
    /* Months are counted from 0, as the calendar functions count them. */
    *paramIntField(ctx, row) = (int)v - 1;
    return PARAM_KEY_OK;
}

int paramDbLoadIntval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    if (v < 15) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is less than 15 minutes; 15 minutes is used", value,
                     row->key);
        v = 15;
    }
    *paramIntField(ctx, row) = (int)v;
    return PARAM_KEY_OK;
}

int paramDbSelectLoad(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::vector<std::string> words = tvqconf::blankWords(value);
        size_t first = 0;
        long count = 4;
        if (!words.empty() && isdigit((unsigned char)words[0][0])) {
            count = strtol(words[0].c_str(), nullptr, 10);
            if (count < 0) count = 0;
            first = 1;
        }
        std::string names;
        size_t taken = 0;
        for (size_t i = first; i < words.size() && taken < (size_t)count; i++, taken++)
            names += words[i] + " ";
        if (!paramSetString(paramStrField(ctx, row), names.c_str()))
            return paramOutOfMemory(names.size() + 1);
        if (words.size() - first > taken)
            paramMessage(ctx, LOG_ERR,
                         "Value <%s> of %s has more than <%d> load indices; the first <%d> <%s> is used",
                         value, row->key, (int)count, (int)count, names.c_str());
        return PARAM_KEY_OK;
    });
}

namespace {

/* A directory key: the checked text is stored, a refused one clears the
 * field so that no earlier section's directory survives a bad one. */
int directoryKey(paramCtx *ctx, const paramKey *row, const char *value, bool attachments) {
    char **fieldp = paramStrField(ctx, row);
    char *copy = strdup(value);
    if (!copy) return paramOutOfMemory(strlen(value) + 1);
    bool ok = attachments ? checkJobAttaDir(copy) == 1 : checkSpoolDir(copy) == 0;
    free(*fieldp);
    *fieldp = nullptr;
    if (ok) {
        *fieldp = copy;
        return PARAM_KEY_OK;
    }
    free(copy);
    paramWholeMessage(LOG_ERR, attachments ? "%s: Invalid JOB_ATTA_DIR!." : "%s: Invalid JOB_SPOOL_DIR!",
                      kFunc);
    return PARAM_KEY_OK;
}

} // namespace

int paramJobSpoolDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return directoryKey(ctx, row, value, false);
}

int paramJobAttaDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return directoryKey(ctx, row, value, true);
}

int paramJobPriorityOverTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::string text(value);
        size_t slash = text.find('/');
        long prio = 0, minutes = 0;
        if (slash == std::string::npos ||
            !paramIntIn(text.substr(0, slash).c_str(), 1, kMaxPositive, &prio) ||
            !paramIntIn(text.substr(slash + 1).c_str(), 1, kMaxPositive, &minutes)) {
            paramMessage(ctx, LOG_ERR,
                         "Value <%s> of %s is not in format value/time (time in minutes) or value is not "
                         "positive; ignored",
                         value, row->key);
            return PARAM_KEY_OK;
        }
        *paramIntField(ctx, row) = (int)prio;
        intField(ctx, row->offset2) = (int)minutes;
        return PARAM_KEY_OK;
    });
}

int paramHubRefreshTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const int lo = 5, hi = 300, minHi = 300;
    return paramWithCopies(value, [&]() -> int {
        std::vector<std::string> words = tvqconf::blankWords(value);
        int &interval = *paramIntField(ctx, row);
        if (words.empty()) {
            interval = lo;
            return PARAM_KEY_OK;
        }
        long v = 0;
        if (paramIntIn(words[0].c_str(), lo, hi, &v)) {
            interval = (int)v;
        } else {
            interval = paramIntIn(words[0].c_str(), hi + 1, INT32_MAX, nullptr) ? hi : lo;
            paramWholeMessage(
                LOG_WARNING,
                "%s: File%s in section Parameters ending at line %d: HUB_REFRESH_TIME value %s is not valid. "
                "Specify an integer between %d and %d. Using value %d.",
                kFunc, fileOf(ctx), ctx->lineNum, words[0].c_str(), lo, hi, interval);
        }
        if (words.size() < 2) return PARAM_KEY_OK;
        int &minimum = intField(ctx, row->offset2);
        if (paramIntIn(words[1].c_str(), 0, minHi, &v)) {
            minimum = (int)v;
            isDefaultMinHubRefreshTime = 0;
            return PARAM_KEY_OK;
        }
        minimum = paramIntIn(words[1].c_str(), minHi + 1, INT32_MAX, nullptr) ? minHi : 10;
        paramWholeMessage(
            LOG_ERR,
            "%s: File%s in section Parameters ending at line %d: minimum HUB_REFRESH_TIME value %s is not "
            "valid. Specify an integer between %d and %d or let minimum HUB_REFRESH_TIME use a system "
            "generated default value.",
            kFunc, fileOf(ctx), ctx->lineNum, words[1].c_str(), 0, minHi);
        return PARAM_KEY_OK;
    });
}

int paramNoqRusageUpdateInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 0, &v)) return PARAM_KEY_OK;
    /* 0 turns the updates off: the longest interval. */
    *paramIntField(ctx, row) = v == 0 ? CONF_INFINIT_INT : (int)v;
    return PARAM_KEY_OK;
}

int paramSystemMappingAccount(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char **fieldp = paramStrField(ctx, row);
    if (!paramSetString(fieldp, value)) {
        /* The account is optional: without memory for it the read goes on
         * as if it were not given. */
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kFunc, "malloc", (int)strlen(value) + 1);
        paramSetString(fieldp, nullptr);
    }
    return PARAM_KEY_OK;
}

int paramSlotResourceReserve(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (paramSectionValue(ctx, "RESOURCE_RESERVE_PER_SLOT")) return PARAM_KEY_OK;
    return paramRuleY(ctx, row, value);
}

int paramResourceReservePerSlot(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (paramSectionValue(ctx, "SLOT_RESOURCE_RESERVE")) {
        paramWholeMessage(
            LOG_WARNING,
            "%s: SLOT_RESOURCE_RESERVE and RESOURCE_RESERVE_PER_SLOT are both set in tvq.params. "
            "SLOT_RESOURCE_RESERVE is obsolete; parameter ignored. Using RESOURCE_RESERVE_PER_SLOT.",
            kFunc);
    }
    tq_syslog(LOG_INFO,
              "%s: RESOURCE_RESERVE_PER_SLOT is obsolete, please use RESOURCE_RESERVE_PER_TASK instead.",
              kFunc);
    return paramRuleY(ctx, row, value);
}

int paramMaxJobid(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &maxJobid = *paramIntField(ctx, row);
    if (getGridBrokerExecutionFlag4Lib() == 1) {
        /* An execution cluster takes its job IDs from the broker. */
        if (paramIntIn(value, 1, kMaxPositive, nullptr)) {
            maxJobid = CONF_INFINIT_INT;
            paramMessage(ctx, LOG_ERR,
                         "MAX_JOBID is ignored in TAV/QZ execution cluster, use default value %d.",
                         CONF_INFINIT_INT);
        }
        return PARAM_KEY_OK;
    }
    long v = 0;
    if (paramIntIn(value, row->low, kMaxPositive, &v)) {
        maxJobid = (int)v;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        LOG_ERR,
        "%s: File%s in section Parameters ending at line %d: maxJobId value %s not in [%d, %d], use default "
        "value %d;",
        kFunc, fileOf(ctx), ctx->lineNum, value, row->low, kMaxPositive, row->low);
    maxJobid = row->low;
    return PARAM_KEY_OK;
}

int paramChunkJobDuration(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    *paramIntField(ctx, row) = v > kMaxChunkMinutes ? kMaxPositive : (int)(v * 60);
    return PARAM_KEY_OK;
}

int paramJobSchedulingInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::string text(value);
        size_t ms = text.find("ms");
        if (ms != std::string::npos) text.replace(ms, 2, "  ");
        long scale = ms != std::string::npos ? 1 : 1000;
        std::vector<std::string> words = tvqconf::blankWords(text);
        long v = 0;
        /* Seconds beyond what milliseconds hold in the field are refused
         * rather than cut down to a different interval. */
        if (words.empty() || !paramIntIn(words[0].c_str(), 0, kMaxPositive / scale, &v)) {
            paramMessage(ctx, LOG_ERR, "value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored", value);
            return PARAM_KEY_OK;
        }
        *paramIntField(ctx, row) = (int)(v * scale);
        if (words.size() < 2) return PARAM_KEY_OK;
        int &maximum = intField(ctx, row->offset2);
        maximum = (int)row->def2;
        if (!paramIntIn(words[1].c_str(), 0, kMaxPositive, &v)) {
            paramMessage(ctx, LOG_ERR, "value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored <%s> ",
                         value, words[1].c_str());
            return PARAM_KEY_OK;
        }
        maximum = (int)v;
        if (words.size() > 2)
            paramMessage(ctx, LOG_ERR, "value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored <%s> ",
                         value, words[2].c_str());
        return PARAM_KEY_OK;
    });
}

int paramNoPreemptTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::string text(value);
        long v = 0;
        if (paramIntIn(value, 1, kMaxPositive, &v)) {
            *paramIntField(ctx, row) = (int)v;
            return PARAM_KEY_OK;
        }
        if (!text.empty() && text.back() == '%') {
            text.pop_back();
            if (paramIntIn(text.c_str(), 1, 99, &v)) {
                intField(ctx, row->offset2) = (int)v;
                return PARAM_KEY_OK;
            }
        }
        paramMessage(
            ctx, LOG_ERR,
            "Value <%s> of %s is not a positive integer between 1 and %d or a percentage between 1%% and "
            "99%%; ignored",
            value, row->key, kMaxPositive);
        *paramIntField(ctx, row) = -1;
        intField(ctx, row->offset2) = -1;
        return PARAM_KEY_OK;
    });
}

int paramAcctArchiveTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        auto refuse = [&]() {
            paramMessage(
                ctx, LOG_ERR,
                "Value <%s> of %s is illegal and ignored. %s should be changed to hh:mm <hh is between 0 "
                "and 23 ; mm is between 0 and 59> format.",
                value, row->key, row->key);
            tvqerrno = TVQE_BAD_TIME;
            return PARAM_SECTION_FAILS;
        };
        const char *s = value;
        while (isspace((unsigned char)*s))
            s++;
        if (*s == '\0' || *s == ':') return refuse();
        std::vector<std::string> parts = splitAt(s, ":");
        std::string hour = parts[0];
        std::string minute = parts.size() > 1 ? parts[1] : "00";
        if (parts.size() > 2) {
            paramMessage(
                ctx, LOG_ERR,
                "Value <%s> of %s is illegal. %s should be changed to hh:mm <hh is between 0 and 23 ; mm is "
                "between 0 and 59> format. %s in %s is ignored.",
                value, row->key, row->key, parts[2].c_str(), row->key);
            tvqerrno = TVQE_BAD_TIME;
        }
        time_t when = 0;
        std::string clock = hour + ":" + minute;
        if (gettimefortoday(clock.c_str(), &when) != 0) return refuse();
        struct tm tmv;
        localtime_r(&when, &tmv);
        char hhmm[16];
        snprintf(hhmm, sizeof hhmm, "%02d:%02d", tmv.tm_hour, tmv.tm_min);
        if (!paramSetString(paramStrField(ctx, row), hhmm)) return paramOutOfMemory(sizeof hhmm);
        return PARAM_KEY_OK;
    });
}

int paramRuleImpossible(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    paramWholeMessage(LOG_ERR, "%s: File%s in section Parameters ending at line %d: Impossible cases <%d>.",
                      kFunc, fileOf(ctx), ctx->lineNum, (int)(row - paramKeys));
    return PARAM_KEY_OK;
}

int paramCondensePendingReasons(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &flag = *paramIntField(ctx, row);
    if (strcasecmp(value, "y") == 0 || strcasecmp(value, "all") == 0) {
        flag = 1;
    } else if (strcasecmp(value, "n") == 0) {
        flag = 0;
    } else {
        if (strcasecmp(value, "partial") == 0)
            paramMessage(ctx, LOG_ERR,
                         "value PARTIAL in parameter CONDENSE_PENDING_REASONS is obsolete; parameter "
                         "ignored");
        else
            paramMessage(
                ctx, LOG_ERR,
                "unrecognizable value <%s> for the keyword CONDENSE_PENDING_REASONS; Default value is used",
                value);
        flag = 0;
    }
    return PARAM_KEY_OK;
}

int paramCpuList(struct paramCtx *ctx, const struct paramKey *row, const char *value, char **fieldp) {
    const size_t maxLen = 1024;
    if (strlen(value) > maxLen) {
        paramMessage(ctx, LOG_WARNING,
                     "Value <%s> of %s is too long, the length of string must be fewer than <%d> characters. "
                     "Ignored...",
                     value, row->key, (int)maxLen);
        return PARAM_KEY_OK;
    }
    return paramWithCopies(value, [&]() -> int {
        for (const std::string &piece : splitAt(value, " \t;,")) {
            long cpu = 0;
            if (!paramIntIn(piece.c_str(), 0, kMaxPositive, &cpu)) {
                paramMessage(
                    ctx, LOG_WARNING,
                    "Value <%s> of %s must be a list of positive integers between 0 and %d. Ignored...",
                    value, row->key, kMaxPositive);
                paramSetString(fieldp, nullptr);
                return PARAM_KEY_OK;
            }
            if (cpu == 0)
                paramMessage(ctx, LOG_WARNING,
                             "Value <%s> of %s; you should not include CPU #0 in the CPU list", value,
                             row->key);
        }
        if (!paramSetString(fieldp, value)) return paramOutOfMemory(strlen(value) + 1);
        return PARAM_KEY_OK;
    });
}

int paramHubQueryCpus(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramCpuList(ctx, row, value, paramStrField(ctx, row));
}

int paramEventStreamFile(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int rc = paramRuleS(ctx, row, value);
    if (rc != PARAM_KEY_OK) return rc;
    /* Only the administrator who runs the daemons checks the path: for
     * anyone else it names a place they need not be able to write. */
    if (!adminIDarray || numAdminIDs < 1 || getuid() != (uid_t)adminIDarray[0]) return PARAM_KEY_OK;
    return paramWithCopies(value, [&]() -> int {
        std::string dir(value);
        size_t slash = dir.rfind('/');
        if (slash != std::string::npos) dir.resize(slash + 1);
        struct stat st;
        if (access(dir.c_str(), W_OK) != 0) {
            paramMessage(
                ctx, LOG_ERR,
                "the path <%s> to EVENT_STREAM_FILE does not exist or has no write permission;ignored. "
                "Default stream file location used",
                dir.c_str());
        } else if (stat(value, &st) == 0 && S_ISDIR(st.st_mode)) {
            paramMessage(ctx, LOG_ERR,
                         "EVENT_STREAM_FILE <%s> is a directory; ignored. Default stream file location used",
                         value);
        } else {
            return PARAM_KEY_OK;
        }
        paramSetString(paramStrField(ctx, row), nullptr);
        return PARAM_KEY_OK;
    });
}

int paramMaxEventStreamSize(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long megabytes = 0;
    if (paramIntIn(value, 1, 2047, &megabytes)) {
        *paramIntField(ctx, row) = (int)(megabytes * 1048576);
        return PARAM_KEY_OK;
    }
    paramMessage(
        ctx, LOG_ERR,
        "MAX_EVENT_STREAM_SIZE value must be an integer greater than 0 and less than 2048. Ignored. Using "
        "2047 MB for MAX_EVENT_STREAM_SIZE.");
    *paramIntField(ctx, row) = CONF_INFINIT_INT;
    return PARAM_KEY_OK;
}

int paramSyncHostStatVuk(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &flag = *paramIntField(ctx, row);
    if (strcasecmp(value, "y") == 0 || strcasecmp(value, "n") == 0) {
        flag = strcasecmp(value, "y") == 0 ? 1 : 0;
        appendSyncHostStatMsgForExpress = 1;
        return PARAM_KEY_OK;
    }
    paramMessage(ctx, LOG_ERR, "TVQ_SYNC_HOST_STAT_VUK value <%s> unrecognizable; ignored.", value);
    flag = 1;
    return PARAM_KEY_OK;
}

int paramDefaultKepSla(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (strchr(value, '/')) {
        paramMessage(ctx, LOG_WARNING,
                     "ENABLE_DEFAULT_KEP_SLA contains illegal character '/', default SLA is not set.");
        return PARAM_SECTION_FAILS;
    }
    return paramRuleS(ctx, row, value);
}

int paramCleanPdoneTimeout(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 1, row->high, &v)) {
        cleanTimeoutJobWait4PDone = (int)v;
    } else {
        /* Information only: the read counts this as clean. */
        int saved = tvqerrno;
        paramMessage(ctx, row->level,
                     "%s defined in tvq.params should be larger than 0 and less than 720, invalid setting is "
                     "ignored.",
                     kFunc);
        tvqerrno = saved;
        cleanTimeoutJobWait4PDone = 0;
    }
    tq_syslog(LOG_DEBUG, "%s: TVQ_CLEAN_PDONE_TIMEOUT was set to %d multiple CLEAN_PERIOD", fileOf(ctx),
              cleanTimeoutJobWait4PDone);
    return PARAM_KEY_OK;
}

int paramHubUseKepMxj(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &flag = *paramIntField(ctx, row);
    flag = 0;
    if (!ctx->p->enableDefaultKepSla) {
        paramMessage(ctx, row->level,
                     "ENABLE_DEFAULT_KEP_SLA is not defined, HUB_USE_KEP_MXJ setting %s ignored", value);
        return PARAM_KEY_OK;
    }
    flag = yesWord(value) ? 1 : 0;
    return PARAM_KEY_OK;
}

int paramYesWord(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    *paramIntField(ctx, row) = yesWord(value) ? 1 : 0;
    return PARAM_KEY_OK;
}

int paramDefaultSlaVelocity(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (paramIntIn(value, 1, kMaxPositive, &v)) {
        *paramIntField(ctx, row) = (int)v;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        row->level,
        "\t%s: File %s in section Parameters ending at line %d: invalid value of DEFAULT_SLA_VELOCITY %s, "
        "value must be greater than 0",
        kFunc, fileOf(ctx), ctx->lineNum, value);
    *paramIntField(ctx, row) = row->fail;
    return PARAM_KEY_OK;
}

int paramGlobalExitRate(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    double v = isanumber_(value) ? strtod(value, nullptr) : 0.0;
    if (isanumber_(value) && v > 0.0 && v < 2147483648.0) {
        *reinterpret_cast<float *>(reinterpret_cast<char *>(ctx->p) + row->offset) = (float)v;
        return PARAM_KEY_OK;
    }
    paramWholeMessage(
        LOG_ERR,
        "%s: File %s at line %d: Invalid value <%s> for key <%s>; no global job exit rate threshold is "
        "assumed",
        kFunc, fileOf(ctx), ctx->lineNum, value, row->key);
    return PARAM_KEY_OK;
}

int paramExitRateType(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    const char *jobExit = exitRateTypeNames[0];
    const char *nonTav = exitRateTypeNames[3];
    auto bothNames = [&]() {
        paramMessage(
            ctx, LOG_ERR,
            "Both <JOBEXIT> and <JOBEXIT_NONTAV> are defined for the keyword %s ; ignoring <JOBEXIT>.",
            row->key);
    };
    return paramWithCopies(value, [&]() -> int {
        std::string list;
        bool marked = false;
        for (const std::string &word : tvqconf::blankWords(value)) {
            bool known = false;
            for (const char *name : exitRateTypeNames)
                known = known || word == name;
            if (!known) {
                paramMessage(ctx, LOG_ERR, "unrecognizable value <%s> for the keyword %s ; ignored.",
                             word.c_str(), row->key);
                continue;
            }
            if (list.find(word) == std::string::npos) list += word + " ";
            if (word == nonTav) marked = true;
            if (word == jobExit && marked) bothNames();
        }
        std::string result;
        if (list.empty()) {
            paramWholeMessage(
                LOG_ERR,
                "%s: File %s: No valid exit rate type defined. Using the default type <JOBEXIT_NONTAV>",
                kFunc, fileOf(ctx));
            result = nonTav;
        }
        for (const std::string &name : tvqconf::blankWords(list)) {
            if (marked && name == jobExit) {
                bothNames();
                continue;
            }
            result += name + " ";
        }
        if (!paramSetString(paramStrField(ctx, row), result.c_str()))
            return paramOutOfMemory(result.size() + 1);
        return PARAM_KEY_OK;
    });
}

int paramSchedMetricSamplePeriod(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    int &period = *paramIntField(ctx, row);
    if (!paramIntIn(value, 1, kMaxPositive, &v)) {
        paramMessage(ctx, LOG_ERR, "invalid value <%s> of <%s> : default value <%d> will be used.", value,
                     row->key, row->fail);
        period = row->fail;
    } else if (v < row->low) {
        paramMessage(ctx, LOG_ERR,
                     " Value <%s> of %s is less than %d seconds : default value <%d> will be used.", value,
                     row->key, row->low, row->fail);
        period = row->fail;
    } else {
        period = (int)v;
    }
    return PARAM_KEY_OK;
}
