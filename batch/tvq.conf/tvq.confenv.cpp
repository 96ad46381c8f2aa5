/* ENV_VARS values and the adaptive-cluster hooks. */
#include "batch/tvq.conf/tvq.confenv.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.proto/tvq.error.h"

qgConfEnabledFunc_t pt2isQgConfEnabledFunc = nullptr;
qgConfClusterXmlPathFunc_t pt2getQgConfClusterXmlPathFunc = nullptr;
qgValueFunc_t pt2validateMemsizeRoundupUnitFunc = nullptr;
qgValueFunc_t pt2validateDefaultMemsizeFunc = nullptr;

void setQgConfEnabledFunc(qgConfEnabledFunc_t fn) {
    pt2isQgConfEnabledFunc = fn;
}
void setQgConfClusterXmlPathFunc(qgConfClusterXmlPathFunc_t fn) {
    pt2getQgConfClusterXmlPathFunc = fn;
}
void setQgMemSizeRoundupUnitFunc(qgValueFunc_t fn) {
    pt2validateMemsizeRoundupUnitFunc = fn;
}
void setQgVmJobDefaultMemSizeFunc(qgValueFunc_t fn) {
    pt2validateDefaultMemsizeFunc = fn;
}

namespace {

/* Names the system sets for every job itself; a profile may not set them.
 * Compared whole and without case. */
const char *const reserved_key[] = {"TVQ_JOBID",
                                    "TVQ_HOSTS",
                                    "TVQ_QUEUE",
                                    "TVQ_JOBNAME",
                                    "TVQ_TRAPSIGS",
                                    "TVQ_JOBFILENAME",
                                    "TVQ_RESTART",
                                    "TVQ_EXIT_PRE_ABORT",
                                    "TVQ_EXIT_REQUEUE",
                                    "TQ_JOBPID",
                                    "TVQ_INTERACTIVE",
                                    "TVQ_ACCT_MAP",
                                    "TVQ_JOB_STARTER",
                                    "TVQ_EVENT_ATTRIB",
                                    "TAV_VERSION",
                                    "TVQ_SUB_",
                                    "TVQ_JOBGROUP",
                                    "TVQ_INTERACTIVE_SSH",
                                    "TVQ_XJOB_SSH",
                                    "TVQ_INTERACTIVE_TTY",
                                    "HOME",
                                    "PWD",
                                    "USER",
                                    nullptr};

bool space(char c) {
    return isspace((unsigned char)c) != 0;
}

int envPair(const char *item, const char *profile) {
    static const char func[] = "checkEnvPair";
    if (!item) return 0;
    std::string s = tvqconf::trimmed(item);
    if (s.empty()) return 0;
    const char *prof = profile ? profile : "";
    auto general = [&] {
        tq_syslog(
            LOG_ERR,
            "%s: The defined environment variable <%s> in the <%s> must have no space around =. The value "
            "should be inside '' and the value should not contain a comma (,), single quotes (') or double "
            "quotes (\"). Parameter ENV_VARS ignored.",
            func, item, prof);
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    };
    if (s.back() != '\'') return general();
    size_t eq = s.find('=');
    if (eq == std::string::npos) {
        tq_syslog(
            LOG_ERR,
            "%s: The defined environment variable <%s> in the <%s> did not contain =. Parameter ENV_VARS "
            "ignored.",
            func, item, prof);
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    }
    if (s.find('\'') < eq) return general();
    if (eq == 0) {
        tq_syslog(LOG_ERR,
                  "%s: The defined environment variable <%s> in the <%s> did not contain a name. Parameter "
                  "ENV_VARS ignored.",
                  func, item, prof);
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    }
    size_t quotes = 0;
    for (size_t i = eq + 1; i < s.size(); i++)
        if (s[i] == '\'') quotes++;
    if (eq + 1 >= s.size() || space(s[eq + 1]) || quotes < 2) return general();
    /* The value must open with its quote right after '=': the next quote
     * after that character is then the closing one. */
    if (s.find('\'', eq + 2) != s.rfind('\'')) {
        tq_syslog(
            LOG_ERR,
            "%s: The defined environment variable <%s> in the <%s> contains too many '. Parameter ENV_VARS "
            "ignored.",
            func, item, prof);
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    }
    if (space(s[eq - 1])) return general();
    std::string name = s.substr(0, eq);
    for (int i = 0; reserved_key[i]; i++)
        if (strcasecmp(name.c_str(), reserved_key[i]) == 0) return -2;
    return 0;
}

int envVars(char *value, const char *profile, char **cleaned) {
    static const char func[] = "checkEnvVars";
    const char *prof = profile ? profile : "";
    if (logclass & TVQ_CONF_LOGCLASS)
        tq_syslog(LOG_DEBUG, "%s: the ENV_VARS is %s, and %d \n", func, value ? value : "",
                  value ? (int)strlen(value) : 0);
    if (!value || !*value) return 0;
    std::string v = value;
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
        tq_syslog(
            LOG_ERR,
            "%s: The value for ENV_VARS <%s> in the application profile <%s> is not defined inside \"\". "
            "Parameter ENV_VARS ignored.",
            func, value, prof);
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    }
    std::string inner = v.substr(1, v.size() - 2);
    if (inner.find('"') != std::string::npos) {
        tq_syslog(LOG_ERR,
                  "%s: The value for ENV_VARS  <%s> in the application profile <%s> contains too many \". "
                  "Parameter "
                  "ENV_VARS ignored.",
                  func, value, prof);
        tvqerrno = TVQE_CONF_WARNING;
        return -1;
    }
    auto empty = [&] {
        tq_syslog(LOG_WARNING,
                  "%s: The value for ENV_VARS is empty in the application profile <%s>. Parameter ENV_VARS "
                  "ignored.",
                  func, prof);
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    };
    if (tvqconf::trimmed(inner).empty()) {
        strcpy(value, "\"\""); /* fits: the value had both quotes */
        return empty();
    }

    std::vector<std::string> kept;
    size_t at = 0;
    for (;;) {
        size_t comma = inner.find(',', at);
        std::string item = inner.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!item.empty()) {
            int rc = envPair(item.c_str(), profile);
            if (rc == -1) return -1;
            if (rc == -2) {
                tq_syslog(
                    LOG_WARNING,
                    "%s: The value for ENV_VARS <%s> in the application profile <%s> is not valid. Ignoring "
                    "TAV internal/local specific environment variable %s",
                    func, value, prof, item.c_str());
                tvqerrno = TVQE_CONF_WARNING;
            } else if (!tvqconf::trimmed(item).empty()) {
                kept.push_back(tvqconf::trimmed(item));
            }
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (kept.empty()) return empty();
    std::string out = "\"";
    for (size_t i = 0; i < kept.size(); i++)
        out += (i ? "," : "") + kept[i];
    out += '"';
    *cleaned = strdup(out.c_str());
    if (!*cleaned) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    return 0;
}

} // namespace

int checkEnvPair(const char *item, const char *profile) {
    return tvqconf::noThrow(-1, [&] { return envPair(item, profile); });
}

int checkEnvVars(char *value, const char *profile, char **cleaned) {
    if (cleaned) *cleaned = nullptr;
    char *scratch = nullptr;
    int rc = tvqconf::noThrow(-1, [&] { return envVars(value, profile, cleaned ? cleaned : &scratch); });
    free(scratch);
    return rc;
}
