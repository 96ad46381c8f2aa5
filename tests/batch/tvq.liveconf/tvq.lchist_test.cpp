/*
 * Feeds history text to the record reader through an in-memory stream and checks the record, the
 * error code, the message and the line counter it gives back. Read makes one or more calls on the
 * same stream and keeps what the last one left, so a test can look at a second call as easily as a
 * first. The cases cover a full record, each place where a line can break off or hold a bad field,
 * and the end of the input.
 */
#include "batch/tvq.liveconf/tvq.lchist.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"

namespace {

/* Reads one record from text; the message and tvqerrno are kept. */
struct Read {
    // Owned by this struct and freed in its destructor, so a Read must not be copied.
    liveConfHistRec *rec = nullptr;
    std::string msg;
    int err = 0;
    int lineNum = 0;
    explicit Read(const std::string &text, int calls = 1) {
        // The stream is opened for reading, so nothing is written through the const_cast, and the
        // text need only last until the constructor ends.
        FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        for (int i = 0; i < calls; i++) {
            // Frees the record of the previous call; on the first pass rec is null, which
            // LiC_clearLogRec accepts.
            release();
            char *m = nullptr;
            rec = tvq_getJretuneHistRec(fp, &lineNum, &m);
            err = tvqerrno;
            // The marker tells a message that was not set from an empty one, which is what a good
            // read gives.
            msg = m ? m : "(none)";
            free(m);
        }
        fclose(fp);
    }
    void release() {
        // Clearing frees what the record points to, not the record itself, hence the free that
        // follows.
        LiC_clearLogRec(rec);
        free(rec);
        rec = nullptr;
    }
    ~Read() { release(); }
};

TEST(LiveConfHistory, ALineReadsIntoARecord) {
    Read r("# history of live reconfiguration\n"
           "# second comment\n"
           "\"10.1\" 1700000000 \"admin\" 2 0 \"alice\" \"MAX_JOBS=5\" \"say \"\"hi\"\"\" 1 2 "
           "2 \"alice\" 2 \"MAX_JOBS=5\" \"tvq.users\" "
           "1 \"eng\" 0 \"GROUP_MEMBER=a b\" \"tvq.users\" \"\"\n");
    ASSERT_NE(r.rec, nullptr) << r.msg;
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.msg, "");
    EXPECT_EQ(r.lineNum, 1);
    const liveConfHistRec *h = r.rec;
    EXPECT_STREQ(h->version, "10.1");
    EXPECT_EQ(h->time, 1700000000);
    EXPECT_STREQ(h->user, "admin");
    EXPECT_EQ(h->request->actions, LiC_ACTION_UPDATE);
    EXPECT_EQ(h->request->object_type, LiC_OBJECT_USER);
    EXPECT_STREQ(h->request->identity, "alice");
    EXPECT_STREQ(h->request->key_value, "MAX_JOBS=5");
    // A doubled quote inside a quoted string stands for one quote.
    EXPECT_STREQ(h->request->comments, "say \"hi\"");
    // The line has no field for seq, so it stays zero.
    EXPECT_EQ(h->request->seq, 0);
    EXPECT_EQ(h->done, 1);
    ASSERT_EQ(h->numResult, 2);
    // A result carries its own object type: here 2, a host, although the request names a user.
    EXPECT_EQ(h->results[0].object, LiC_OBJECT_HOST);
    EXPECT_STREQ(h->results[0].identity, "alice");
    EXPECT_EQ(h->results[0].action, LiC_ACTION_UPDATE);
    EXPECT_STREQ(h->results[0].keyValues, "MAX_JOBS=5");
    EXPECT_STREQ(h->results[0].impactedFile, "tvq.users");
    EXPECT_EQ(h->results[1].object, LiC_OBJECT_USERGROUP);
    EXPECT_STREQ(h->results[1].keyValues, "GROUP_MEMBER=a b");
    EXPECT_STREQ(h->reserved, "");
}

TEST(LiveConfHistory, TheFirstBadFieldIsNamedWithItsPlace) {
    const std::string head = "\"v\" 5 \"u\" 2 0 \"id\" \"k=v\" \"c\""; /* 28 characters */
    // The first number is a column counted from 1, the second the place within the group of fields
    // read together: in a line ending after the action 2 at column 11, the second of two fields is
    // missing, giving [11:2]. A missing number is placed one past the end of the line, 29 for the
    // 28 characters of head, but a missing string on the last character, 18 after the identity.
    // Counts of 0 and -3 are read but refused, giving [32:2]; one too large to read gives [32:1].
    struct {
        std::string line;
        const char *msg;
    } cases[] = {
        {"\"10.1", "Offset[1:1]: version"},
        {"", "(eof)"},
        {"\"v\" x \"u\"", "Offset[5:1]: time"},
        {"\"v\" 5", "Offset[5:1]: user"}, /* the line ends where the string should start */
        {"\"v\" 5 u", "Offset[7:1]: user"},
        {"\"v\" 5 \"u\" 2", "Offset[11:2]: actions object_type"},
        {"\"v\" 5 \"u\" x 0", "Offset[11:1]: actions object_type"},
        {"\"v\" 5 \"u\" 2 0 \"id\"", "Offset[18:1]: key_value"},
        {"\"v\" 5 \"u\" 2 0 \"id\" \"k=v\"", "Offset[24:1]: comments"},
        {head, "Offset[29:1]: done"},
        {head + " 1", "Offset[31:1]: numResult"},
        {head + " 1 0 0 \"a\" 2 \"k\" \"f\" \"\"", "Offset[32:2]: numResult"},
        {head + " 1 -3", "Offset[32:2]: numResult"},
        {head + " 1 1 z", "Offset[34:1] : object"},
        {head + " 1 1 0 \"a\" z", "Offset[40:1] : object"},
        {head + " 1 1 0 \"a\" 2", "Offset[40:1]: keyValues"},
        {head + " 1 1 0 \"a\" 2 \"k\"", "Offset[44:1]: impactedFile"},
        {head + " 1 1 0 \"a\" 2 \"k\" \"f\"", "Offset[48:1]: reserved"},
        /* A count the line does not hold fails on the first missing result. */
        {head + " 1 2000000000 0 \"a\" 2 \"k\" \"f\" \"\"", "Offset[59:1] : object"},
        {head + " 1 99999999999", "Offset[32:1]: numResult"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line + "\n");
        EXPECT_EQ(r.rec, nullptr);
        // A blank line is taken as the end of the input, not as a format error; the marker is only
        // for this table.
        if (std::string(c.msg) == "(eof)") {
            EXPECT_EQ(r.err, TVQE_EOF);
            EXPECT_EQ(r.msg, "");
        } else {
            EXPECT_EQ(r.err, TVQE_EVENT_FORMAT);
            EXPECT_EQ(r.msg, c.msg);
        }
    }
}

TEST(LiveConfHistory, EveryCallCountsALineAndTheEndIsReported) {
    Read r("# only a comment\n"
           "\"v\" 5 \"u\" 2 0 \"id\" \"k=v\" \"c\" 1 1 0 \"a\" 2 \"k\" \"f\" \"r\"\n"
           "# trailing comment\n",
           2);
    EXPECT_EQ(r.rec, nullptr);
    EXPECT_EQ(r.err, TVQE_EOF);
    EXPECT_EQ(r.msg, "");
    // The second call finds just a comment and the end, yet it still adds one to the counter.
    EXPECT_EQ(r.lineNum, 2);
    LiC_clearLogRec(nullptr);
}

} // namespace
