/* The Parameters section reader: sections, the private keyword table, the
 * key visit and the record it fills; and the code-list helpers. */
#include "batch/tvq.conf/tvq.readparam.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.paramkeys.h"
#include "batch/tvq.proto/tvq.error.h"

int isDefaultMinHubRefreshTime = 1;
int cleanTimeoutJobWait4PDone = 0;
int appendSyncHostStatMsgForExpress = 0;
int isNewParserEnabled = 0;
float ParamadjustFactor = 0.0f;
float ParamfwdJobFactor = 0.0f; /* 0 or below: not set */
char *config_resreq_order = nullptr;
int needMaxHostSpec = 0;
xmembersFunc_t pt2XmembersDataMembersFunc = nullptr;

int isDefMinHubRefreshTime(void) {
    return isDefaultMinHubRefreshTime;
}

void setXmembersDataMembersFunc(xmembersFunc_t fn) {
    pt2XmembersDataMembersFunc = fn;
}

namespace {

paramConf *pConf = nullptr;

/* The private copy of the keyword table for one section; its values are
 * freed when it goes away. */
struct KeyCopy {
    std::vector<keymap> rows;
    KeyCopy() {
        rows.reserve(numParamKeys + 1);
        for (int i = 0; i < numParamKeys; i++)
            rows.push_back({const_cast<char *>(paramKeys[i].key), nullptr, 0});
        rows.push_back({nullptr, nullptr, 0});
    }
    ~KeyCopy() { freekeyval(rows.data()); }
};

bool hasEqualSign(const char *line) {
    return strchr(line, '=') != nullptr;
}

/* One Parameters section whose Begin line was read; false when the section
 * failed. */
bool doParamWith(KeyCopy &copy, tqConf *conf, const char *fname, int *lineNum, parameterInfo *p) {
    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (line && (logclass & LC_EXEC))
        tq_syslog(LOG_DEBUG, "%s: the linep is %s, and %d \n", "do_Param", line, (int)strlen(line));
    if (!line) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", "do_Param", fname, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    }
    if (isSectionEnd(line, fname, lineNum, "parameters")) {
        tq_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", "do_Param", fname, *lineNum,
                  "parameters");
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    }
    if (!hasEqualSign(line)) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s at line %d: Vertical parameters section is not implemented yet; use horizontal "
            "format; ignoring section",
            "do_Param", fname, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        doSkipSection_conf(conf, lineNum, fname, "parameters");
        return false;
    }
    if (readHvalues_conf(copy.rows.data(), line, conf, lineNum, 0, "parameters") < 0) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d: Incorrect section; ignored", "do_Param", fname, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    }
    paramCtx ctx{p, fname, *lineNum, copy.rows.data(), 0};
    for (int i = 0; i < numParamKeys && !ctx.stopVisit; i++) {
        const char *value = copy.rows[i].val;
        if (!value || !*value) continue;
        if (paramKeys[i].apply(&ctx, &paramKeys[i], value) == PARAM_SECTION_FAILS) return false;
    }
    checkParamsAfterKeys(p, fname);
    return true;
}

bool doParam(tqConf *conf, const char *fname, int *lineNum, parameterInfo *p) {
    return tq_onNoMemory(
        [&] {
            KeyCopy copy;
            return doParamWith(copy, conf, fname, lineNum, p);
        },
        [&] {
            tq_syslog(LOG_ERR, "%s: malloc() failed, %m.", "do_Param");
            tvqerrno = TVQE_NO_MEM;
            return false;
        });
}

parameterInfo *newRecord() {
    parameterInfo *p = static_cast<parameterInfo *>(calloc(1, sizeof(parameterInfo)));
    if (!p) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "tvq_readparam", "malloc", (int)sizeof(parameterInfo));
        return nullptr;
    }
    setParamDefaults(p);
    return p;
}

} // namespace

paramConf *paramHolder(void) {
    return pConf;
}

paramConf *tvq_readparam(struct tqConf *conf) {
    tvqerrno = 0;
    if (!conf || !conf->confhandle) {
        tq_syslog(LOG_ERR, "%s: %s is Null", "tvq_readparam", conf ? "confhandle" : "conf");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    if (!pConf) {
        pConf = static_cast<paramConf *>(calloc(1, sizeof(paramConf)));
        if (!pConf) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "tvq_readparam", "malloc", (int)sizeof(paramConf));
            tvqerrno = TVQE_CONF_FATAL;
            return nullptr;
        }
        pConf->maxApsValue = APS_DEFAULT_BOUND;
    }
    if (pConf->param) {
        freeParameterInfo(pConf->param);
        free(pConf->param);
        pConf->param = nullptr;
    }
    parameterInfo *p = newRecord();
    if (!p) {
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    pConf->param = p;
    resetCU_info();

    confHandle *h = conf->confhandle;
    h->curNode = h->rootNode;
    h->lineCount = 0;
    bool sectionRead = false;
    const char *fname = curConfFile(conf);
    int lineNum = 0;

    std::string name;
    while (tvqconf::nextSectionName(conf, &lineNum, "tvq_readparam", &name, &fname)) {
        if (strcasecmp(name.c_str(), "parameters") != 0) {
            tq_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name <%s>; ignoring section",
                      "tvq_readparam", fname, lineNum, name.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            doSkipSection_conf(conf, &lineNum, fname, name.c_str());
            continue;
        }
        if (doParam(conf, fname, &lineNum, p)) {
            sectionRead = true;
        } else if (tvqerrno == TVQE_NO_MEM) {
            tvqerrno = TVQE_CONF_FATAL;
            return nullptr;
        }
    }
    if (!sectionRead) {
        tq_syslog(LOG_ERR, "%s:File %s at line %d: No valid parameters are read", "tvq_readparam", fname,
                  lineNum);
        tvqerrno = TVQE_CONF_WARNING;
    }
    return pConf;
}

/* ---- Code lists ---- */

int parseRequeueSetupVakApiError(char *word, int *excluded, int *first, int *last, const char **why) {
    static char reason[512];
    auto fail = [&](const char *text) {
        if (why) *why = text;
        return -1;
    };
    if (why) *why = nullptr;
    if (!word || !excluded || !first || !last || !*word) return -1;
    char *p = word;
    *excluded = 0;
    if (*p == '~') {
        *excluded = 1;
        p++;
    }
    if (*p < '0' || *p > '9') return fail(*excluded ? "expecting a digit" : "expecting a digit or tilde (~)");
    char *dash = strchr(p, '-');
    if (dash) *dash = '\0';
    int rc = 0;
    if (!isint_(p)) {
        snprintf(reason, sizeof reason, "expecting an integer (<= %d)", 2147483647);
        rc = fail(reason);
    } else {
        *first = *last = (int)strtol(p, nullptr, 10);
        if (*first <= 0) {
            rc = fail("expecting an integer greater than zero");
        } else if (dash) {
            if (!isint_(dash + 1)) {
                snprintf(reason, sizeof reason, "expecting an integer (<= %d) to end a range", 2147483647);
                rc = fail(reason);
            } else {
                *last = (int)strtol(dash + 1, nullptr, 10);
                if (*first >= *last) rc = fail("expecting the start of a range to be smaller than the end");
            }
        }
    }
    if (dash) *dash = '-';
    return rc;
}

void *myDupData(void *range) {
    if (!range) return nullptr;
    codeRange *copy = static_cast<codeRange *>(calloc(1, sizeof(codeRange)));
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "myDupData", "calloc");
        return nullptr;
    }
    *copy = *static_cast<codeRange *>(range);
    return copy;
}

void mergeEntriesInTbl(hTab *tab) {
    if (!tab || !tab->slotPtr || tab->numEnts < 2) return;
    /* Entries are deleted while walking, so the walk restarts after each
     * absorption; every absorption removes an entry, which bounds it. */
    bool changed = true;
    while (changed) {
        changed = false;
        sTab outer;
        for (hEnt *a = h_firstEnt_(tab, &outer); a && !changed; a = h_nextEnt_(&outer)) {
            if (!a->hData) {
                h_delEnt_(tab, a);
                changed = true;
                break;
            }
            codeRange *ra = reinterpret_cast<codeRange *>(a->hData);
            sTab inner;
            for (hEnt *b = h_firstEnt_(tab, &inner); b; b = h_nextEnt_(&inner)) {
                if (b == a) continue;
                if (!b->hData) continue;
                codeRange *rb = reinterpret_cast<codeRange *>(b->hData);
                bool within = ra->first >= rb->first && ra->last <= rb->last;
                /* In 64 bits, so that a range ending at the largest code
                 * still touches nothing above it. */
                bool overlapsLow =
                    ra->first <= rb->first && (long long)ra->last + 1 >= rb->first && ra->last <= rb->last;
                if (!within && !overlapsLow) continue;
                rb->first = ra->first < rb->first ? ra->first : rb->first;
                rb->last = ra->last > rb->last ? ra->last : rb->last;
                h_delEnt_(tab, a);
                changed = true;
                break;
            }
        }
    }
}

int isRequeueSetupVakApiError(const char *list, int code) {
    if (!list || !*list) return 0;
    return tvqconf::noThrow<int>(0, [&]() -> int {
        hTab excl, incl;
        h_initTab_(&excl, 5);
        h_initTab_(&incl, 5);
        int result = -1;
        for (std::string w : tvqconf::blankWords(list)) {
            if (w.size() > 511) w.resize(511);
            int isExcl = 0, first = 0, last = 0;
            if (parseRequeueSetupVakApiError(w.data(), &isExcl, &first, &last, nullptr) != 0) {
                result = 0;
                break;
            }
            int isNew = 0;
            hEnt *e = h_addEnt_(isExcl ? &excl : &incl, w.c_str(), &isNew);
            if (!e || !isNew) continue;
            codeRange r{first, last};
            e->hData = static_cast<int *>(myDupData(&r));
        }
        if (result < 0) {
            auto inTab = [code](hTab &t) {
                sTab cur;
                for (hEnt *e = h_firstEnt_(&t, &cur); e; e = h_nextEnt_(&cur)) {
                    const codeRange *r = reinterpret_cast<const codeRange *>(e->hData);
                    if (r && code >= r->first && code <= r->last) return true;
                }
                return false;
            };
            result = inTab(excl) ? 0 : (inTab(incl) ? 1 : 0);
        }
        h_freeTab_(&excl, nullptr);
        h_freeTab_(&incl, nullptr);
        return result;
    });
}
