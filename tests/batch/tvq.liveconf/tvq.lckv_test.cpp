/* Splitting and checking key-value strings of live-reconfiguration
 * requests. */
#include "batch/tvq.liveconf/tvq.lckv.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Result of one readInto call. It owns the key table and frees it on destruction, so it must not
// be copied, and since keys has no initial value it has to pass through readInto before it goes
// out of scope.
struct Read {
    int err;
    std::string msg;
    keymap *keys;
    ~Read() { LiC_freeKeyList(keys); }
    // Walks the rows up to the one with a null key and compares names with case. A row without a
    // value gives null, while a key that is not in the table gives "(no row)", so a test can tell
    // the two apart.
    const char *val(const char *key) const {
        for (int i = 0; keys[i].key; i++)
            if (strcmp(keys[i].key, key) == 0) return keys[i].val;
        return "(no row)";
    }
};

// Reads kv into the given table and hands the table over to r. The reader takes a writable string,
// hence the copy, which is gone on return; the tests look at the values after that, so the table
// cannot rely on pointers into it.
void readInto(Read *r, keymap *keys, const char *kv) {
    char msg[LIC_MSG_LEN] = "";
    std::string copy = kv;
    LiC_readKeyValueString(keys, &copy[0], msg);
    // tvqerrno is not cleared beforehand here, so an expected 0 also requires the reader to reset
    // it on success.
    r->err = tvqerrno;
    r->msg = msg;
    r->keys = keys;
}

TEST(KeyValueString, StoresValuesUnderTheirKeys) {
    Read r;
    // Empty pieces between semicolons are passed over, keywords match in either case, and blanks
    // around keyword and value are dropped. One enclosing pair of parentheses goes too: "(2.5)" is
    // stored as "2.5" and "()" as the empty string.
    readInto(&r, LiC_init_user_keylist(), ";;max_jobs = 10 ; JL/P=(2.5);;PRIORITY=-;MAX_PEND_JOBS=()");
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.msg, "");
    EXPECT_STREQ(r.val("MAX_JOBS"), "10");
    EXPECT_STREQ(r.val("JL/P"), "2.5");
    EXPECT_STREQ(r.val("PRIORITY"), ""); /* "-" is the empty value */
    EXPECT_STREQ(r.val("MAX_PEND_JOBS"), "");
    // A key the string does not mention keeps a null value, which differs from the empty string
    // that "-" and "()" store.
    EXPECT_EQ(r.val("MAX_PEND_SLOTS"), nullptr);
}

TEST(KeyValueString, EachFaultStopsTheReadingWithItsMessage) {
    // Messages quote the keyword as it was typed, so the duplicate is reported as <max_jobs>
    // although it matched MAX_JOBS without regard to case.
    struct {
        const char *kv;
        const char *msg;
    } cases[] = {
        {"MAX_JOBS=1;max_jobs =2", "Key-value string contains duplicate keyword <max_jobs>"},
        {"=5", "Key-value string missing keyword "},
        {"NOPE=1", "Key-value string contains unknown keyword <NOPE>"},
        {"MAX_JOBS", "Key-value string missing '=' after keyword <MAX_JOBS>"},
        {"MAX_JOBS=1=2", "Key-value string contains more than one '=' after keyword <MAX_JOBS>"},
        {"MAX_JOBS=  ", "Key-value string missing value after keyword <MAX_JOBS>"},
        {"MAX_JOBS=1#2", "Key-value string contains special character \"#\" "},
        {"MAX_JOBS=(1", "'(' or ')' mismatched or used inside the value for keyword <MAX_JOBS>"},
        {"MAX_JOBS=(", "'(' or ')' mismatched or used inside the value for keyword <MAX_JOBS>"},
        {"MAX_JOBS=1(2)", "'(' or ')' mismatched or used inside the value for keyword <MAX_JOBS>"},
    };
    for (auto &c : cases) {
        // A fresh table for each string, so that a value stored before the fault cannot count as a
        // duplicate in the next case.
        Read r;
        readInto(&r, LiC_init_user_keylist(), c.kv);
        EXPECT_EQ(r.err, TVQE_BAD_ARG) << c.kv;
        EXPECT_EQ(r.msg, c.msg) << c.kv;
    }
    /* A piece without keyword or '=' is skipped. */
    Read r;
    // This read follows several failed ones, so the expected error of 0 shows that a good string
    // clears the earlier TVQE_BAD_ARG.
    readInto(&r, LiC_init_user_keylist(), "  ;MAX_JOBS=3");
    EXPECT_EQ(r.err, 0);
    EXPECT_STREQ(r.val("MAX_JOBS"), "3");
}

TEST(KeyValueString, MissingTableIsAParameterError) {
    char msg[LIC_MSG_LEN] = "";
    char kv[] = "MAX_JOBS=1";
    // The string itself is valid, so the error can only come from the null table.
    LiC_readKeyValueString(nullptr, kv, msg);
    EXPECT_EQ(tvqerrno, TVQE_BAD_ARG);
    EXPECT_STREQ(msg, "Parameters error at checking key-vaule string");
}

// Outcome of one parse call. keys starts null because the call under test supplies the table
// through its address, and the destructor releases it. kvCopy is kept here so that the text the
// request points to lives as long as the table.
struct Parsed {
    int rc;
    int err;
    int action;
    std::string msg;
    keymap *keys = nullptr;
    std::string kvCopy;
    ~Parsed() { LiC_freeKeyList(keys); }
    // Same lookup as in Read, but it also accepts a null table, which then gives "(no row)".
    const char *val(const char *key) const {
        for (int i = 0; keys && keys[i].key; i++)
            if (strcmp(keys[i].key, key) == 0) return keys[i].val;
        return "(no row)";
    }
};

// Builds a request and runs the full split and check on it. A null kv stays a null pointer and ""
// becomes an empty writable string, because the two are judged differently: creating a limit fails
// with null and passes with "".
void parse(Parsed *p, int action, int object, const char *identity, const char *kv) {
    p->kvCopy = kv ? kv : "";
    LiveConfReq r = {(livConfAction_t)action,
                     (livConfObject_t)object,
                     (char *)identity,
                     kv ? &p->kvCopy[0] : nullptr,
                     nullptr,
                     0};
    char msg[LIC_MSG_LEN] = "";
    // Cleared first so that err tells only what this call set.
    tvqerrno = 0;
    p->rc = LiC_parseCheckKeyValues(&r, &p->keys, 1, msg);
    p->err = tvqerrno;
    // Read back after the call, since the check may rewrite the action: an enforced delete comes
    // back as a plain delete.
    p->action = LiC_reqAction(&r);
    p->msg = msg;
}

TEST(KeyValueChecks, WhetherAStringIsNeeded) {
    // One character more than the 63 a host name may have.
    static const std::string longName(64, 'h');
    // An update of a user needs a string, and the empty one is as bad as null, while updates of
    // user groups and host groups pass without. For a create it depends on the object: the limit
    // wants at least an empty string, the service class takes null.
    struct {
        int action, object;
        const char *identity, *kv;
        int rc;
        const char *msg;
    } cases[] = {
        {LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "", -1, "Key-value string required."},
        {LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", nullptr, -1, "Key-value string required."},
        {LiC_ACTION_UPDATE, LiC_OBJECT_USERGROUP, "g1", "", 0, ""},
        {LiC_ACTION_UPDATE, LiC_OBJECT_HOSTGROUP, "hg", nullptr, 0, ""},
        {LiC_ACTION_CREATE, LiC_OBJECT_USERGROUP, "g#1", "GROUP_MEMBER=a", -1,
         "Cannot create or add an object with special character \"#\" "},
        {LiC_ACTION_CREATE, LiC_OBJECT_LIMIT, "l1", nullptr, -1, "Key-value string required."},
        {LiC_ACTION_CREATE, LiC_OBJECT_LIMIT, "l1", "", 0, ""},
        {LiC_ACTION_CREATE, LiC_OBJECT_HOST, "h1", "", 0, ""},
        {LiC_ACTION_CREATE, LiC_OBJECT_HOST, longName.c_str(), "", -1,
         "Host name longer than the maximum allowed length 63"},
        {LiC_ACTION_CREATE, LiC_OBJECT_SERVICECLASS, "sla", nullptr, 0, ""},
        /* deletes are never split or checked */
        {LiC_ACTION_DELETE, LiC_OBJECT_USERGROUP, "g1", "garbage=;=", 0, ""},
    };
    for (auto &c : cases) {
        Parsed p;
        parse(&p, c.action, c.object, c.identity, c.kv);
        EXPECT_EQ(p.rc, c.rc) << c.object << " " << (c.kv ? c.kv : "(null)");
        EXPECT_EQ(p.msg, c.msg) << c.object;
        // The error number is compared for refused requests only; the passing rows make no claim
        // about it.
        if (c.rc < 0) {
            EXPECT_EQ(p.err, 431) << c.object;
        }
    }
}

TEST(KeyValueChecks, KeysTheActionMayNotCarry) {
    Parsed p;
    parse(&p, LiC_ACTION_SET, LiC_OBJECT_USER, "u1", "MAX_JOBS=5");
    EXPECT_EQ(p.rc, 0) << p.msg;
    Parsed q;
    // MAX_JOBS is accepted, and the two refused keys are reported together, joined by "; ". Their
    // order in the message is not that of the string, where GROUP_NAME comes first.
    parse(&q, LiC_ACTION_UPDATE, LiC_OBJECT_USERGROUP, "g1", "GROUP_NAME=x;USER_NAME=y;MAX_JOBS=3");
    EXPECT_EQ(q.rc, -1);
    EXPECT_EQ(q.err, 431);
    EXPECT_EQ(q.msg, "Live reconfiguration does not support <update> for the key <USER_NAME>; "
                     "Live reconfiguration does not support <update> for the key <GROUP_NAME>");
    /* An enforced delete reads the delete column and is written back as a
     * delete. */
    Parsed r;
    parse(&r, LiC_ACTION_ENFORCEDELETE, LiC_OBJECT_LIMIT, "l1", "QUEUES=q1");
    EXPECT_EQ(r.action, LiC_ACTION_DELETE);
    EXPECT_EQ(r.rc, 0) << r.msg;
}

TEST(KeyValueChecks, ValueFaultsRunTheObjectCheckOnTheRest) {
    /* MAX_JOBS fails the grammar and is dropped from the object check,
     * which still reports MAX_PEND_JOBS. */
    Parsed p;
    // 2147483647 is well formed, so it passes the grammar, but it is one above the highest
    // accepted limit of 2147483646 and is caught by the object check.
    parse(&p, LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=[a, 1];MAX_PEND_JOBS=2147483647;JL/P=2");
    EXPECT_EQ(p.rc, -1);
    EXPECT_EQ(p.err, 431);
    EXPECT_NE(p.msg.find("MAX_JOBS"), std::string::npos) << p.msg;
    EXPECT_NE(p.msg.find("<2147483647> for keyword <MAX_PEND_JOBS> must be a valid value"), std::string::npos)
        << p.msg;
    // The refused value is removed from its row, which itself remains: null, not "(no row)".
    EXPECT_EQ(p.val("MAX_JOBS"), nullptr);
    EXPECT_STREQ(p.val("JL/P"), "2"); /* the values that passed stay */
}

TEST(KeyValueChecks, QueueFairShareWordIsCapitalised) {
    Parsed p;
    // Only the leading word changes case; the share list behind it, with its user name, is kept as
    // typed.
    parse(&p, LiC_ACTION_UPDATE, LiC_OBJECT_QUEUE, "q1", "FAIRSHARE=user_shares[[u1, 10]]");
    EXPECT_EQ(p.rc, 0) << p.msg;
    EXPECT_STREQ(p.val("FAIRSHARE"), "USER_SHARES[[u1, 10]]");
}

TEST(KeyValueChecks, LimitMemoryValuesWithUnitsBecomeNumbers) {
    // The parameter is process-wide, so it is unset here to make the expected numbers independent
    // of earlier settings.
    genParams_[TAV_ENABLE_TMP_UNIT].paramValue = nullptr;
    Parsed p;
    // 2G is 2 * 1024 * 1024 = 2097152 and 3G is 3 * 1024 = 3072, so the target unit differs by
    // key. SWP has no unit suffix and is stored as it is.
    parse(&p, LiC_ACTION_UPDATE, LiC_OBJECT_LIMIT, "l1", "MEM=2G;TMP=3G;SWP=100");
    EXPECT_EQ(p.rc, 0) << p.msg;
    EXPECT_STREQ(p.val("MEM"), "2097152"); /* KB, the default unit of limits */
    EXPECT_STREQ(p.val("TMP"), "3072");    /* MB */
    EXPECT_STREQ(p.val("SWP"), "100");
    Parsed q;
    parse(&q, LiC_ACTION_UPDATE, LiC_OBJECT_LIMIT, "l1", ("MEM=" + std::string(600, '9') + "K").c_str());
    EXPECT_EQ(q.rc, -1); /* too long to convert: judged as given */
}

} // namespace
