/* The option modify file, the file transfer lines and the environment
 * modify file written back by the xsend programs. */
#include "batch/tvq.submit/tvq.xsendmod.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

#include "base/lib/keplib.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

namespace {

const char *const kFunc = "xsendModifyJobOption";
const char *const kXfFunc = "processXFRequest";
const char *const kSubFile = "$TVQ_SUB_MODIFY_FILE";
const char *const kSwitchFile = "$TVQ_SWITCH_MODIFY_FILE";
/* Characters that end the name of a modify-file line. */
const char *const kNameSeps = " \t=!@#$%^&*()";

#define M1                                                                                                   \
    "%s: Bad value(%s) read from $TVQ_SUB_MODIFY_FILE for parameter %s, the setting will be ignored. The "   \
    "value of this parameter can only be SUB_RESET or an integer."
#define M2                                                                                                   \
    "%s: Bad value(%s) read from $TVQ_SUB_MODIFY_FILE for parameter %s, the setting will be ignored. The "   \
    "value of this parameter can only be SUB_RESET or 'Y'."
#define M3                                                                                                   \
    "%s: Bad value(%s) read from $TVQ_SUB_MODIFY_FILE for parameter %s, the setting will be ignored. The "   \
    "value of this parameter can only be SUB_RESET, 'Y' or 'N'."
#define M4                                                                                                   \
    "%s: Bad value(%s) read from $TVQ_SUB_MODIFY_FILE for parameter %s, the setting will be ignored. The "   \
    "value of this parameter can only be SUB_RESET or a positive integer."
#define M5                                                                                                   \
    "%s: Bad value(%s) read from $TVQ_SUB_MODIFY_FILE for parameter %s, the setting will be ignored. The "   \
    "value of this parameter can only be SUB_RESET or an integer. Valid integer values must be greater or "  \
    "equal to %d and less than or equal to %d."
#define M6 "%s: Bad value(%s) read from %s for parameter %s, the setting will be ignored."
#define M7 "%s: The value of parameter %s is empty, the setting will be ignored."
#define M8                                                                                                   \
    "%s: Bad value(%s) read from $TVQ_SUB_MODIFY_FILE for parameter TVQ_SUB6_NOTIFY_EXIT, the setting will " \
    "be ignored. The value of this parameter can only be Y and please use TVQ_SUB_NOTIFY_END to cancel it."
#define M9 "%s: Bad parameter variable name(%s) read from %s, the setting will be ignored."

/* One library buffer per routine: the next call releases the previous
 * result. */
struct LibBuf {
    char *p = nullptr;
    char *set(char *fresh) {
        free(p);
        p = fresh;
        return p;
    }
};
LibBuf extractBuf, extractBuf2, wrapBuf;

const char *skipBlanks(const char *s) {
    while (*s && isspace(static_cast<unsigned char>(*s)))
        s++;
    return s;
}

bool onlyBlanks(const char *s) {
    return *skipBlanks(s) == '\0';
}

/* The integer form as a 64-bit number; false when the text is not in that
 * form or does not fit. */
bool parseInteger(const char *s, int64_t *out) {
    if (!stringIsDigitNumber(s)) return false;
    errno = 0;
    long long v = strtoll(s, nullptr, 10);
    if (errno == ERANGE) return false;
    *out = v;
    return true;
}

/* The integer form within the 32-bit range. */
bool parseInt32(const char *s, int *out) {
    int64_t v;
    if (!parseInteger(s, &v) || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

char **strField(struct submit *req, const subParamRow *row) {
    return reinterpret_cast<char **>(reinterpret_cast<char *>(req) + row->locator);
}
int *intField(struct submit *req, const subParamRow *row) {
    return reinterpret_cast<int *>(reinterpret_cast<char *>(req) + row->locator);
}
time_t *timeField(struct submit *req, const subParamRow *row) {
    return reinterpret_cast<time_t *>(reinterpret_cast<char *>(req) + row->locator);
}

/* Stores a copy of text into a string field; a record that owns its
 * strings releases the old value, any other record keeps the caller's. */
bool storeString(char **field, const char *text, int mode) {
    char *copy = strdup(text);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kFunc, "strdup");
        return false;
    }
    if (mode & XSEND_MODE_OWNED) free(*field);
    *field = copy;
    return true;
}

struct OptWords {
    int *opt;
    int *del;
};

OptWords wordsOf(struct submit *req, int which) {
    switch (which) {
    case 2: return {&req->options2, &req->delOptions2};
    case 3: return {&req->options3, &req->delOptions3};
    case 4: return {&req->options4, &req->delOptions4};
    default: return {&req->options, &req->delOptions};
    }
}

void setOption(struct submit *req, int which, int64_t bit) {
    OptWords w = wordsOf(req, which);
    *w.opt |= static_cast<int>(bit);
    *w.del &= ~static_cast<int>(bit);
}

void resetOption(struct submit *req, int which, int64_t bit) {
    OptWords w = wordsOf(req, which);
    *w.opt &= ~static_cast<int>(bit);
    *w.del |= static_cast<int>(bit);
}

const char *fileLabel(int mode) {
    return mode == XSEND_MODE_SWITCH ? kSwitchFile : kSubFile;
}

/* Delete bit of each options5 bit. */
unsigned options5DelBit(unsigned bit) {
    switch (bit) {
    case 0x2: return 0x08000000u;
    case 0x4: return 0x10000000u;
    case 0x8: return 0x20000000u;
    case 0x10: return 0x40000000u;
    case 0x20: return 0x80000000u;
    case 0x80: return 0x04000000u;
    default: return 0;
    }
}

/* The value with one pair of enclosing double quotes removed. */
std::string unquoteOnce(const char *value) {
    std::string v(value);
    size_t b = v.find_first_not_of(" \t\r\n\f\v");
    size_t e = v.find_last_not_of(" \t\r\n\f\v");
    if (b == std::string::npos) return "";
    v = v.substr(b, e - b + 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

bool isName(const subParamRow *row, const char *name) {
    return strcmp(row->name, name) == 0;
}

/* Integer fields with an option word (types 1, 5 and 12). */
void applyIntOption(struct submit *req, const subParamRow *row, const char *value, int which) {
    if (stringIsToken(value, "SUB_RESET")) {
        resetOption(req, which, row->bit);
        return;
    }
    if (which == 1 && isName(row, "TVQ_SUB_CHKPNT_PERIOD")) {
        int64_t v;
        if (!parseInteger(value, &v)) {
            tq_syslog(LOG_WARNING, M1, kFunc, value, row->name);
            return;
        }
        *timeField(req, row) = static_cast<time_t>(v);
    } else {
        int v;
        if (!parseInt32(value, &v)) {
            tq_syslog(LOG_WARNING, M1, kFunc, value, row->name);
            return;
        }
        *intField(req, row) = v;
    }
    setOption(req, which, row->bit);
}

/* Flags (types 4, 7, 13 and 16). */
void applyFlag(struct submit *req, const subParamRow *row, const char *value, int which) {
    if (stringIsToken(value, "Y"))
        setOption(req, which, row->bit);
    else if (stringIsToken(value, "SUB_RESET"))
        resetOption(req, which, row->bit);
    else
        tq_syslog(LOG_WARNING, M2, kFunc, value, row->name);
    if (which == 1 && isName(row, "TVQ_SUB_NOTIFY_END")) {
        /* Any word about the end notification cancels the exit one. */
        clrbit4key(&req->submitExt, SUB6_NOTIFY_EXIT, SUBEXT_OPTIONS6);
        setbit4key(&req->submitExt, 0x2, SUBEXT_OPTIONS6);
    }
}

/* Quoted text fields (types 6 and 10). */
void applyQuotedText(struct submit *req, const subParamRow *row, const char *value, int which, int mode) {
    if (checkEmptyString(value)) {
        tq_syslog(LOG_WARNING, M7, kFunc, row->name);
        return;
    }
    if (stringIsToken(value, "SUB_RESET")) {
        resetOption(req, which, row->bit);
        return;
    }
    char *text = extractStringValue(value);
    if (!text) {
        tq_syslog(LOG_WARNING, M6, kFunc, value, kSubFile, row->name);
        return;
    }
    if (!storeString(strField(req, row), text, mode)) return;
    setOption(req, which, row->bit);
    if (which == 2 && isName(row, "TVQ_SUB2_JOB_GROUP")) req->options3 &= ~0x8;
}

/* Type 2: text fields of options, the command and the resource
 * requirement among them. */
void applyOptionText(struct submit *req, const subParamRow *row, const char *value, int mode) {
    if (checkEmptyString(value)) {
        tq_syslog(LOG_WARNING, M7, kFunc, row->name);
        return;
    }
    bool isCommand = isName(row, "TVQ_SUB_COMMAND_LINE");
    if (isCommand && (req->options & SUB_RESTART)) return;
    if (stringIsToken(value, "SUB_RESET")) {
        resetOption(req, 1, row->bit);
        return;
    }
    bool isResReq = isName(row, "TVQ_SUB_RES_REQ");
    char *text = (isCommand || isResReq) ? extractStringValue2(value) : extractStringValue(value);
    if (!text) {
        tq_syslog(LOG_WARNING, M6, kFunc, value, fileLabel(mode), row->name);
        return;
    }
    if (isCommand) {
        char *wrapped = wrapCommandLine(text);
        if (!wrapped || !storeString(&req->command, wrapped, mode)) return;
        if (req->options & SUB_MODIFY) {
            if (!storeString(&req->newCommand, wrapped, mode)) return;
            req->options2 |= SUB2_MODIFY_CMD;
            req->delOptions2 &= ~SUB2_MODIFY_CMD;
        }
    } else if (isResReq) {
        if (!storeString(&req->resReq, text, mode)) return;
        convertCusValInResreq(&req->resReq);
    } else if (!storeString(strField(req, row), text, mode)) {
        return;
    }
    setOption(req, 1, row->bit);
}

/* Type 8: a resource limit. */
void applyLimit(struct submit *req, const subParamRow *row, const char *value) {
    int idx = static_cast<int>(row->locator);
    if (idx < 0 || idx >= TVQ_SUB_NLIMITS) return;
    bool isRss = idx == TVQ_RLIMIT_RSS;
    if (stringIsToken(value, "SUB_RESET")) {
        req->rLimits[idx] = -2;
        req->rLimits64[idx] = -2;
        if (isRss) disableJobHardMemoryLimit(&req->submitExt);
        return;
    }
    int64_t v = -1;
    bool hard = false;
    if (!parseInteger(value, &v)) {
        std::string text(value);
        if (isRss) {
            size_t last = text.find_last_not_of(" \t\r\n\f\v");
            if (last != std::string::npos && last > 0 && text[last] == '!') {
                hard = true;
                text.erase(last);
            }
        }
        switch (idx) {
        case TVQ_RLIMIT_FSIZE: v = convCustomizedUnit4Limit64(text.c_str(), 1); break;
        case TVQ_RLIMIT_RSS:
        case TVQ_RLIMIT_DATA:
        case TVQ_RLIMIT_STACK:
        case TVQ_RLIMIT_CORE:
        case TVQ_RLIMIT_SWAP: v = convCustomizedUnit4Limit64(text.c_str(), 0); break;
        default: v = -1; break;
        }
        if (v < 0) {
            tq_syslog(LOG_WARNING, M1, kFunc, value, row->name);
            return;
        }
    }
    if (isRss) {
        if (hard)
            enableJobHardMemoryLimit(&req->submitExt);
        else
            disableJobHardMemoryLimit(&req->submitExt);
    }
    if (v <= INT_MAX)
        req->rLimits[idx] = static_cast<int>(v);
    else
        req->rLimits64[idx] = v;
    if (isRss || idx == TVQ_RLIMIT_SWAP) req->options2 |= 0x800;
}

void freeNames(char ***names, int *count) {
    if (*names) {
        for (int i = 0; i < *count; i++)
            free((*names)[i]);
        free(*names);
    }
    *names = nullptr;
    *count = 0;
}

/* Type 9: the host list. */
void applyHosts(struct submit *req, const subParamRow *row, const char *value, int mode) {
    if (checkEmptyString(value)) {
        tq_syslog(LOG_WARNING, M7, kFunc, row->name);
        return;
    }
    if (stringIsToken(value, "SUB_RESET")) {
        /* A record that does not own its strings only lets go of the
         * caller's host list. */
        if (mode & XSEND_MODE_OWNED) {
            freeNames(&req->askedHosts, &req->numAskedHosts);
        } else {
            req->askedHosts = nullptr;
            req->numAskedHosts = 0;
        }
        req->options &= ~SUB_HOST;
        return;
    }
    char *text = extractStringValue(value);
    if (!text) {
        tq_syslog(LOG_WARNING, M6, kFunc, value, kSubFile, row->name);
        return;
    }
    if ((req->options & SUB_HOST) && (mode & XSEND_MODE_OWNED))
        freeNames(&req->askedHosts, &req->numAskedHosts);
    int bad = 0;
    int rc = (mode & XSEND_MODE_OWNED) ? getAskedHosts2_(text, &req->askedHosts, &req->numAskedHosts, &bad, 0)
                                       : getAskedHosts_(text, &req->askedHosts, &req->numAskedHosts, &bad, 0);
    if (rc < 0) {
        req->options &= ~SUB_HOST;
        tq_syslog(LOG_WARNING, "%s: %s", kFunc, tq_sysmsg());
        return;
    }
    /* A record owns its host array only while it holds names. */
    if ((mode & XSEND_MODE_OWNED) && req->numAskedHosts == 0)
        freeNames(&req->askedHosts, &req->numAskedHosts);
    req->options |= SUB_HOST;
}

/* Type 17: values kept under extension keys, chosen by the option bit. */
void applyExtValue(struct submit *req, const subParamRow *row, const char *value) {
    if (checkEmptyString(value)) {
        tq_syslog(LOG_WARNING, M7, kFunc, row->name);
        return;
    }
    if (stringIsToken(value, "SUB_RESET")) {
        resetOption(req, 4, row->bit);
        return;
    }
    char *quoted = extractStringValue(value);
    std::string text = quoted ? quoted : "";
    char num[32];
    bool ok = quoted != nullptr;
    int key = 0;
    std::string stored = text;
    if (ok) switch (static_cast<unsigned>(row->bit)) {
        case 0x2: key = 1007; break;
        case SUB4_FREQUENCY: {
            key = SUBEXT_FREQUENCY;
            int freq = 0;
            ok = cpuFrequencyCheck(text.c_str(), &freq) == 0;
            snprintf(num, sizeof num, "%d", freq);
            stored = num;
            break;
        }
        case SUB4_ENERGY_POLICY_DATA: key = 1015; break;
        case SUB4_ENERGY_POLICY: key = 1016; break;
        case SUB4_COLLECT_ENERGY_USAGE: {
            key = 1028;
            for (char &c : stored)
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            ok = stored == "Y" || stored == "N" || stored == "ENERGY";
            break;
        }
        case SUB4_PEND_TIME_LIMIT:
        case SUB4_ELIGIBLE_PEND_TIME_LIMIT: {
            key = row->bit == SUB4_PEND_TIME_LIMIT ? SUBEXT_PEND_TIME_LIMIT : SUBEXT_ELIGIBLE_PEND_TIME_LIMIT;
            int minutes = parsePendTimeLimit(text.c_str());
            ok = minutes >= 0 && minutes <= INT_MAX / 60;
            snprintf(num, sizeof num, "%d", minutes * (ok ? 60 : 0));
            stored = num;
            break;
        }
        case SUB4_GPU_REQ: {
            key = SUBEXT_GPU_NUM;
            struct GpuReq gpu;
            initGpuReq(&gpu);
            ok = getGpuReqFromString(text.c_str(), &gpu) == 0;
            if (ok) {
                const struct {
                    int key;
                    int value;
                } nums[] = {{SUBEXT_GPU_NUM, gpu.num},
                            {SUBEXT_GPU_UNIT, gpu.numUnit},
                            {SUBEXT_GPU_MODE, gpu.mode},
                            {SUBEXT_GPU_MPS, gpu.mps},
                            {SUBEXT_GPU_JEXCLUSIVE, gpu.jExclusive},
                            {SUBEXT_GPU_AFFINITY, gpu.aff},
                            {SUBEXT_GPU_BLOCK, gpu.block},
                            {SUBEXT_GPU_PACK, gpu.gpack},
                            {SUBEXT_GPU_NVLINK, gpu.glink},
                            {SUBEXT_GPU_VENDOR, gpu.gvendor}};
                char buf[512];
                for (const auto &n : nums) {
                    snprintf(buf, sizeof buf, "%d", n.value);
                    add_pair2submit_ext(&req->submitExt, n.key, buf);
                }
                const struct {
                    int key;
                    const char *text;
                } texts[] = {
                    {SUBEXT_GPU_MODEL, gpu.gmodel}, {SUBEXT_GPU_MEM, gpu.gmem}, {SUBEXT_GPU_TILE, gpu.gtile}};
                for (const auto &t : texts)
                    if (*t.text) add_pair2submit_ext(&req->submitExt, t.key, t.text);
                setOption(req, 4, row->bit);
                return;
            }
            break;
        }
        case SUB4_STAGE: {
            key = SUBEXT_STAGE;
            int64_t least = 0, most = 0;
            ok = parseStageReq(text.c_str(), &least, &most, nullptr, nullptr) == 0;
            break;
        }
        default: ok = false; break;
        }
    if (!ok) {
        tq_syslog(LOG_WARNING, M6, kFunc, value, kSubFile, row->name);
        return;
    }
    if (add_pair2submit_ext(&req->submitExt, key, stored.c_str()) < 0) return;
    setOption(req, 4, row->bit);
}

/* Type 18: text and list fields of options4. */
void applyOpt4Text(struct submit *req, const subParamRow *row, const char *value, int mode) {
    if (checkEmptyString(value)) {
        tq_syslog(LOG_WARNING, M7, kFunc, row->name);
        return;
    }
    bool isClusters = isName(row, "TVQ_NOQ_SUB_CLUSTERS");
    bool isEnv = isName(row, "TAV_SUB4_SUB_ENV_VARS");
    if (stringIsToken(value, "SUB_RESET")) {
        if (isClusters) {
            if (mode & XSEND_MODE_OWNED) {
                freeNames(&req->askedClusters, &req->numAskedClusters);
            } else {
                req->askedClusters = nullptr;
                req->numAskedClusters = 0;
            }
            req->options4 &= ~SUB4_CLUSTERS;
        } else if (!isEnv) {
            resetOption(req, 4, row->bit);
        }
        return;
    }
    char *text = extractStringValue(value);
    if (!text) {
        tq_syslog(LOG_WARNING, M6, kFunc, value, kSubFile, row->name);
        return;
    }
    if (isClusters) {
        char **names = nullptr;
        int count = 0;
        if (getAskedClusters_(text, &names, &count) < 0) {
            req->options4 &= ~SUB4_CLUSTERS;
            tq_syslog(LOG_WARNING, "%s: %s", kFunc, tq_sysmsg());
            return;
        }
        if (mode & XSEND_MODE_OWNED) {
            /* The list's array is the library's: a record that owns its
             * strings gets copies. */
            char **copy = count > 0 ? (char **)calloc((size_t)count, sizeof(char *)) : nullptr;
            for (int i = 0; copy && i < count; i++)
                if ((copy[i] = putstr_(names[i])) == nullptr) {
                    int made = i;
                    freeNames(&copy, &made);
                }
            if (count > 0 && copy == nullptr) {
                tqerrno = TQE_MALLOC;
                tq_syslog(LOG_WARNING, "%s: %s", kFunc, tq_sysmsg());
                return;
            }
            if (req->options4 & SUB4_CLUSTERS) freeNames(&req->askedClusters, &req->numAskedClusters);
            names = copy;
        }
        req->askedClusters = names;
        req->numAskedClusters = count;
        req->options4 |= SUB4_CLUSTERS;
        return;
    }
    if (isName(row, "TVQ_SUB4_NETWORK")) {
        struct networkReq scratch;
        int rc = getNetworkReqFromString(text, &scratch);
        freeNetworkReq(&scratch);
        if (rc != 0) {
            req->options4 &= ~SUB4_NETWORK;
            tvqerrno = rc;
            tq_syslog(LOG_WARNING, "%s: %s", kFunc, tvq_sysmsg());
            return;
        }
    }
    if (!storeString(strField(req, row), text, mode)) return;
    if (!isEnv) setOption(req, 4, row->bit);
}

/* Clears an options5 bit, removes its key and sets its delete bit. */
void resetOpt5(struct submit *req, const subParamRow *row) {
    unsigned bit = static_cast<unsigned>(row->bit);
    clrbit4options5(&req->submitExt, bit);
    remove_pairFromSubmit_ext(&req->submitExt, static_cast<int>(row->locator));
    setbit4options5(&req->submitExt, options5DelBit(bit));
}

/* Sets an options5 bit and stores its value. */
void setOpt5(struct submit *req, const subParamRow *row, const char *text, bool clearDel) {
    unsigned bit = static_cast<unsigned>(row->bit);
    setbit4options5(&req->submitExt, bit);
    add_pair2submit_ext(&req->submitExt, static_cast<int>(row->locator), text);
    if (clearDel) clrbit4options5(&req->submitExt, options5DelBit(bit));
}

/* Types 19 to 21: options5 values. */
void applyOpt5(struct submit *req, const subParamRow *row, const char *value) {
    if (row->type == SUBPARAM_OPT5_EXT_YND) {
        std::string v = unquoteOnce(value);
        if (v == "Y" || v == "N")
            setOpt5(req, row, v.c_str(), true);
        else if (v == "SUB_RESET")
            resetOpt5(req, row);
        else
            tq_syslog(LOG_WARNING, M3, kFunc, value, row->name);
        return;
    }
    if (row->type == SUBPARAM_OPT5_EXT_TEXT) {
        if (checkEmptyString(value)) {
            tq_syslog(LOG_WARNING, M7, kFunc, row->name);
            return;
        }
        if (stringIsToken(value, "SUB_RESET")) {
            resetOpt5(req, row);
            return;
        }
        char *text = extractStringValue2(value);
        if (!text) {
            tq_syslog(LOG_WARNING, M6, kFunc, value, kSubFile, row->name);
            return;
        }
        setOpt5(req, row, text, false);
        return;
    }
    /* SUBPARAM_OPT5_EXT_NUM */
    if (stringIsToken(value, "SUB_RESET")) {
        resetOpt5(req, row);
        return;
    }
    bool isCore = isName(row, "TVQ_SUB5_CORE_ISOLATION");
    if (!stringIsDigitNumber(value)) {
        if (isCore)
            tq_syslog(LOG_WARNING, M5, kFunc, value, row->name, 0, 6);
        else
            tq_syslog(LOG_WARNING, M1, kFunc, value, row->name);
        return;
    }
    std::string text = unquoteOnce(value);
    if (isName(row, "TVQ_SUB5_SMT")) {
        if (!isint_(text.c_str()) || atoi(text.c_str()) < 0) {
            tq_syslog(LOG_WARNING, M4, kFunc, value, row->name);
            return;
        }
    } else if (isCore) {
        if (my_atoi(text.c_str(), 7, -1) == INT_MAX) {
            tq_syslog(LOG_WARNING, M5, kFunc, value, row->name, 0, 6);
            return;
        }
    } else {
        int v;
        if (!parseInt32(text.c_str(), &v) || v < 1) {
            tq_syslog(LOG_WARNING, M1, kFunc, value, row->name);
            return;
        }
    }
    setOpt5(req, row, text.c_str(), true);
}

/* Type 22: the exit notification of options6. */
void applyOpt6Flag(struct submit *req, const subParamRow *row, const char *value) {
    std::string v = unquoteOnce(value);
    unsigned bit = static_cast<unsigned>(row->bit);
    bool isExit = bit == SUB6_NOTIFY_EXIT;
    if (v == "Y") {
        if (isExit) req->options &= ~SUB_NOTIFY_END;
        setbit4key(&req->submitExt, bit, SUBEXT_OPTIONS6);
        clrbit4key(&req->submitExt, bit << 1, SUBEXT_OPTIONS6);
    } else if (v == "SUB_RESET") {
        if (isExit) {
            tq_syslog(LOG_WARNING, M8, kFunc, value);
            return;
        }
        clrbit4key(&req->submitExt, bit, SUBEXT_OPTIONS6);
        setbit4key(&req->submitExt, bit << 1, SUBEXT_OPTIONS6);
    } else {
        tq_syslog(LOG_WARNING, M3, kFunc, value, row->name);
    }
}

/* Type 23: options6 texts under extension keys. */
void applyOpt6Text(struct submit *req, const subParamRow *row, const char *value) {
    if (checkEmptyString(value)) {
        tq_syslog(LOG_WARNING, M7, kFunc, row->name);
        return;
    }
    unsigned bit = static_cast<unsigned>(row->bit);
    if (stringIsToken(value, "SUB_RESET")) {
        clrbit4key(&req->submitExt, bit, SUBEXT_OPTIONS6);
        remove_pairFromSubmit_ext(&req->submitExt, static_cast<int>(row->locator));
        return;
    }
    char *text = extractStringValue2(value);
    if (!text) {
        tq_syslog(LOG_WARNING, M6, kFunc, value, kSubFile, row->name);
        return;
    }
    setbit4key(&req->submitExt, bit, SUBEXT_OPTIONS6);
    add_pair2submit_ext(&req->submitExt, static_cast<int>(row->locator), text);
}

void applyRow(struct submit *req, const subParamRow *row, const char *value, int mode) {
    switch (row->type) {
    case SUBPARAM_OPT_INT: applyIntOption(req, row, value, 1); break;
    case SUBPARAM_OPT_STR: applyOptionText(req, row, value, mode); break;
    case SUBPARAM_TASKS:
    case SUBPARAM_TIME: {
        if (stringIsToken(value, "SUB_RESET")) {
            if (row->type == SUBPARAM_TASKS)
                *intField(req, row) = static_cast<int>(row->bit);
            else
                *timeField(req, row) = static_cast<time_t>(row->bit);
            break;
        }
        int64_t v;
        if (row->type == SUBPARAM_TASKS) {
            int n;
            if (parseInt32(value, &n)) {
                *intField(req, row) = n;
                break;
            }
        } else if (parseInteger(value, &v)) {
            *timeField(req, row) = static_cast<time_t>(v);
            break;
        }
        tq_syslog(LOG_WARNING, M1, kFunc, value, row->name);
        break;
    }
    case SUBPARAM_OPT_FLAG: applyFlag(req, row, value, 1); break;
    case SUBPARAM_OPT2_INT: applyIntOption(req, row, value, 2); break;
    case SUBPARAM_OPT2_STR: applyQuotedText(req, row, value, 2, mode); break;
    case SUBPARAM_OPT2_FLAG: applyFlag(req, row, value, 2); break;
    case SUBPARAM_RLIMIT: applyLimit(req, row, value); break;
    case SUBPARAM_HOSTS: applyHosts(req, row, value, mode); break;
    case SUBPARAM_OPT3_STR: applyQuotedText(req, row, value, 3, mode); break;
    case SUBPARAM_RERUNNABLE:
        if (stringIsToken(value, "Y")) {
            setOption(req, 1, row->bit);
            req->options3 &= ~0x100;
        } else if (stringIsToken(value, "SUB_RESET")) {
            req->options3 &= ~0x100;
            resetOption(req, 1, row->bit);
        } else if (stringIsToken(value, "N")) {
            req->options3 |= 0x100;
            req->options &= ~static_cast<int>(row->bit);
        } else {
            tq_syslog(LOG_WARNING, M3, kFunc, value, row->name);
        }
        break;
    case SUBPARAM_OPT3_INT: applyIntOption(req, row, value, 3); break;
    case SUBPARAM_OPT3_FLAG: applyFlag(req, row, value, 3); break;
    case SUBPARAM_OPT4_FLAG: applyFlag(req, row, value, 4); break;
    case SUBPARAM_OPT4_EXT: applyExtValue(req, row, value); break;
    case SUBPARAM_OPT4_STR: applyOpt4Text(req, row, value, mode); break;
    case SUBPARAM_OPT5_EXT_YND:
    case SUBPARAM_OPT5_EXT_TEXT:
    case SUBPARAM_OPT5_EXT_NUM: applyOpt5(req, row, value); break;
    case SUBPARAM_OPT6_FLAG: applyOpt6Flag(req, row, value); break;
    case SUBPARAM_OPT6_EXT: applyOpt6Text(req, row, value); break;
    default: tq_syslog(LOG_WARNING, M9, kFunc, row->name, fileLabel(mode)); break;
    }
}

const subParamRow *findRow(const char *name) {
    for (const subParamRow *row = jobSubReqParams; row->name; row++)
        if (strcmp(row->name, name) == 0) return row;
    return nullptr;
}

/* Splits a modify-file line into its name and its value (after the first
 * "=", leading blanks skipped); false for a line without either. */
bool splitLine(char *line, std::string *name, const char **value) {
    char *cursor = line;
    char *word = getNextWordSet(&cursor, kNameSeps);
    char *eq = strchr(line, '=');
    if (!word || !eq) return false;
    *name = word;
    *value = skipBlanks(eq + 1);
    return true;
}

/* A heap text of at least 256 bytes holding text. */
char *longCopy(char *old, const char *text) {
    size_t n = strlen(text) + 1;
    char *p = static_cast<char *>(realloc(old, n < 256 ? 256 : n));
    if (!p) return nullptr;
    memcpy(p, text, n);
    return p;
}

} // namespace

void xsendModifyFilePath_(char *buf, int env) {
    const char *dir = tqTmpDir_ && *tqTmpDir_ ? tqTmpDir_ : "/tmp";
    const char *base = env ? ".tvqsubdeltaenv" : ".tvqsubdeltaparm";
    const char *host = tq_getmyhostname2();
    char pid[16], uid[16];
    std::string_view pidText(pid, std::to_chars(pid, pid + sizeof pid, static_cast<int>(getpid())).ptr - pid);
    std::string_view uidText(uid, std::to_chars(uid, uid + sizeof uid, static_cast<int>(getuid())).ptr - uid);
    if (host && *host)
        joinTexts(buf, TVQ_XSEND_PATH_LEN, {dir, "/", base, ".", pidText, ".", uidText, ".", host});
    else
        joinTexts(buf, TVQ_XSEND_PATH_LEN, {dir, "/", base, ".", pidText, ".", uidText});
}

FILE *openXsendModifyFile_(const char *path) {
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        tq_syslog(LOG_WARNING, "%s: %s is not a regular file of the submitting user, ignored.",
                  "openXsendModifyFile_", path);
        close(fd);
        return nullptr;
    }
    FILE *fp = fdopen(fd, "r");
    if (!fp) close(fd);
    return fp;
}

int checkEmptyString(const char *s) {
    return !s || onlyBlanks(s);
}

int stringIsDigitNumber(const char *s) {
    if (!s) return 0;
    s = skipBlanks(s);
    if (*s == '0') {
        s++;
    } else if (*s >= '1' && *s <= '9') {
        while (isdigit(static_cast<unsigned char>(*s)))
            s++;
    } else {
        return 0;
    }
    return onlyBlanks(s);
}

int stringIsToken(const char *s, const char *token) {
    if (!s || !token) return 0;
    s = skipBlanks(s);
    size_t n = strlen(token);
    if (strncmp(s, token, n) != 0) return 0;
    return onlyBlanks(s + n);
}

char *extractStringValue(const char *s) {
    extractBuf.set(nullptr);
    if (!s) return nullptr;
    s = skipBlanks(s);
    if (*s != '"') return nullptr;
    const char *end = strchr(s + 1, '"');
    if (!end || !onlyBlanks(end + 1)) return nullptr;
    return extractBuf.set(strndup(s + 1, static_cast<size_t>(end - s - 1)));
}

char *extractStringValue2(const char *s) {
    extractBuf2.set(nullptr);
    if (!s) return nullptr;
    s = skipBlanks(s);
    if (*s != '"' || s[1] == '\0') return nullptr;
    const char *end = strrchr(s + 1, '"');
    if (!end || end == s + 1 || !onlyBlanks(end + 1)) return nullptr;
    return extractBuf2.set(strndup(s + 1, static_cast<size_t>(end - s - 1)));
}

char *wrapCommandLine(const char *command) {
    wrapBuf.set(nullptr);
    if (!command) return nullptr;
    if (!strchr(command, '\n')) return wrapBuf.set(strdup(command));
    static const char head[] = "(cat <<_USER_\\SCRIPT_\n";
    /* One name for writing, running and removing the script file: the one
     * the execution host gives the job. */
    static const char tail[] = "\n\n_USER_SCRIPT_\n) > $TVQ_JOBFILENAME.shell\nchmod u+x "
                               "$TVQ_JOBFILENAME.shell\n$TVQ_JOBFILENAME.shell\nsaveExit=$?\n/bin/rm -f "
                               "$TVQ_JOBFILENAME.shell\n(exit $saveExit)\n";
    size_t size = strlen(command) + 512;
    char *buf = static_cast<char *>(malloc(size));
    if (!buf) return nullptr;
    snprintf(buf, size, "%s%s%s", head, command, tail);
    return wrapBuf.set(buf);
}

int clrbit4key(submit_ext **ext, unsigned bits, int key) {
    if (!ext) return -1;
    const char *old = get_pairFromSubmit_ext(*ext, key);
    unsigned word = (old && *old) ? static_cast<unsigned>(strtoul(old, nullptr, 10)) : 0;
    char buf[16];
    snprintf(buf, sizeof buf, "%u", word & ~bits);
    add_pair2submit_ext(ext, key, buf);
    return 0;
}

int clrbit4options5(submit_ext **ext, unsigned bits) {
    return clrbit4key(ext, bits, SUBEXT_OPTIONS5);
}

void xsendModifyJobOption(struct submit *req, int mode) {
    if (!req) return;
    char path[TVQ_XSEND_PATH_LEN];
    FILE *fp = nullptr;
    if (!xsendModifyFilesGone()) {
        xsendModifyFilePath_(path, 0);
        fp = openXsendModifyFile_(path);
    }
    if (!fp) {
        compactXFReq(req);
        return;
    }
    bool percDone = false;
    int lineNum = 0;
    char *line;
    while ((line = getNextLineC_(fp, &lineNum, 1)) != nullptr) {
        std::string name;
        const char *value;
        if (!splitLine(line, &name, &value)) continue;
        if (name.compare(0, 19, "TVQ_SUB_OTHER_FILES") == 0) {
            processXFReq(name.c_str(), value, req);
            continue;
        }
        if (name == "TVQ_SUB_EXTSCHED_PARAM") {
            const char *text = value;
            if (*value == '"') {
                text = extractStringValue(value);
                if (!text) {
                    tq_syslog(LOG_WARNING, M6, kFunc, value, kSubFile, name.c_str());
                    continue;
                }
            }
            if (storeString(&req->extsched, text, mode)) req->options2 |= SUB2_EXTSCHED;
            continue;
        }
        if ((mode == XSEND_MODE_SWITCH && name == "TVQ_SUB_QUEUE") ||
            (mode != XSEND_MODE_SWITCH && name == "TVQ_SWITCH_QUEUE")) {
            tq_syslog(LOG_WARNING, M9, kFunc, name.c_str(), fileLabel(mode));
            continue;
        }
        const subParamRow *row = findRow(name.c_str());
        if (row) applyRow(req, row, value, mode);
        if (req->options3 & SUB3_RUNTIME_ESTIMATION) req->options2 |= 0x800;
        if (!percDone && (req->options3 & SUB3_RUNTIME_ESTIMATION_PERC)) {
            percDone = true;
            if (req->runtimeEstimation >= 1 && req->runtimeEstimation <= 100) {
                req->runtimeEstimation <<= 24;
            } else {
                tq_syslog(
                    LOG_WARNING,
                    "%s: Value(%d) read from $TVQ_SUB_MODIFY_FILE for parameter %s must be greater than 0 "
                    "and less than or equal to 100. The setting will be ignored.",
                    kFunc, req->runtimeEstimation, "TVQ_SUB3_RUNTIME_ESTIMATION_PERC");
                req->options3 &= ~0x8080;
                req->runtimeEstimation = -1;
            }
        }
        if (!row) tq_syslog(LOG_WARNING, M9, kFunc, name.c_str(), fileLabel(mode));
    }
    fclose(fp);
    if (req->maxNumProcessors < req->numProcessors) req->maxNumProcessors = req->numProcessors;
    unlink(path);
    compactXFReq(req);
}

void modifyJobInformation(struct submit *req) {
    xsendModifyJobOption(req, 0);
    xsendModifyEnv(nullptr, req);
}

int processXFReq(const char *name, const char *value, struct submit *req) {
    if (!name || !value || !req) return -1;
    if (strcmp(name, "TVQ_SUB_OTHER_FILES") == 0) {
        if (stringIsToken(value, "SUB_RESET")) {
            for (int i = 0; i < req->nxf && req->xf; i++) {
                free(req->xf[i].subFn);
                free(req->xf[i].execFn);
            }
            free(req->xf);
            req->xf = nullptr;
            req->nxf = 0;
            req->options &= ~SUB_OTHER_FILES;
            req->delOptions |= SUB_OTHER_FILES;
            return 0;
        }
        int n;
        if (!parseInt32(value, &n)) {
            tq_syslog(LOG_WARNING, M1, kXfFunc, value, name);
            return -1;
        }
        struct xFile *fresh = nullptr;
        if (n > 0) {
            fresh = static_cast<struct xFile *>(calloc(static_cast<size_t>(n), sizeof(struct xFile)));
            if (!fresh) {
                tq_syslog(LOG_ERR, "%s: Memory allocate failed for file transfer request.", kXfFunc);
                return -1;
            }
        }
        for (int i = 0; i < req->nxf && req->xf; i++) {
            free(req->xf[i].subFn);
            free(req->xf[i].execFn);
        }
        free(req->xf);
        req->xf = fresh;
        req->nxf = n;
        req->options |= SUB_OTHER_FILES;
        req->delOptions &= ~SUB_OTHER_FILES;
        return 0;
    }
    std::string idxText = strlen(name) > 20 ? std::string(name + 20).substr(0, 30) : std::string();
    int n;
    if (!parseInt32(idxText.c_str(), &n) || idxText.find_first_of(" \t") != std::string::npos) {
        tq_syslog(LOG_WARNING, M9, kXfFunc, name, kSubFile);
        return -1;
    }
    if (n >= req->nxf || !req->xf) {
        tq_syslog(LOG_WARNING, M6, kXfFunc, value, kSubFile, name);
        return 0;
    }
    struct xFile *xf = &req->xf[n];
    xf->options = 0;
    char *text = extractStringValue(value);
    if (!text) {
        tq_syslog(LOG_WARNING, M6, kXfFunc, value, kSubFile, name);
        return -1;
    }
    char *cursor = text;
    while (*cursor == ' ')
        cursor++;
    char *word = getNextWordSet(&cursor, " \t<>");
    if (!word) {
        tq_syslog(LOG_WARNING, M6, kXfFunc, value, kSubFile, name);
        return -1;
    }
    char *sub = longCopy(xf->subFn, word);
    if (!sub) {
        tq_syslog(LOG_ERR, "No enough memory.\n");
        return -1;
    }
    xf->subFn = sub;
    while (*cursor == ' ' || *cursor == '\t')
        cursor++;
    char op[4] = {0};
    /* The operator ends at a blank or at the first character that no
     * operator holds, so that "in.dat</tmp/in.dat" reads as written. */
    for (int i = 0; i < 3 && *cursor && strchr("@<>", *cursor); i++)
        op[i] = *cursor++;
    if (!op[0])
        for (int i = 0; i < 3 && *cursor && *cursor != ' ' && *cursor != '\t'; i++)
            op[i] = *cursor++;
    while (*cursor == ' ' || *cursor == '\t')
        cursor++;
    char *exec = longCopy(xf->execFn, cursor);
    if (!exec) {
        tq_syslog(LOG_ERR, "No enough memory.\n");
        return -1;
    }
    xf->execFn = exec;
    const char *o = op;
    if (*o == '@') {
        xf->options |= 0x20;
        o++;
    }
    static const struct {
        const char *op;
        int bits;
    } ops[] = {{">", 0x1}, {">>", 0x1 | 0x4}, {"<", 0x2}, {"<<", 0x2 | 0x8}, {"<>", 0x3}, {"><", 0x3}};
    for (const auto &e : ops)
        if (strcmp(o, e.op) == 0) {
            xf->options |= e.bits;
            return 0;
        }
    tq_syslog(LOG_WARNING, "%s: unknown file transfer operator %s, this transfer request will be ignored.",
              kXfFunc, op);
    return 0;
}

void compactXFReq(struct submit *req) {
    if (!req) return;
    if (req->nxf < 1 || !req->xf) {
        req->nxf = 0;
        return;
    }
    int kept = 0;
    for (int i = 0; i < req->nxf; i++) {
        if (req->xf[i].options == 0) {
            free(req->xf[i].subFn);
            free(req->xf[i].execFn);
            continue;
        }
        req->xf[kept++] = req->xf[i];
    }
    for (int i = kept; i < req->nxf; i++)
        req->xf[i] = xFile{nullptr, nullptr, 0};
    req->nxf = kept;
    /* Releases free an array only behind a positive count: an emptied
     * list keeps none. */
    if (kept == 0) {
        free(req->xf);
        req->xf = nullptr;
    }
}

void xsendModifyEnv(LIST_T **names, struct submit *req) {
    LIST_T *list = nullptr;
    if (names) {
        list = listCreate("xsend envs");
        *names = list;
    }
    if (xsendModifyFilesGone()) return;
    char path[TVQ_XSEND_PATH_LEN];
    xsendModifyFilePath_(path, 1);
    FILE *fp = openXsendModifyFile_(path);
    if (!fp) return;
    static const struct {
        const char *name;
        int key;
    } keyed[] = {{"TVQ_CONTAINER_IMAGE", SUBEXT_CONTAINER_IMAGE},
                 {"TVQ_DOCKER_IMAGE_AFFINITY", SUBEXT_CONTAINER_AFFINITY},
                 {"TVQ_JOBAFF_REQ", SUBEXT_JOBAFF},
                 {"JOB_GPU_VENDOR", SUBEXT_GPU_VENDOR}};
    int lineNum = 0;
    char *line;
    while ((line = getNextLineC_(fp, &lineNum, 1)) != nullptr) {
        char *cursor = line;
        char *word = getNextWordSet(&cursor, kNameSeps);
        char *eq = strchr(line, '=');
        if (!word || !eq) continue;
        std::string name(word);
        char *vcursor = eq + 1;
        char *v = getNextValueQ_(&vcursor, '"', '"');
        std::string value = v ? v : "";
        if (req && v)
            for (const auto &k : keyed)
                if (name == k.name) add_pair2submit_ext(&req->submitExt, k.key, value.c_str());
        putEnv(name.c_str(), v ? value.c_str() : nullptr);
        if (list) {
            struct xsendEnvEntry *e = static_cast<struct xsendEnvEntry *>(calloc(1, sizeof *e));
            char *copy = e ? strdup(name.c_str()) : nullptr;
            if (!copy) {
                free(e);
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "xsendModifyEnv()", "malloc");
                continue;
            }
            e->name = copy;
            listInsertEntryAtBack(list, &e->links);
        }
    }
    fclose(fp);
    unlink(path);
}
