/* Section helpers over conditional handles: the Begin-line and skip walks
 * of the file flavour, and the section walk of the batch readers. */
#include "batch/tvq.conf/tvq.confsect.h"

#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"

namespace {

/* Logical lines of a handle. */
struct HandleLines {
    tqConf *conf;
    char *next(int *lineNum) { return getNextLineC_conf(conf, lineNum, 1); }
};

} // namespace

char *getBeginLine_conf(struct tqConf *conf, int *lineNum, int *ignored) {
    // The two locals stand in for counters the caller left out, so the code below can write
    // through both pointers without testing them.
    int local = 0, count = 0;
    if (!ignored) ignored = &count;
    *ignored = 0;
    // *ignored is already 0 here, so a caller that reads it after a NULL result gets a valid
    // count.
    if (!conf || !conf->confhandle) return nullptr;
    if (!lineNum) lineNum = &local;
    return tqconf::beginLine(HandleLines{conf}, lineNum, [&](const char *word, const char *rest) {
        tq_syslog(LOG_ERR, "Line %d file %s <%s%s> is incorrect, expect 'Begin' keyword, ignored.", *lineNum,
                  curConfFile(conf), word, rest);
        (*ignored)++;
    });
}

void doSkipSection_conf(struct tqConf *conf, int *lineNum, const char *fname, const char *sectionName) {
    int local = 0;
    if (!conf || !conf->confhandle) return;
    tqconf::skipSection(HandleLines{conf}, "doSkipSection_conf", lineNum ? lineNum : &local, fname,
                        sectionName);
}

bool tvqconf::nextSectionName(struct tqConf *conf, int *lineNum, const char *reader, std::string *name,
                              const char **file) {
    for (;;) {
        int ignored = 0;
        char *begin = getBeginLine_conf(conf, lineNum, &ignored);
        // This comes before the end test so that stray lines after the last section still raise
        // the warning although the walk then returns false.
        if (ignored > 0) tvqerrno = TVQE_CONF_WARNING;
        if (!begin) return false;
        *file = curConfFile(conf);
        // The words are copied out of begin, which points into the line reader's storage and lasts
        // only until the next read.
        bool ok = noThrow(false, [&] {
            std::vector<std::string> words = blankWords(begin);
            *name = words.empty() ? std::string() : words[0];
            return true;
        });
        if (!ok) return false;
        if (!name->empty()) return true;
        tq_syslog(LOG_ERR, "%s: File %s at line %d: Section name expected after Begin; ignoring section",
                  reader, *file, *lineNum);
        tvqerrno = TVQE_CONF_WARNING;
        // Skipping the body keeps the next search for Begin from reporting each of its lines as an
        // incorrect one. lineNum must be a real pointer by now, since the message above reads it.
        doSkipSection_conf(conf, lineNum, *file, "unknown");
    }
}
