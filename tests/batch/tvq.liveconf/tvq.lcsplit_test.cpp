#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/list.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"

namespace {

const char *kindName(int k) {
    static const char *const names[] = {"ERR", "SP", "TAB", "SLASH", "CMT", "PAR",
                                        "LF",  "RN", "EQ",  "INFO",  "KEY", "VAL"};
    return k >= 0 && k <= C_VALUE ? names[k] : "?";
}

/* The tokens as "KIND:text" joined by blanks, a token list in braces and a
 * column title after '@'. */
std::string show(LIST_T *list) {
    std::string out;
    for (LIST_ENTRY_T *e = list->forw; e != reinterpret_cast<LIST_ENTRY_T *>(list); e = e->forw) {
        auto *t = reinterpret_cast<_itemInfoEntry *>(e);
        if (!out.empty()) out += " ";
        out += kindName(t->name);
        if (t->titleName) out += std::string("@") + t->titleName;
        if (t->isMultiValue) {
            out += "{" + show(static_cast<LIST_T *>(t->data)) + "}";
        } else {
            std::string text = static_cast<const char *>(t->data);
            for (size_t p; (p = text.find('\n')) != std::string::npos;)
                text.replace(p, 1, "\\n");
            for (size_t p; (p = text.find('\t')) != std::string::npos;)
                text.replace(p, 1, "\\t");
            out += ":" + text;
        }
    }
    return out;
}

std::string concat(LIST_T *list) {
    char *text = LiC_getStringFromItemInfoList(list);
    std::string out = text ? text : "(null)";
    free(text);
    return out;
}

void destroy(LIST_T *list) {
    listDestroy(list, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
}

/* A section of the given kind; a vertical one gets its titles split from
 * titleLine as the reader does. */
struct Section {
    _section sec{};
    explicit Section(char type, const char *titleLine = nullptr) {
        sec.sectionType = type;
        if (titleLine) {
            sec.titleList = listCreate("titleList");
            sec.sectionType = 'T';
            EXPECT_EQ(LiC_fillListWithOneItem(titleLine, sec.titleList, &sec, 0, nullptr), 0);
            sec.sectionType = type;
            for (LIST_ENTRY_T *e = sec.titleList->forw; e != reinterpret_cast<LIST_ENTRY_T *>(sec.titleList);
                 e = e->forw)
                if (reinterpret_cast<_itemInfoEntry *>(e)->name == C_INFO) sec.titleCnt++;
        }
    }
    ~Section() {
        if (sec.titleList) destroy(sec.titleList);
    }
};

TEST(LiveConfSplitter, TextsBecomeTokensWithTheirRoles) {
    Section h('H'), v('V', "USER_NAME\tMAX_JOBS  JL/P\n"), t('T'), none(0);
    struct {
        const char *name;
        _section *section;
        int multi;
        const char *text;
        const char *tokens;
        const char *objectName;
    } cases[] = {
        {"keyword line with comment", &h.sec, 0, "PRIORITY  = 30\t# note\n",
         "KEY:PRIORITY SP:   EQ:= SP:  VAL:30 TAB:\\t CMT:# note LF:\\n", ""},
        {"three words, equal sign after the second", &h.sec, 0, "a b = c\n",
         "KEY:a SP:  VAL:b SP:  EQ:= SP:  VAL:c LF:\\n", ""},
        {"continued keyword line keeps its key", &h.sec, 0, "QUEUE_NAME = q1 \\\n  q2\nPRIORITY = 3\n",
         "KEY:QUEUE_NAME SP:  EQ:= SP:  VAL:q1 SP:  SLASH:\\ LF:\\n SP:   VAL:q2 LF:\\n KEY:PRIORITY SP:  "
         "EQ:= "
         "SP:  VAL:3 LF:\\n",
         "q1"},
        {"bracketed value with a nested group", &h.sec, 0, "USERS = (a [b c] d)\n",
         "KEY:USERS SP:  EQ:= SP:  VAL{PAR:( INFO:a SP:  INFO{PAR:[ INFO:b SP:  INFO:c PAR:]} SP:  INFO:d "
         "PAR:)} "
         "LF:\\n",
         ""},
        {"name is the first plain value of the first NAME key", &h.sec, 0,
         "HOST_NAME = (x) hostq\nNAME = other\n",
         "KEY:HOST_NAME SP:  EQ:= SP:  VAL{PAR:( INFO:x PAR:)} SP:  VAL:hostq LF:\\n KEY:NAME SP:  EQ:= SP:  "
         "VAL:other LF:\\n",
         "hostq"},
        {"row values carry their column titles", &v.sec, 0, "alice\t\t10 (a=b)\n",
         "VAL@USER_NAME:alice TAB:\\t\\t VAL@MAX_JOBS:10 SP:  VAL@JL/P{PAR:( INFO:a=b PAR:)} LF:\\n",
         "alice"},
        {"a word and its bracket group are one column", &v.sec, 0, "h1(2) 5 x\n",
         "VAL@USER_NAME:h1 VAL@USER_NAME{PAR:( INFO:2 PAR:)} SP:  VAL@MAX_JOBS:5 SP:  VAL@JL/P:x LF:\\n",
         "h1"},
        {"title line keeps raw kinds", &t.sec, 0, "A B (c)\n",
         "INFO:A SP:  INFO:B SP:  PAR{PAR:( INFO:c PAR:)} LF:\\n", ""},
        {"value split as a bracket list", &none.sec, 1, "[x  y]", "PAR:[ INFO:x SP:   INFO:y PAR:]", ""},
        {"backslash before a word is part of it", &h.sec, 0, "K = a\\b\n",
         "KEY:K SP:  EQ:= SP:  VAL:a\\b LF:\\n", ""},
        {"comment ends at a carriage return", &h.sec, 0, "K = v #c\r\n",
         "KEY:K SP:  EQ:= SP:  VAL:v SP:  CMT:#c VAL:\r LF:\\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LIST_T *list = listCreate("tokens");
        char name[LIC_NAME_BUF] = "";
        ASSERT_EQ(LiC_fillListWithOneItem(c.text, list, c.section, c.multi, name), 0);
        EXPECT_EQ(show(list), c.tokens);
        EXPECT_EQ(concat(list), c.text);
        EXPECT_STREQ(name, c.objectName);
        destroy(list);
    }
}

TEST(LiveConfSplitter, FaultsLeaveTheListAsItWas) {
    Section v('V', "A B C\n"), h('H');
    struct {
        const char *name;
        _section *section;
        int multi;
        const char *text;
        int rc;
    } cases[] = {
        {"a row with more values than titles", &v.sec, 0, "1 2 3 4\n", 1},
        {"a row with fewer values than titles", &v.sec, 0, "1 2\n", 1},
        {"an unmatched parenthesis", &h.sec, 0, "K = (a b\n", -1},
        {"brackets of the other kind do not close a group", &h.sec, 0, "K = (a]\n", -1},
        {"a comment without line end", &h.sec, 0, "K = v # no end", -1},
        {"a value its brackets do not enclose", &h.sec, 1, "(x", -1},
        {"a value that is no bracket group", &h.sec, 1, "x y", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LIST_T *list = listCreate("tokens");
        ASSERT_EQ(LiC_fillListWithOneItem("X = kept\n", list, &h.sec, 0, nullptr), 0);
        EXPECT_EQ(LiC_fillListWithOneItem(c.text, list, c.section, c.multi, nullptr), c.rc);
        EXPECT_EQ(concat(list), "X = kept\n");
        destroy(list);
    }
}

TEST(LiveConfSplitter, ANameThatDoesNotFitIsRefusedAndDisablesPersistence) {
    Section h('H');
    std::string text = "NAME = " + std::string(LIC_NAME_BUF, 'n') + "\n";
    LIST_T *list = listCreate("tokens");
    char name[LIC_NAME_BUF] = "";
    EXPECT_EQ(LiC_fillListWithOneItem(text.c_str(), list, &h.sec, 0, name), -1);
    EXPECT_EQ(list->numEnts, 0);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_INTERNAL);
    destroy(list);
}

} // namespace
