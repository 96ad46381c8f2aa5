/* A live-reconfiguration engine set up the way the master batch daemon
 * sets it up: a scratch working directory, the object types of the users,
 * hosts, queues and resources files, one line list per file, identity
 * callbacks that only count, and a which-file callback that names the
 * files of a scratch configuration directory. */
#ifndef TQ_TESTS_LCENGINE_H
#define TQ_TESTS_LCENGINE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confhandle.h"
#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"
#include "batch/tvq.liveconf/tvq.lcread.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

namespace lctest {

inline std::string &confDirPath() {
    static std::string path;
    return path;
}

inline int &identitySwitches() {
    static int n = 0;
    return n;
}

inline char *whichFile(const char *name) {
    static std::string path;
    if (name == nullptr) return nullptr;
    path = confDirPath() + "/" + name;
    return &path[0];
}

inline void toManager() {
    identitySwitches()++;
}
inline void toBatch() {}

/* The golden files of the model. */
inline std::string vector(const std::string &name) {
    return std::string(TQ_TEST_SOURCE_DIR) + "/vectors/liveconf/" + name;
}

/* The daemon's view of conditional lines: every condition is off, so the
 * lines of #if and #elif branches are inactive and those of #else
 * branches active.  Directive lines carry their block's flag. */
inline std::vector<int> daemonFlags(const std::vector<std::string> &lines) {
    std::vector<int> flags;
    std::vector<int> stack = {1};
    for (const std::string &l : lines) {
        if (l.rfind("#if", 0) == 0) {
            flags.push_back(stack.back());
            stack.push_back(0);
        } else if (l.rfind("#elif", 0) == 0) {
            flags.push_back(stack[stack.size() - 2]);
            stack.back() = 0;
        } else if (l.rfind("#else", 0) == 0) {
            flags.push_back(stack[stack.size() - 2]);
            stack.back() = stack[stack.size() - 2];
        } else if (l.rfind("#endif", 0) == 0) {
            stack.pop_back();
            flags.push_back(stack.back());
        } else {
            flags.push_back(stack.back());
        }
    }
    return flags;
}

struct Engine {
    tqtest::TempDir work;
    tqtest::TempDir conf;

    explicit Engine(const char *caller = "hub") {
        /* Host sections ask for official names: only the test's own. */
        tqtest::fakeResolverInstall();
        confDirPath() = conf.path;
        EXPECT_EQ(LiC_confMappingInit(work.path.c_str(), 0, caller), strcmp(caller, "vuk") == 0 ? -1 : 0);
        addType(LiC_OBJECT_USER, "User", F_USERS, "tvq.users");
        addType(LiC_OBJECT_USERGROUP, "UserGroup", F_USERS, "tvq.users");
        addType(LiC_OBJECT_HOST, "Host", F_HOSTS, "tvq.hosts");
        addType(LiC_OBJECT_HOSTGROUP, "HostGroup", F_HOSTS, "tvq.hosts");
        addType(LiC_OBJECT_QUEUE, "Queue", F_QUEUES, "tvq.queues");
        addType(LiC_OBJECT_LIMIT, "Limit", F_RESOURCES, "tvq.resources");
        for (int f : {F_USERS, F_HOSTS, F_QUEUES, F_RESOURCES, F_CLUSTER})
            EXPECT_EQ(LiC_registerLineList(f, listCreate("file")), 0);
        LiC_registerChUserFunc(toManager, toBatch);
        LiC_registerwhichFileReadingFunc(whichFile);
    }
    ~Engine() { LiC_confMappingFree(); }

    static void addType(livConfObject_t type, const char *section, int file, const char *fileName) {
        auto *op = static_cast<_operationEntry *>(calloc(1, sizeof(_operationEntry)));
        op->objectType = type;
        op->strObjectType = strdup(section);
        op->fileIdentity = file;
        op->confFileName = strdup(fileName);
        EXPECT_EQ(LiC_registerOperation(op), 0);
    }

    /* Hands a text to the line listener line by line, as the daemon reads
     * a file, and ends the file. */
    static void feed(int file, const std::string &text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            lines.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        std::vector<int> flags = daemonFlags(lines);
        for (size_t i = 0; i < lines.size(); i++)
            ASSERT_EQ(LiC_lineListenerFunc(file, lines[i].c_str(), flags[i]), 0) << lines[i];
        ASSERT_EQ(LiC_endOfFile(file), 0);
    }

    /* Reads a file through the conditional reader's tree. */
    static void readTree(int file, const std::string &path) {
        struct tqConf *c = tq_getconf(path.c_str());
        ASSERT_NE(c, nullptr);
        LiC_trimCommentsInConds(c);
        EXPECT_EQ(LiC_readFileByConf(file, c, c->confhandle->rootNode, 1), 0);
        tq_freeconf(c);
    }

    /* What the writer makes of a file. */
    static std::string text(int file) {
        char *buf = nullptr;
        size_t len = 0;
        FILE *fp = open_memstream(&buf, &len);
        EXPECT_EQ(LiC_writeLineList(LiC_getFileLineList(file), fp), 0);
        fclose(fp);
        std::string s(buf, len);
        free(buf);
        return s;
    }

    static _item *item(int type, const char *identity) {
        hEnt *e = LiC_findEntryFromHashTbl(type, identity);
        return e ? reinterpret_cast<_item *>(e->hData) : nullptr;
    }

    /* The text of an object, as the writer puts it. */
    static std::string itemText(int type, const char *identity) {
        _item *it = item(type, identity);
        if (it == nullptr) return "(none)";
        char *buf = nullptr;
        size_t len = 0;
        FILE *fp = open_memstream(&buf, &len);
        LiC_displayLineEntry(it->lineEntry, fp);
        fclose(fp);
        std::string s(buf, len);
        free(buf);
        return s;
    }

    static std::string value(int type, const char *identity, const char *key) {
        char *v = LiC_queryItemAttrValue(type, identity, key);
        std::string s = v ? v : "(null)";
        free(v);
        return s;
    }
};

} // namespace lctest

#endif
