/*
 * Drives the parser, writer and releasers of job affinity requests and checks records, return
 * codes and error texts. A text goes through parseJobAff into a request whose type tells which
 * record hangs behind it: an attribute list, or a job ID with one mark. dumpJobAffReq turns that
 * record back into text. The error message lives in one text shared by all calls, so a test reads
 * it before it parses again.
 */
#include "batch/tvq.require/tvq.jobaff.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Strict reading that also hands back the request. The check-only calls leave out JOBAFF_STORE,
// because storing without a place to store is itself refused.
const int kStrict = JOBAFF_STRICT | JOBAFF_STORE;

/* A request read in strict mode, released after use. */
struct Aff {
    // Starts as null and stays null when parsing fails, so the destructor then passes null to the
    // releaser, which accepts it.
    struct JobAffReq *req = nullptr;
    int rc;
    explicit Aff(const char *text, int flags = kStrict) { rc = parseJobAff(text, &req, flags); }
    ~Aff() { freeupJobAffReq(req); }
    // The record behind req->req has no type of its own. Use this only after rc was 0 and type was
    // JOBAFF_ATTRIBUTE; same() is the counterpart for the samehost and samecu types.
    const struct AttrReq *attrs() const { return static_cast<const struct AttrReq *>(req->req); }
    const struct SameHReq *same() const { return static_cast<const struct SameHReq *>(req->req); }
    // The written text belongs to the caller, so it is copied into a string and then freed. A null
    // result, meaning that no term matched the mask, becomes "<null>" so that it can stand in a
    // table.
    std::string dump(int mask) const {
        char *t = dumpJobAffReq(req, mask);
        std::string out = t ? t : "<null>";
        free(t);
        return out;
    }
};

} // namespace

// Gives each term's mark as a number: in "a !b #c ~d" a plain name has 1, "!" 4, "#" 2 and "~" 8.
// The word attribute and its brackets may be left out. Names are case sensitive against the
// reserved words, so "Samecu" is a name while "samecu" is refused below. The longest name here has
// 39 characters and is accepted; the one with 40 is refused below.
TEST(JobAff, AttributeLists) {
    struct Case {
        const char *text;
        std::vector<std::string> names;
        std::vector<int> marks;
    } cases[] = {
        {"attribute(a !b #c ~d)", {"a", "b", "c", "d"}, {1, 4, 2, 8}},
        {"  attribute ( gpu )  ", {"gpu"}, {1}},
        {"gpu !old", {"gpu", "old"}, {1, 4}},
        {"attribute(z.1=x-y_2 a)", {"z.1=x-y_2", "a"}, {1, 1}},
        {"attribute(Samecu)", {"Samecu"}, {1}},
        {"attribute(a23456789012345678901234567890123456789)",
         {"a23456789012345678901234567890123456789"},
         {1}},
    };
    /* The terms as name and mark, whatever order they are stored in. */
    for (const auto &c : cases) {
        Aff a(c.text);
        ASSERT_EQ(a.rc, 0) << c.text << ": " << getJobaffReqSynErrMsg();
        ASSERT_EQ(a.req->type, JOBAFF_ATTRIBUTE);
        // Must stop the test on a mismatch, because the loop below indexes names and marks by the
        // expected size.
        ASSERT_EQ(a.attrs()->count, (int)c.names.size()) << c.text;
        // Maps keyed by name make the comparison independent of the stored order.
        std::map<std::string, int> want, got;
        for (size_t i = 0; i < c.names.size(); i++) {
            want[c.names[i]] = c.marks[i];
            got[a.attrs()->names[i]] = a.attrs()->marks[i];
        }
        EXPECT_EQ(got, want) << c.text;
    }
}

/* The terms are stored in the walking order of the reader's name table,
 * not in the order of the text, and written back in that stored order. */
TEST(JobAff, TermsFollowTheNameTableNotTheText) {
    Aff a("attribute(d !c b #a)");
    ASSERT_EQ(a.rc, 0) << getJobaffReqSynErrMsg();
    ASSERT_EQ(a.attrs()->count, 4);
    const char *names[] = {"a", "b", "c", "d"};
    const int marks[] = {JOBAFF_MARK_HASH, JOBAFF_MARK_NONE, JOBAFF_MARK_BANG, JOBAFF_MARK_NONE};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(a.attrs()->names[i], names[i]) << i;
        EXPECT_EQ(a.attrs()->marks[i], marks[i]) << i;
    }
    // This mask keeps plain and "!" terms, so "#a" drops out while the others keep their stored
    // order.
    EXPECT_EQ(a.dump(JOBAFF_DUMP_NONE_BANG), "attribute(b !c d)");
    EXPECT_EQ(a.dump(0x3), "attribute(#a b !c d)");
}

// The job ID is packed into 64 bits, with the array index in the upper half and the job number in
// the lower. 123[4] becomes 4 * 4294967296 + 123 = 17179869307. An index of 0 gives the same value
// as no index, so 5[0] is stored as 5. Leading zeros in the index are accepted.
TEST(JobAff, SameHostAndSameComputeUnit) {
    struct Case {
        const char *text;
        int type;
        int64_t jobId;
        int mark;
    } cases[] = {
        {"samehost(123)", JOBAFF_SAMEHOST, 123, JOBAFF_MARK_NONE},
        {"!samehost(123[4])", JOBAFF_SAMEHOST, (4LL << 32) | 123, JOBAFF_MARK_BANG},
        {"~samecu( 77 )", JOBAFF_SAMECU, 77, JOBAFF_MARK_TILDE},
        {"#samecu (5[0])", JOBAFF_SAMECU, 5, JOBAFF_MARK_HASH},
        {"samehost(2147483647[002147483647])", JOBAFF_SAMEHOST, (2147483647LL << 32) | 2147483647,
         JOBAFF_MARK_NONE},
    };
    for (const auto &c : cases) {
        Aff a(c.text);
        ASSERT_EQ(a.rc, 0) << c.text << ": " << getJobaffReqSynErrMsg();
        EXPECT_EQ(a.req->type, c.type) << c.text;
        EXPECT_EQ(a.same()->jobId, c.jobId) << c.text;
        EXPECT_EQ(a.same()->mark, c.mark) << c.text;
    }
}

/* Each refusal with its code and text (strict mode). */
TEST(JobAff, RefusalsAndTheirTexts) {
    struct Case {
        const char *text;
        int rc;
        const char *message;
    } cases[] = {
        {"   ", -1, "Error in the jobaff requirement: The jobaff requirement string was empty"},
        {"! gpu", -10, "Error in the \"! gpu\" string: Space is not allowed after \"!\""},
        {"attribute gpu", -10, "Error in the attributes string near \"attribute\": Expecting \"(\""},
        {"attributes(gpu)", -10, "Error in the attributes string near \"attribute\": Expecting \"(\""},
        {"attribute(gpu", -10, "Error in the attributes string near \"(gpu\": Expecting \")\""},
        {"samehost 12", -10, "Error in the \"samehost\" string near \"samehost\": Expecting \"(\""},
        {"attribute(gpu gpu)", -1, "Error in attributes string: Duplicate attribute \"gpu\""},
        {"attribute()", -1, "Error in the jobaff requirement: The attribute string was empty"},
        {"attribute(#)", -1, "Error in the attributes string: The attribute name was empty after \"#\""},
        {"attribute(1gpu)", -1, "Error in the attributes string: The attribute is not valid \"1gpu\""},
        {"attribute(samecu)", -1, "Error in the attributes string: The attribute is not valid \"samecu\""},
        {"attribute(a/b)", -1, "Error in the attributes string: The attribute is not valid \"a/b\""},
        {"attribute(a234567890123456789012345678901234567890)", -1,
         "Error in the attributes string: The attribute is not valid "
         "\"a234567890123456789012345678901234567890\""},
        {"!attribute(a)", -1, "Error in the attributes string: The attribute is not valid \"attribute(a)\""},
        {"samehost()", -1, "Error in the \"samehost\" string: The job ID was empty"},
        {"samehost(123[])", -1, "Error in the \"samehost\" string: The job ID was not valid \"123[]\""},
        {"samehost([4])", -1, "Error in the \"samehost\" string: The job ID was not valid \"[4]\""},
        {"samehost(12a)", -1, "Error in the \"samehost\" string: The job ID was not valid \"12a\""},
        {"samehost(0)", -1, "Error in the \"samehost\" string: The job ID was not valid \"0\""},
        {"samecu(1[2]3)", -1, "Error in the \"samecu\" string: The job ID was not valid \"1[2]3\""},
        {"samecu(99999999999)", -1,
         "Error in the \"samecu\" string: The job ID was not valid \"99999999999\""},
        {"samecu(4294967297)", -1, "Error in the \"samecu\" string: The job ID was not valid \"4294967297\""},
        {"samecu(1[4294967296])", -1,
         "Error in the \"samecu\" string: The job ID was not valid \"1[4294967296]\""},
    };
    for (const auto &c : cases) {
        struct JobAffReq *req = nullptr;
        EXPECT_EQ(parseJobAff(c.text, &req, kStrict), c.rc) << c.text;
        // Read before the check-only call below, which works on the same message text.
        EXPECT_STREQ(getJobaffReqSynErrMsg(), c.message) << c.text;
        EXPECT_EQ(req, nullptr) << c.text;
        /* The check-only form gives the same answer. */
        EXPECT_EQ(parseJobAff(c.text, nullptr, JOBAFF_STRICT), c.rc) << c.text;
    }
}

TEST(JobAff, OutsideStrictModeRepeatsTakeTheLaterMark) {
    // Without JOBAFF_STRICT the second gpu is no error. It overwrites the mark of the first, so
    // three words leave two terms and gpu ends with "!".
    Aff a("attribute(gpu #ssd !gpu)", JOBAFF_STORE);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(a.attrs()->count, 2);
    std::map<std::string, int> got;
    for (int i = 0; i < 2; i++)
        got[a.attrs()->names[i]] = a.attrs()->marks[i];
    EXPECT_EQ(got, (std::map<std::string, int>{{"gpu", JOBAFF_MARK_BANG}, {"ssd", JOBAFF_MARK_HASH}}));
}

TEST(JobAff, StoringReplacesAnEarlierRequestAndNeedsAPlace) {
    struct JobAffReq *req = nullptr;
    ASSERT_EQ(parseJobAff("attribute(a b)", &req, kStrict), 0);
    // req still points to the attribute request here and is replaced by the new one. Only the
    // request left in it at the end is released by the test.
    ASSERT_EQ(parseJobAff("samecu(9)", &req, kStrict), 0);
    EXPECT_EQ(req->type, JOBAFF_SAMECU);
    /* A failure leaves the stored request alone. */
    EXPECT_EQ(parseJobAff("samecu()", &req, kStrict), -1);
    EXPECT_EQ(req->type, JOBAFF_SAMECU);
    freeupJobAffReq(req);

    // Plants a known message to show that the refusal with -5 returns without touching the text.
    setJobaffReqSynErrMsg("%s", "earlier");
    EXPECT_EQ(parseJobAff("gpu", nullptr, JOBAFF_STORE), -5);
    EXPECT_STREQ(getJobaffReqSynErrMsg(), "earlier");
}

// The mask picks terms by mark: one bit for plain and "!", the other for "#" and "~", and 0x3 for
// both. For a job ID request the single mark decides about the whole text. When nothing is
// selected the writer returns null, not empty brackets.
TEST(JobAff, DumpSelectsTermsByTheirMark) {
    struct Case {
        const char *text;
        int mask;
        const char *out;
    } cases[] = {
        {"attribute(a !b #c ~d)", JOBAFF_DUMP_NONE_BANG, "attribute(a !b)"},
        {"attribute(a !b #c ~d)", JOBAFF_DUMP_HASH_TILDE, "attribute(#c ~d)"},
        {"attribute(a !b #c ~d)", 0x3, "attribute(a !b #c ~d)"},
        {"attribute(a b)", JOBAFF_DUMP_HASH_TILDE, "<null>"},
        {"!samehost(123[4])", JOBAFF_DUMP_NONE_BANG, "!samehost(123[4])"},
        {"!samehost(123[4])", JOBAFF_DUMP_HASH_TILDE, "<null>"},
        {"samecu( 77 )", JOBAFF_DUMP_NONE_BANG, "samecu(77)"},
        {"~samecu(8)", JOBAFF_DUMP_HASH_TILDE, "~samecu(8)"},
    };
    for (const auto &c : cases) {
        Aff a(c.text);
        ASSERT_EQ(a.rc, 0) << c.text;
        EXPECT_EQ(a.dump(c.mask), c.out) << c.text << " mask " << c.mask;
    }
    EXPECT_EQ(dumpJobAffReq(nullptr, 3), nullptr);
    // A type the writer does not know gives null, and the null record behind it is not needed for
    // that answer.
    struct JobAffReq odd = {7, nullptr};
    EXPECT_EQ(dumpJobAffReq(&odd, 3), nullptr);
}

TEST(JobAff, ReleasersAcceptNull) {
    freeupJobAffReq(nullptr);
    freeupAttrReq(nullptr);
    freeupSameHReq(nullptr);
}

TEST(JobAff, ErrorTextIsBounded) {
    std::string big(JOBAFF_ERR_SIZE * 2, 'x');
    setJobaffReqSynErrMsg("%s", big.c_str());
    // One byte of the buffer is kept for the terminating zero, so a text of twice the size is cut
    // to JOBAFF_ERR_SIZE - 1 characters.
    EXPECT_EQ(std::string(getJobaffReqSynErrMsg()).size(), (size_t)JOBAFF_ERR_SIZE - 1);
}
