#include "batch/tvq.liveconf/tvq.lcvalue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.liveconf/tvq.lcvalue.int.h"
#include "tests/standins/testutil.h"

namespace {

struct Tok {
    int code;
    std::string text;
    bool operator==(const Tok &o) const { return code == o.code && text == o.text; }
};

void PrintTo(const Tok &t, std::ostream *os) {
    *os << t.code << ":'" << t.text << "'";
}

std::vector<Tok> tokensOfCurrent() {
    std::vector<Tok> out;
    for (int i = 0; i < 1000; i++) {
        int c = LiC_lex();
        if (c == 0) break;
        out.push_back({c, std::string(LiC_text, LiC_leng)});
    }
    return out;
}

std::vector<Tok> tokens(const char *value) {
    LiC_beginValue(value, 0);
    std::vector<Tok> out = tokensOfCurrent();
    return out;
}

enum {
    OTH = LIC_TOK_OTHERS,
    ALL = LIC_TOK_ALL,
    ALLR = LIC_TOK_ALLREMOTE,
    INT = LIC_TOK_INTVAL,
    FLT = LIC_TOK_FLOATVAL,
    USH = LIC_TOK_USERSHARES,
    EXC = LIC_TOK_EXCLWORD,
    RNG = LIC_TOK_RANGE,
    HRV = LIC_TOK_HOSTRESVAL,
    WRD = LIC_TOK_NORMALWORD,
    ADM = LIC_TOK_GRPADMRS,
    PCT = LIC_TOK_PERCENTAGE,
    STR = LIC_TOK_STAR,
};

/* One token per value: the longest match wins, and among equal lengths the
 * keywords, then the single characters, *, ranges, host resource values,
 * percentages, integers, decimals, exclusions and plain words. */
TEST(LiveConfScanner, LongestMatchThenTheTieOrder) {
    struct {
        const char *text;
        int code;
    } cases[] = {
        {"others", OTH},      {"others@", WRD},     {"others1", WRD},    {"all", ALL},
        {"ALL", WRD},         {"all@", WRD},        {"allremote", ALLR}, {"allremotes", WRD},
        {"USER_SHARES", USH}, {"user_shares", WRD}, {"full", ADM},       {"usershares", ADM},
        {"fully", WRD},       {"-", '-'},           {"-5", WRD},         {"--", WRD},
        {"!", '!'},           {"!x", EXC},          {"~x", EXC},         {"!x/y@z", EXC},
        {"*", STR},           {"**", WRD},          {"*x", WRD},         {".", FLT},
        {".5", FLT},          {"1.", FLT},          {"1.5", FLT},        {"1.5.3", WRD},
        {"..", WRD},          {"0", INT},           {"10", INT},         {"007", WRD},
        {"0%", PCT},          {"50%", PCT},         {"1-4", RNG},        {"1 - 4", RNG},
        {"01-4", RNG},        {"1-4a", WRD},        {"1-2-3", WRD},      {"3.5/4.0", HRV},
        {"-1e3/+.5", HRV},    {"+1/2", HRV},        {"1E-2/3e+4", HRV},  {"1/2x", WRD},
        {"hostgroup1/", WRD}, {"a\\b", WRD},        {"u@cluster", WRD},  {"_x", WRD},
    };
    for (const auto &c : cases) {
        std::vector<Tok> got = tokens(c.text);
        std::vector<Tok> want = {{c.code, c.text}};
        EXPECT_EQ(got, want) << "[" << c.text << "]";
        EXPECT_EQ(LiC_vs.failed, 0) << c.text;
        LiC_endValue();
    }
}

TEST(LiveConfScanner, SeparatorsAndPunctuation) {
    struct {
        const char *text;
        std::vector<Tok> want;
    } cases[] = {
        {"host[1-4,7]", {{WRD, "host"}, {'[', "["}, {RNG, "1-4"}, {',', ","}, {INT, "7"}, {']', "]"}}},
        {"[user1, 10%]", {{'[', "["}, {WRD, "user1"}, {',', ","}, {PCT, "10%"}, {']', "]"}}},
        {" a\tb\nc ", {{WRD, "a"}, {WRD, "b"}, {WRD, "c"}}},
        /* Tabs do not join a range; a range needs digits on both sides. */
        {"1\t-4", {{INT, "1"}, {WRD, "-4"}}},
        {"1 -x", {{INT, "1"}, {WRD, "-x"}}},
        {"USER_SHARES[[a,1]]",
         {{USH, "USER_SHARES"},
          {'[', "["},
          {'[', "["},
          {WRD, "a"},
          {',', ","},
          {INT, "1"},
          {']', "]"},
          {']', "]"}}},
        {"(u1 u2)", {{'(', "("}, {WRD, "u1"}, {WRD, "u2"}, {')', ")"}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tokens(c.text), c.want) << "[" << c.text << "]";
        EXPECT_EQ(LiC_vs.failed, 0);
        LiC_endValue();
    }
}

TEST(LiveConfScanner, ACharacterNoTokenTakesFailsAndEndsTheInput) {
    const char *cases[] = {"a +", "a /b", "@a", "a ~",   "a %",         "a \"b\"", "a 'b'", "a:b",
                           "a;b", "a=b",  "a#", "a\x01", "caf\xc3\xa9", "!/x",     "~@x"};
    for (const char *c : cases) {
        LiC_beginValue(c, 0);
        std::vector<Tok> got = tokensOfCurrent();
        EXPECT_EQ(LiC_vs.failed, 1) << c;
        /* The input stays ended: nothing after the bad character is read. */
        EXPECT_EQ(LiC_lex(), 0) << c;
        EXPECT_LE(got.size(), 2u) << c;
        LiC_endValue();
    }
    /* A NUL inside counted bytes is a bad character too. */
    LiC_BUFFER_STATE b = LiC__scan_bytes("a\0b", 3);
    ASSERT_NE(b, nullptr);
    LiC_vs.failed = 0;
    EXPECT_EQ(tokensOfCurrent(), (std::vector<Tok>{{WRD, "a"}}));
    EXPECT_EQ(LiC_vs.failed, 1);
    LiC__delete_buffer(b);
    LiC_endValue();
}

TEST(LiveConfScanner, StreamBuffersReadWholeTokensAcrossPieces) {
    /* Pieces of 4 bytes: every token longer than that must still come out
     * whole, and a range split over a piece boundary stays one token. */
    std::string text = "alpha  beta[10 - 20]\nUSER_SHARES[[g1,40%]]\n" + std::string(100, 'w') + "\n  3.5/4";
    FILE *f = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(f, nullptr);
    LiC_BUFFER_STATE b = LiC__create_buffer(f, 4);
    ASSERT_NE(b, nullptr);
    LiC__switch_to_buffer(b);
    std::vector<Tok> got = tokensOfCurrent();
    LiC_BUFFER_STATE m = LiC__scan_string(text.c_str());
    std::vector<Tok> want = tokensOfCurrent();
    EXPECT_EQ(got, want);
    EXPECT_EQ(want.size(), 15u);
    LiC__delete_buffer(m);

    /* Restarting on another stream reads that one. */
    LiC__switch_to_buffer(b);
    char other[] = "x y";
    FILE *g = fmemopen(other, 3, "r");
    LiC_restart(g);
    EXPECT_EQ(tokensOfCurrent(), (std::vector<Tok>{{WRD, "x"}, {WRD, "y"}}));
    LiC__delete_buffer(b);
    fclose(f);
    fclose(g);
    LiC_endValue();
}

TEST(LiveConfScanner, CallerStorageMustEndInTwoNuls) {
    char good[] = "a b\0"; /* the literal's own NUL is the second */
    char bad[] = "a b";
    EXPECT_EQ(LiC__scan_buffer(bad, sizeof bad), nullptr);
    EXPECT_EQ(LiC__scan_buffer(good, 1), nullptr);
    LiC_BUFFER_STATE b = LiC__scan_buffer(good, sizeof good);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(tokensOfCurrent(), (std::vector<Tok>{{WRD, "a"}, {WRD, "b"}}));
    EXPECT_EQ(memcmp(good, "a b\0\0", 5), 0);
    /* Pointing it at a stream must not read into the caller's storage. */
    char in[] = "zzzz";
    FILE *f = fmemopen(in, 4, "r");
    LiC__init_buffer(b, f);
    LiC__switch_to_buffer(b);
    EXPECT_EQ(tokensOfCurrent(), (std::vector<Tok>{{WRD, "zzzz"}}));
    EXPECT_EQ(memcmp(good, "a b\0\0", 5), 0);
    LiC__delete_buffer(b);
    fclose(f);
    EXPECT_EQ(LiC__scan_bytes("x", -1), nullptr);
}

struct Parsed {
    int rc;
    int failed;
    int valType;
    int format;
    std::vector<std::string> items;
};

Parsed parse(const char *value, int mask = 0) {
    LiC_beginValue(value, mask);
    Parsed p;
    p.rc = yyparse();
    p.failed = LiC_vs.failed;
    p.valType = LiC_vs.valType;
    p.format = LiC_vs.valueFormat;
    for (int i = 0; i < LiC_vs.numItems; i++)
        p.items.push_back(LiC_vs.items[i].item);
    LiC_endValue();
    return p;
}

TEST(LiveConfGrammar, AcceptedValuesWithTheirTypesAndItems) {
    typedef std::vector<std::string> S;
    struct {
        const char *value;
        int valType;
        int format;
        S items;
    } cases[] = {
        {"host1 host2 hostgroup1/", 0, 1, {"host1", "host2", "hostgroup1/"}},
        {"10", 16, 1, {"10"}},
        {"50%", 32, 1, {"50%"}},
        {"host[1-4,7]", 0, 1, {"host"}},
        {"h[1, 2,3-5 ,6]", 0, 1, {"h"}},
        {"user1[full] user2[full, usershares]", 64, 1, {"user1", "user2"}},
        {"[user1, 10] [default, 1]", 2 | 4, 2, {"user1", "default"}},
        {"[pool1, 40%] [pool2, 60%]", 2 | 8, 2, {"pool1", "pool2"}},
        {"USER_SHARES[[user1, 10] [others, 5]]", 1 | 4, 2, {"user1", "others"}},
        {"3.5/4.0", 0, 1, {"3.5/4.0"}},
        {"[]", 2, 0, {}},
        {"USER_SHARES[]", 1, 0, {}},
        {"USER_SHARES[[]]", 1, 0, {}},
        {"a[1-2][3]", 0, 1, {"a"}},
        {"!", 16, 0, {}},
        {"-", 16, 0, {}},
        {"()", 0, 0, {}},
        {"(a b)", 0, 1, {"a", "b"}},
        {"( [a, 1] )", 2 | 4, 2, {"a"}},
        /* A number as the name of a share is a number all the same. */
        {"[10, 5]", 2 | 4 | 16, 2, {"10"}},
        {"[g[1-2], 5] [u[full], 1%]", 2 | 4 | 8 | 64, 2, {"g", "u"}},
        {"full others all allremote * ~x !y 1-4",
         0,
         1,
         {"full", "others", "all", "allremote", "*", "~x", "!y", "1-4"}},
        {"a a b a", 0, 1, {"a", "b"}},
        {"1.5 .", 16, 1, {"1.5", "."}},
    };
    for (const auto &c : cases) {
        Parsed p = parse(c.value);
        EXPECT_EQ(p.rc, 0) << c.value;
        EXPECT_EQ(p.failed, 0) << c.value;
        EXPECT_EQ(p.valType, c.valType) << c.value;
        EXPECT_EQ(p.format, c.format) << c.value;
        EXPECT_EQ(p.items, c.items) << c.value;
    }
    /* Counts of repeated items. */
    LiC_beginValue("a b a h[1] h[2] a", 0);
    ASSERT_EQ(yyparse(), 0);
    ASSERT_EQ(LiC_vs.numItems, 3);
    EXPECT_EQ(LiC_vs.items[0].count, 3);
    EXPECT_EQ(LiC_vs.items[1].count, 1);
    EXPECT_EQ(LiC_vs.items[2].count, 2);
    EXPECT_EQ(LiC_vs.items[2].spare, -1);
    LiC_endValue();
}

TEST(LiveConfGrammar, RefusedValues) {
    const char *cases[] = {
        "user1, user2", /* a comma between plain items */
        "[user1 10]",   /* no comma */
        "[user1, 1.5]", /* a share is an integer or a percentage */
        "[user1, x]",
        "[user1, 10",
        "[, 10]",
        "a;b",
        "a #",
        "USER_SHARES[a, 1]", /* the shares need their own brackets */
        "USER_SHARES",
        "USER_SHARES[[a, 1]",
        "[a,1] []",
        "[] [a,1]",
        "[] []",
        "a[full",
        "a[full,]",
        "a[full, 1]",
        "a[1,]",
        "a[]",
        "a[x]",
        "a(b)",
        "(a",
        "a)",
        "(a) b",
        "- x",
        "x -",
        "! !",
        "a ]",
        "[[a, 1]]",
        "(()",
        "()()",
        "",
        " ",
        ",",
        "USER_SHARES[[a, 1]] b",
        "[a, 1] b",
        "a [b, 1]",
    };
    for (const char *c : cases) {
        Parsed p = parse(c);
        EXPECT_EQ(p.failed, 1) << "[" << c << "]";
    }
}

TEST(LiveConfGrammar, ZeroShareRefusedOnlyWhereTheKeyAsks) {
    Parsed p = parse("[u1, 5] [u2, 0]", LIC_VT_ENCAP | LIC_VT_ENCAP_INT | LIC_VT_NUMBER | LIC_VT_NOZERO);
    EXPECT_EQ(p.rc, -1);
    EXPECT_EQ(p.failed, 1);
    p = parse("USER_SHARES[[u1, 0]]", LIC_VT_USERSHARES | LIC_VT_ENCAP_INT | LIC_VT_NUMBER | LIC_VT_NOZERO);
    EXPECT_EQ(p.rc, -1);
    p = parse("[u1, 0] [u2, 0%]", LIC_VT_ENCAP | LIC_VT_ENCAP_INT | LIC_VT_ENCAP_PERC | LIC_VT_NUMBER);
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.failed, 0);
    /* A zero percentage is not a zero share. */
    p = parse("[u1, 0%]", LIC_VT_NOZERO);
    EXPECT_EQ(p.rc, 0);
}

TEST(LiveConfGrammar, LongRangeListsStopAtTheStackLimit) {
    auto list = [](int n) {
        std::string v = "h[";
        for (int i = 0; i < n; i++)
            v += std::to_string(i) + (i + 1 < n ? "," : "]");
        return v;
    };
    Parsed p = parse(list(1000).c_str());
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.items, std::vector<std::string>{"h"});
    p = parse(list(6000).c_str());
    EXPECT_EQ(p.rc, 1);
    EXPECT_EQ(p.failed, 1);
    /* Long plain and bracketed lists do not deepen the stack. */
    std::string many;
    for (int i = 0; i < 20000; i++)
        many += "u" + std::to_string(i) + " ";
    p = parse(many.c_str());
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.items.size(), 20000u);
    std::string shares;
    for (int i = 0; i < 20000; i++)
        shares += "[u" + std::to_string(i) + ", 1]";
    p = parse(shares.c_str());
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.items.size(), 20000u);
}

keymap *row(keymap *(*make)(void), const char *key, const char *value, int *rowOut) {
    keymap *k = make();
    for (int i = 0; k[i].key != nullptr; i++) {
        if (strcmp(k[i].key, key) != 0) continue;
        k[i].val = strdup(value);
        *rowOut = i;
        return k;
    }
    ADD_FAILURE() << "no key " << key;
    LiC_freeKeyList(k);
    return nullptr;
}

TEST(LiveConfCheckValue, VerdictsAndMessages) {
    struct {
        keymap *(*make)(void);
        int object, action;
        const char *key, *value;
        int result;
        const char *msg;
    } cases[] = {
        {LiC_init_user_keylist, LiC_OBJECT_USER, LiC_ACTION_UPDATE, "MAX_JOBS", "10", 1, ""},
        {LiC_init_user_keylist, LiC_OBJECT_USER, LiC_ACTION_UPDATE, "MAX_JOBS", "-", 1, ""},
        /* No type at all where a number is wanted. */
        {LiC_init_user_keylist, LiC_OBJECT_USER, LiC_ACTION_UPDATE, "MAX_JOBS", "abc", 0,
         "<abc> is not valid value for the key <MAX_JOBS>"},
        {LiC_init_user_keylist, LiC_OBJECT_USER, LiC_ACTION_UPDATE, "MAX_JOBS", "10%", 0,
         "<10%> is not valid value for the key <MAX_JOBS>"},
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_UPDATE, "MEM", "10%", 1, ""},
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_UPDATE, "LICENSE", "[lic1, 2] [lic2, 0]", 1,
         ""},
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_UPDATE, "LICENSE", "[lic1, 2%]", 0,
         "<[lic1, 2%]> is not valid value for the key <LICENSE>"},
        /* A syntax fault after a complete list still fails. */
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_UPDATE, "USERS", "u1 u2#", 0,
         "<u1 u2#> is not valid value for the key <USERS>"},
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_UPDATE, "USERS", "u1, u2", 0,
         "<u1, u2> is not valid value for the key <USERS>"},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_CREATE, "GROUP_ADMIN", "adm1 adm2", 1,
         ""},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_CREATE, "GROUP_ADMIN",
         "adm1[full] adm2[usershares]", 1, ""},
        /* Duplicates: refused except for host groups. */
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "GROUP_MEMBER",
         "u1 u2 u1 u3 u2", 0, "<GROUP_MEMBER> contains duplicate items <u1 u2>"},
        {LiC_init_hostgroup_keylist, LiC_OBJECT_HOSTGROUP, LiC_ACTION_UPDATE, "GROUP_MEMBER", "user1 user1",
         1, ""},
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_UPDATE, "HOSTS", "host[1-4] host[5-8]", 0,
         "<HOSTS> contains duplicate items <host>"},
        {LiC_init_hostgroup_keylist, LiC_OBJECT_HOSTGROUP, LiC_ACTION_ADDMEMBER, "GROUP_MEMBER",
         "host[1-4] host[5-8]", 1, ""},
        /* Zero shares. */
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "USER_SHARES", "[u1, 0]", 0,
         "<[u1, 0]> is not valid value for the key <USER_SHARES>"},
        {LiC_init_guarpool_keylist, LiC_OBJECT_GUARPOOL, LiC_ACTION_UPDATE, "DISTRIBUTION", "[u1, 0]", 1, ""},
        /* others with default. */
        {LiC_init_queue_keylist, LiC_OBJECT_QUEUE, LiC_ACTION_UPDATE, "FAIRSHARE",
         "USER_SHARES[[others, 1] [default, 2]]", 0,
         "Cannot define both <others> and <default> in user shares"},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "USER_SHARES",
         "[others@, 1] [default, 2]", 0, "Cannot define both <others> and <default> in user shares"},
        {LiC_init_guarpool_keylist, LiC_OBJECT_GUARPOOL, LiC_ACTION_UPDATE, "DISTRIBUTION",
         "[others, 1] [default, 2]", 1, ""},
        /* Members and actions. */
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_ADDMEMBER, "GROUP_MEMBER", "all", 0,
         "<GROUP_MEMBER> cannot contain \"all\" with <addmember>"},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_RMMEMBER, "GROUP_MEMBER", "~u1", 0,
         "<GROUP_MEMBER> cannot contain member with prefixed '~' with <rmmember>"},
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_ADDMEMBER, "USERS", "!u1 u2 allremote", 0,
         "<USERS> cannot contain member with prefixed '!' with <addmember>; "
         "<USERS> cannot contain \"allremote\" with <addmember>"},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "GROUP_MEMBER", "all", 1, ""},
        /* Items that make no sense for the key and object. */
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "USER_SHARES", "[others, 5]", 0,
         "Cannot define shares only for <others> in <USER_SHARES>"},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_ADDMEMBER, "USER_SHARES", "[others, 5]",
         1, ""},
        {LiC_init_queue_keylist, LiC_OBJECT_QUEUE, LiC_ACTION_ADDMEMBER, "FAIRSHARE",
         "USER_SHARES[[default@, 5] [u1, 1]]", 0, "Cannot change user shares with <default@>"},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "GROUP_MEMBER", "u1 ~u2 u3@", 0,
         "User group members cannot be excluded with \"~\"; Cannot change usergroup member with the suffix "
         "\"@\""},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "GROUP_MEMBER", "~u1@", 0,
         "User group members cannot be excluded with \"~\"; Cannot change usergroup member with the suffix "
         "\"@\""},
        /* A syntax fault does not hide the duplicates or the member faults of the items read. */
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_UPDATE, "USERS", "u1 u1 #", 0,
         "<u1 u1 #> is not valid value for the key <USERS>; <USERS> contains duplicate items <u1>"},
        {LiC_init_limit_keylist, LiC_OBJECT_LIMIT, LiC_ACTION_ADDMEMBER, "USERS", "all, u2", 0,
         "<all, u2> is not valid value for the key <USERS>; <USERS> cannot contain \"all\" with <addmember>"},
        /* ... but the checks of single items wait for a sound value. */
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "GROUP_MEMBER", "~u1, u2", 0,
         "<~u1, u2> is not valid value for the key <GROUP_MEMBER>"},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_CREATE, "GROUP_ADMIN", "~adm", 0,
         "User group admin cannot be excluded with \"~\""},
        {LiC_init_hostgroup_keylist, LiC_OBJECT_HOSTGROUP, LiC_ACTION_UPDATE, "GROUP_MEMBER", "~h1 h2@", 1,
         ""},
        /* The empty value ("-" in the request). */
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_UPDATE, "USER_SHARES", "", 1, ""},
        {LiC_init_usergroup_keylist, LiC_OBJECT_USERGROUP, LiC_ACTION_ADDMEMBER, "GROUP_MEMBER", "", 0,
         "Missing a valid value for the key <GROUP_MEMBER>"},
    };
    for (const auto &c : cases) {
        int r = -1;
        keymap *k = row(c.make, c.key, c.value, &r);
        ASSERT_NE(k, nullptr);
        LiveConfReq req = {
            (livConfAction_t)c.action, (livConfObject_t)c.object, (char *)"id", nullptr, nullptr, 0};
        char msg[LIC_MSG_LEN] = "";
        EXPECT_EQ(LiC_checkValue(k, r, &req, msg), c.result) << c.key << "=" << c.value;
        EXPECT_STREQ(msg, c.msg) << c.key << "=" << c.value;
        LiC_freeKeyList(k);
    }
}

TEST(LiveConfCheckValue, EachCheckStartsClean) {
    int r = -1;
    keymap *k = row(LiC_init_limit_keylist, "USERS", "a a;", &r);
    LiveConfReq req = {LiC_ACTION_UPDATE, LiC_OBJECT_LIMIT, (char *)"l1", nullptr, nullptr, 0};
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(LiC_checkValue(k, r, &req, msg), 0);
    free(k[r].val);
    k[r].val = strdup("a b");
    msg[0] = '\0';
    EXPECT_EQ(LiC_checkValue(k, r, &req, msg), 1);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(LiC_vs.numItems, 0); /* released */

    EXPECT_EQ(LiC_checkValue(k, r, nullptr, msg), -1);
    EXPECT_EQ(LiC_checkValue(nullptr, r, &req, msg), -1);
    EXPECT_EQ(LiC_checkValue(k, 31, &req, msg), -1); /* the closing row */
    EXPECT_EQ(LiC_checkValue(k, 500, &req, msg), -1);
    EXPECT_EQ(LiC_checkValue(k, -1, &req, msg), -1);
    EXPECT_EQ(LiC_checkValue(k, 0, &req, msg), -1); /* no value */
    /* Without a message text the verdict is the same. */
    EXPECT_EQ(LiC_checkValue(k, r, &req, nullptr), 1);
    LiC_freeKeyList(k);
}

TEST(LiveConfCheckValue, RuleTraceOnlyForAnExactY) {
    int r = -1;
    keymap *k = row(LiC_init_limit_keylist, "HOSTS", "a[1-2,3]", &r);
    LiveConfReq req = {LiC_ACTION_UPDATE, LiC_OBJECT_LIMIT, (char *)"l1", nullptr, nullptr, 0};
    char msg[LIC_MSG_LEN] = "";
    {
        tqtest::EnvGuard env("TVQ_LIVCONF_SYNTAX_DEBUG", "y");
        tqtest::FdCapture out(1);
        EXPECT_EQ(LiC_checkValue(k, r, &req, msg), 1);
        EXPECT_EQ(out.stop(), "");
    }
    {
        tqtest::EnvGuard env("TVQ_LIVCONF_SYNTAX_DEBUG", "Y");
        tqtest::FdCapture out(1);
        EXPECT_EQ(LiC_checkValue(k, r, &req, msg), 1);
        EXPECT_EQ(out.stop(),
                  "str_value:NORMALWORD\nnormal_item:str_value\n"
                  "rang: RANGE\nrang: INTVAL\nrang: recursion\n"
                  "rang_value\nnormal_item:rang_value\n"
                  "normal_def_string:normal_item\ndef_string:normal_def_string\nvalue:def_string\n");
    }
    /* Once on, the trace stays on for the process. */
    free(k[r].val);
    k[r].val = strdup("USER_SHARES[[u, 1] [v, 2%]]");
    tqtest::FdCapture out(1);
    LiC_checkValue(k, r, &req, msg);
    EXPECT_EQ(out.stop(), "str_value:NORMALWORD\nnormal_item:str_value\nencap_item:INT\n"
                          "encap_item_list: encap_item\n"
                          "str_value:NORMALWORD\nnormal_item:str_value\nencap_item:PERC\n"
                          "encap_item_list: recursion\nnormal_encap_def_string: encap_item_list\n"
                          "q_encap_def_string:unempty\nencap_def_string:q_encap_def_string\n"
                          "def_string:encap_def_string\nvalue:def_string\n");
    LiC_freeKeyList(k);
}

} // namespace
