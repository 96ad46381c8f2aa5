/* The shared configuration file reader: the section walk with its
 * #include lines, and the Cluster, HostType, HostModel and newindex
 * sections (the Resource section is lib.resdef's). */
#include "base/lib/lib.sharedconf.h"
#include "base/lib/lib.textfile.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.confsect.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.resdef.h"

namespace {

struct sharedConf *conf;
int clusterCapacity;
char includePath[4096];

void copyName(char *to, size_t size, const char *from) {
    snprintf(to, size, "%s", from ? from : "");
}

void resetClusters() {
    for (int i = 0; i < conf->numCls; i++) {
        free(conf->clusterNames[i]);
        free(conf->servers[i]);
    }
    free(conf->clusterNames);
    free(conf->servers);
    conf->clusterNames = conf->servers = nullptr;
    conf->numCls = 0;
    clusterCapacity = 0;
}

/* Appends a cluster and its servers; false when memory runs out. */
bool addCluster(const char *name, const char *servers) {
    if (conf->numCls == clusterCapacity) {
        int size = clusterCapacity ? clusterCapacity * 2 : 8;
        auto **names = (char **)realloc(conf->clusterNames, (size_t)size * sizeof(char *));
        if (!names) return false;
        conf->clusterNames = names;
        auto **serv = (char **)realloc(conf->servers, (size_t)size * sizeof(char *));
        if (!serv) return false;
        conf->servers = serv;
        clusterCapacity = size;
    }
    char *n = strdup(name);
    char *s = strdup(servers ? servers : "");
    if (!n || !s) {
        free(n);
        free(s);
        return false;
    }
    conf->clusterNames[conf->numCls] = n;
    conf->servers[conf->numCls] = s;
    conf->numCls++;
    return true;
}

/* Lines of a section body, #include lines refused. */
struct Body {
    FILE *fp;
    int *lineNum;
    const char *fname;
    int includeFlag;
    int errFlag = 0;
    char *next() { return getNextLineFilterInclude(fp, lineNum, 1, fname, &includeFlag, &errFlag); }
};

enum FirstLine { FL_EOF, FL_END, FL_HORIZONTAL, FL_HEADER };

/* The first line of a vertical-only section: the end of the file and a
 * horizontal line are reported (the latter section skipped). */
FirstLine firstLine(Body &body, char **line, const char *fn, const char *section, const char *skipName) {
    *line = body.next();
    if (!*line) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, body.fname, *body.lineNum, section);
        return FL_EOF;
    }
    if (isSectionEnd(*line, body.fname, body.lineNum, skipName)) return FL_END;
    if (tqconf::horizontalRefused(*line, body.fp, body.lineNum, fn, body.fname, section, skipName))
        return FL_HORIZONTAL;
    return FL_HEADER;
}

/* The value of a row's keyword, "" when absent (a row holds values only
 * for the keywords it was given). */
const char *value(const keymap &k) {
    return k.val ? k.val : "";
}

/* One host type entry. */
void addHostType(const char *name, const char *fname, int lineNum) {
    struct tqInfo *info = sharedTqInfo_();
    if (*name == '\0') {
        tq_syslog(LOG_ERR, "%s: %s(%d): Empty host type name, ignoring line", "do_HostTypes", fname, lineNum);
        return;
    }
    if (hasReservedChar(name)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring type %s", "do_HostTypes",
                  fname, lineNum, TQ_RESERVED_CHARS, name);
        return;
    }
    if (info->nTypes >= TQ_MAXTYPES) {
        tq_syslog(
            LOG_ERR,
            "%s: %s around line %d: Too many host types defined in section HostType. You can only define up "
            "to %d host types; host type %s ignored",
            "addHostType", fname, lineNum, TQ_MAXTYPES, name);
        return;
    }
    /* A longer name would be cut in the table and could then collide
     * with another type. */
    if (strlen(name) >= TQ_MAXLSFNAMELEN) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Name %s is too long (maximum is %d chars); ignoring type %s",
                  "do_HostTypes", fname, lineNum, name, TQ_MAXLSFNAMELEN - 1, name);
        return;
    }
    for (int i = 0; i < info->nTypes; i++)
        if (strcmp(info->hostTypes[i], name) == 0) {
            tq_syslog(LOG_ERR, "%s: %s around line %d: host type %s multiply defined", "addHostType", fname,
                      lineNum, name);
            return;
        }
    copyName(info->hostTypes[info->nTypes++], TQ_MAXLSFNAMELEN + 1, name);
}

/* One host model entry with one architecture (possibly empty). */
void addHostModel(const char *model, const char *arch, float factor, const char *fname, int lineNum) {
    static const char fn[] = "addHostModel";
    struct tqInfo *info = sharedTqInfo_();
    if (info->nModels >= TQ_MAXMODELS) {
        tq_syslog(
            LOG_ERR,
            "%s: %s around line %d: Too many host models defined in section HostModel. You can only define "
            "up to %d host models; host model %s ignored",
            fn, fname, lineNum, 1024, model);
        return;
    }
    if (strlen(arch) >= TQ_MAXARCHNAMELEN) {
        tq_syslog(LOG_ERR,
                  "%s: %s(%d): Architecture %s is too long (maximum is %d chars); host model %s ignored", fn,
                  fname, lineNum, arch, TQ_MAXARCHNAMELEN - 1, model);
        return;
    }
    if (*arch)
        for (int i = 0; i < info->nModels; i++)
            if (strcmp(info->hostArchs[i], arch) == 0) {
                tq_syslog(
                    LOG_ERR,
                    "%s: %s around line %d: Duplicate host architecture type found in section HostModel. "
                    "Architecture type must be unique; host model %s ignored",
                    fn, fname, lineNum, model);
                return;
            }
    int n = info->nModels++;
    copyName(info->hostModels[n], TQ_MAXLSFNAMELEN + 1, model);
    copyName(info->hostArchs[n], TQ_MAXARCHNAMELEN + 1, arch);
    info->cpuFactor[n] = factor;
}

enum IndexKey { IX_NAME, IX_INTERVAL, IX_INCREASING, IX_DESCRIPTION };

/* Applies one newindex definition. */
void setIndex(const keymap *keys, const char *fname, int lineNum) {
    static const char fn[] = "setIndex";
    struct tqInfo *info = sharedTqInfo_();
    const char *name = value(keys[IX_NAME]);
    if (*name == '\0') {
        tq_syslog(LOG_ERR, "%s: %s(%d): Empty index name; ignoring index", fn, fname, lineNum);
        return;
    }
    if (strlen(name) > TQ_MAXLSFNAMELEN - 1) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Name %s is too long (maximum is %d chars); ignoring index", fn, fname,
                  lineNum, name, TQ_MAXLSFNAMELEN - 1);
        return;
    }
    if (hasReservedChar(name)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring index %s", fn, fname, lineNum,
                  TQ_RESERVED_CHARS, name);
        return;
    }
    int at = findSharedRes_(name);
    if (at >= 0) {
        if (!(info->resTable[at].flags & RESF_DYNAMIC)) {
            tq_syslog(LOG_ERR, "%s: %s(%d): Name %s is not a dynamic resource; ignored", fn, fname, lineNum,
                      name);
            return;
        }
        tq_syslog(LOG_ERR,
                  "%s: %s(%d): Name %s reserved or previously defined; overriding previous index definition",
                  fn, fname, lineNum, name);
    } else {
        if (!growResTable()) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "realloc");
            return;
        }
        at = info->nRes;
    }
    struct resItem &r = info->resTable[at];
    memset(&r, 0, sizeof r);
    r.interval = atoi(value(keys[IX_INTERVAL]));
    r.orderType = strcasecmp(value(keys[IX_INCREASING]), "y") == 0 ? INCR : DECR;
    copyName(r.des, sizeof r.des, value(keys[IX_DESCRIPTION]));
    copyName(r.name, sizeof r.name, name);
    r.valueType = TQ_NUMERIC;
    r.flags = RESF_DYNAMIC | RESF_GLOBAL;
    if (at == info->nRes) {
        info->nRes++;
        info->numIndx++;
        info->numUsrIndx++;
    }
}

/* The sections of kinds that must be present somewhere. */
struct Present {
    char model = 0, resource = 0, cluster = 0, type = 0;
};

/* The walk over one file's sections; who names the reader in messages. */
void readSections(FILE *fp, const char *fname, int includeFlag, const char *who, Present &present) {
    int lineNum = 0, beginFlag = 0, errFlag = 0;
    char *line;
    while ((line = getBeginLineFilterInclude(fp, &lineNum, &beginFlag, fname, &includeFlag, &errFlag)) !=
           nullptr) {
        char *cursor = line;
        tqconf::Word w;
        if (!w.next(&cursor)) {
            tq_syslog(LOG_ERR, "%s: %s(%d): Section name expected after Begin; ignoring section", who, fname,
                      lineNum);
            doSkipSection(fp, &lineNum, fname, "unknown");
            continue;
        }
        if (strcasecmp(w.text, "#include") == 0) {
            if (getIncludeFileName(&cursor, includePath, fname, lineNum) &&
                checkFilePathAndPermission(fname, includePath, lineNum) == 0)
                tq_readIncludeshared(fname, lineNum, includePath, &present.model, &present.resource,
                                     &present.cluster, &present.type);
        } else if (strcasecmp(w.text, "host") == 0) {
            tq_syslog(LOG_INFO, "%s: %s(%d): section %s no longer needed in this version, ignored", who,
                      fname, lineNum, w.text);
        } else if (strcasecmp(w.text, "hosttype") == 0) {
            if (do_HostTypes(fp, &lineNum, fname, includeFlag)) present.type = 1;
        } else if (strcasecmp(w.text, "hostmodel") == 0) {
            if (do_HostModels(fp, &lineNum, fname, includeFlag)) present.model = 1;
        } else if (strcasecmp(w.text, "resource") == 0) {
            if (!includeFlag) clearGpuDefined_();
            if (do_Resources(fp, &lineNum, fname, includeFlag)) present.resource = 1;
        } else if (strcasecmp(w.text, "cluster") == 0) {
            if (do_Clusters(fp, &lineNum, fname, includeFlag)) present.cluster = 1;
        } else if (strcasecmp(w.text, "newindex") == 0) {
            do_Index(fp, &lineNum, fname, includeFlag);
        } else {
            tq_syslog(LOG_ERR, "%s: %s(%d): Invalid section name %s; ignoring section", who, fname, lineNum,
                      w.text);
            std::string name = w.text;
            doSkipSection(fp, &lineNum, fname, name.c_str());
        }
    }
}

} // namespace

struct sharedConf *tq_readshared(const char *file) {
    static const char fn[] = "tq_readshared";
    if (!file) {
        tq_syslog(LOG_ERR, "%s: filename is NULL", fn);
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    resetSharedTqInfo_();
    if (!conf) {
        conf = (struct sharedConf *)calloc(1, sizeof *conf);
        if (!conf) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "malloc");
            tqerrno = TQE_MALLOC;
            return nullptr;
        }
    }
    resetClusters();
    conf->tqinfo = sharedTqInfo_();
    if (initResTable() < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "initResTable", "malloc");
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    FILE *fp = tqOpenText(file, TQ_TEXT_AS_PROCESS, nullptr);
    if (!fp) {
        tq_syslog(LOG_ERR, "%s: Can't open configuration file <%s>.", fn, file);
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    Present present;
    readSections(fp, file, 0, fn, present);
    fclose(fp);
    if (!present.model) tq_syslog(LOG_ERR, "%s: HostModel section missing or invalid", file);
    if (!present.resource) tq_syslog(LOG_ERR, "%s: Resource section missing or invalid", file);
    if (!present.type) tq_syslog(LOG_ERR, "%s: HostType section missing or invalid", file);
    if (!present.cluster) tq_syslog(LOG_ERR, "%s: Cluster section missing or invalid", file);
    tq_addBuiltInExtRes();
    settleGpuSwitches_();
    return conf;
}

struct sharedConf *tq_readIncludeshared(const char *parent, int lineNum, const char *path, char *modelRead,
                                        char *resourceRead, char *clusterRead, char *typeRead) {
    static const char fn[] = "tq_readIncludeshared()";
    const char *p = parent ? parent : "";
    if (!path || !conf) return nullptr;
    FILE *fp = tqOpenText(path, TQ_TEXT_AS_PROCESS, nullptr);
    if (!fp) {
        tq_syslog(LOG_ERR,
                  "%s: %s around line %d: Cannot open included configuration file <%s> due to the following "
                  "error: %m. #include line ignored.",
                  fn, p, lineNum, path);
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    int scanLine = 0;
    char *broken = nullptr;
    if (!checkSectionIntegrity(fp, &scanLine, &broken)) {
        tq_syslog(LOG_ERR, "%s: %s around line %d: Section %s incomplete in include file.", fn, p, lineNum,
                  broken ? broken : "");
        free(broken);
        fclose(fp);
        return nullptr;
    }
    rewind(fp);
    Present present;
    readSections(fp, path, 1, fn, present);
    fclose(fp);
    if (present.model && modelRead) *modelRead = 1;
    if (present.resource && resourceRead) *resourceRead = 1;
    if (present.cluster && clusterRead) *clusterRead = 1;
    if (present.type && typeRead) *typeRead = 1;
    return nullptr;
}

bool do_Clusters(FILE *fp, int *lineNum, const char *fname, int includeFlag) {
    static const char fn[] = "do_Clusters";
    enum { CK_NAME, CK_SERVERS };
    keymap keys[] = {
        {(char *)"CLUSTERNAME", nullptr, -1}, {(char *)"SERVERS", nullptr, -1}, {nullptr, nullptr, -1}};
    Body body{fp, lineNum, fname ? fname : "", includeFlag};
    char *line;
    if (firstLine(body, &line, fn, "Cluster", "cluster") != FL_HEADER) return false;
    if (!keyMatch(keys, line, 0)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section cluster; ignoring section", fn,
                  body.fname, *lineNum);
        doSkipSection(fp, lineNum, body.fname, "cluster");
        return false;
    }
    if (keys[CK_NAME].position == -1) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line: key %s is missing in section cluster; ignoring section",
                  fn, body.fname, *lineNum, keys[CK_NAME].key);
        doSkipSection(fp, lineNum, body.fname, "cluster");
        return false;
    }
    while ((line = body.next()) != nullptr) {
        if (isSectionEnd(line, body.fname, lineNum, "cluster")) {
            freekeyval(keys);
            return true;
        }
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section cluster, ignoring line", fn,
                      body.fname, *lineNum);
            continue;
        }
        const char *name = value(keys[CK_NAME]);
        bool dup = false;
        for (int i = 0; i < conf->numCls && !dup; i++)
            dup = strcmp(conf->clusterNames[i], name) == 0;
        if (*name == '\0') {
            tq_syslog(LOG_ERR, "%s: %s(%d): Empty cluster name, ignoring line", fn, body.fname, *lineNum);
        } else if (dup) {
            tq_syslog(LOG_ERR, "%s: %s around line %d: Ignoring duplicate cluster %s", fn, body.fname,
                      *lineNum, name);
        } else if (!addCluster(name, value(keys[CK_SERVERS]))) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "realloc");
            freekeyval(keys);
            return false;
        }
    }
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, body.fname, *lineNum, "cluster");
    freekeyval(keys);
    return false;
}

bool do_HostTypes(FILE *fp, int *lineNum, const char *fname, int includeFlag) {
    static const char fn[] = "do_HostTypes";
    keymap keys[] = {{(char *)"TYPENAME", nullptr, -1}, {nullptr, nullptr, -1}};
    Body body{fp, lineNum, fname ? fname : "", includeFlag};
    char *line;
    if (firstLine(body, &line, fn, "HostType", "HostType") != FL_HEADER) return false;
    if (!keyMatch(keys, line, 1)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section HostType, ignoring section", fn,
                  body.fname, *lineNum);
        doSkipSection(fp, lineNum, body.fname, "HostType");
        return false;
    }
    while ((line = body.next()) != nullptr) {
        if (isSectionEnd(line, body.fname, lineNum, "HostType")) {
            freekeyval(keys);
            return true;
        }
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section HostType, ignoring line", fn,
                      body.fname, *lineNum);
            continue;
        }
        addHostType(value(keys[0]), body.fname, *lineNum);
    }
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, body.fname, *lineNum, "HostType");
    freekeyval(keys);
    return true;
}

bool do_HostModels(FILE *fp, int *lineNum, const char *fname, int includeFlag) {
    static const char fn[] = "do_HostModels";
    enum { MK_NAME, MK_FACTOR, MK_ARCH };
    keymap keys[] = {{(char *)"MODELNAME", nullptr, -1},
                     {(char *)"CPUFACTOR", nullptr, -1},
                     {(char *)"ARCHITECTURE", nullptr, -1},
                     {nullptr, nullptr, -1}};
    Body body{fp, lineNum, fname ? fname : "", includeFlag};
    char *line;
    if (firstLine(body, &line, fn, "HostModel", "hostmodel") != FL_HEADER) return false;
    if (!keyMatch(keys, line, 0)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section hostmodel, ignoring section",
                  fn, body.fname, *lineNum);
        doSkipSection(fp, lineNum, body.fname, "hostmodel");
        return false;
    }
    while ((line = body.next()) != nullptr) {
        if (isSectionEnd(line, body.fname, lineNum, "hostmodel")) {
            freekeyval(keys);
            return true;
        }
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section hostmodel, ignoring line",
                      fn, body.fname, *lineNum);
            continue;
        }
        const char *model = value(keys[MK_NAME]);
        const char *factor = value(keys[MK_FACTOR]);
        if (!isanumber_(factor) || atof(factor) <= 0.0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): Bad cpuFactor for host model %s, ignoring line", fn, body.fname,
                      *lineNum, model);
            continue;
        }
        if (hasReservedChar(model)) {
            tq_syslog(LOG_ERR, "%s: %s(%d): illegal character (one of %s), ignoring model %s", fn, body.fname,
                      *lineNum, TQ_RESERVED_CHARS, model);
            continue;
        }
        /* A model name is matched whole; one that the table would cut is
         * refused rather than stored as another name. */
        if (*model == '\0' || strlen(model) >= TQ_MAXLSFNAMELEN) {
            tq_syslog(LOG_ERR, "%s: %s(%d): Bad model name <%s> (1 to %d chars), ignoring line", fn,
                      body.fname, *lineNum, model, TQ_MAXLSFNAMELEN - 1);
            continue;
        }
        float cpuf = (float)atof(factor);
        std::string archs = value(keys[MK_ARCH]);
        char *cursor = archs.data();
        tqconf::Word arch;
        bool any = false;
        while (arch.next(&cursor)) {
            any = true;
            addHostModel(model, arch.text, cpuf, body.fname, *lineNum);
        }
        if (!any) addHostModel(model, "", cpuf, body.fname, *lineNum);
    }
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, body.fname, *lineNum, "hostmodel");
    freekeyval(keys);
    return true;
}

bool do_Index(FILE *fp, int *lineNum, const char *fname, int includeFlag) {
    static const char fn[] = "do_Index";
    keymap keys[] = {{(char *)"NAME", nullptr, -1},
                     {(char *)"INTERVAL", nullptr, -1},
                     {(char *)"INCREASING", nullptr, -1},
                     {(char *)"DESCRIPTION", nullptr, -1},
                     {nullptr, nullptr, -1}};
    Body body{fp, lineNum, fname ? fname : "", includeFlag};
    char *line = body.next();
    if (!line) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, body.fname, *lineNum, "newindex");
        return false;
    }
    if (isSectionEnd(line, body.fname, lineNum, "newindex")) {
        tq_syslog(LOG_WARNING, "%s: %s(%d): empty section", fn, body.fname, *lineNum);
        return false;
    }
    if (strchr(line, '=')) {
        bool ok = readHvalues(keys, line, fp, body.fname, lineNum, 1, "newindex") == 0;
        if (ok) setIndex(keys, body.fname, *lineNum);
        freekeyval(keys);
        return ok;
    }
    if (!keyMatch(keys, line, 1)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section newindex; ignoring section", fn,
                  body.fname, *lineNum);
        doSkipSection(fp, lineNum, body.fname, "newindex");
        return false;
    }
    while ((line = body.next()) != nullptr) {
        if (isSectionEnd(line, body.fname, lineNum, "newindex")) {
            freekeyval(keys);
            return true;
        }
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section newindex; ignoring line", fn,
                      body.fname, *lineNum);
            continue;
        }
        setIndex(keys, body.fname, *lineNum);
    }
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, body.fname, *lineNum, "newindex");
    freekeyval(keys);
    return true;
}
