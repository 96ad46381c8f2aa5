/* The exec option of a reservation: what the parser accepts, what it
 * refuses, and that copies and frees own their storage. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.resv/tvq.rsvent.h"

namespace {

// Runs tables of option texts through tvq_parseRsvExecOption and checks the command it builds or
// the error number it returns. The parser hands the command back through an out pointer that must
// start out null, and the caller then owns it. tvq_dupRsvExecCmd makes a second, independent
// command, and tvq_freeRsvExecCmd releases either one and sets the caller's pointer to null.
struct Ev {
    int type;
    bool hasArg;
    int arg;
};

struct Good {
    const char *text;
    const char *path;
    std::vector<Ev> events;
};

TEST(RsvExecOption, AcceptedTextsGiveTheirEventsAndCommand) {
    // Type 1 stands for pre and type 2 for post, kept in the order written and with repeats.
    // Blanks around names, brackets, commas and before the command are dropped, while the one
    // inside "/bin/x arg" stays.
    const Good cases[] = {
        {"pre=cmd", "cmd", {{1, false, 0}}},
        {"pre,post=cmd", "cmd", {{1, false, 0}, {2, false, 0}}},
        {"pre [ shift = -15 ] , post [shift=5]=  /bin/x arg", "/bin/x arg", {{1, true, -15}, {2, true, 5}}},
        {"  post  =x", "x", {{2, false, 0}}},
        {"pre,pre=x", "x", {{1, false, 0}, {1, false, 0}}},
        {"pre[shift=-2147483646]=x", "x", {{1, true, -2147483646}}},
    };
    for (const Good &c : cases) {
        struct rsvExecCmd *cmd = nullptr;
        int rc = tvq_parseRsvExecOption(c.text, &cmd);
        ASSERT_EQ(rc, 0) << c.text;
        ASSERT_NE(cmd, nullptr);
        EXPECT_STREQ(cmd->path, c.path) << c.text;
        ASSERT_EQ(cmd->nEvents, (int)c.events.size()) << c.text;
        for (size_t i = 0; i < c.events.size(); i++) {
            EXPECT_EQ(cmd->events[i].type, c.events[i].type) << c.text << " #" << i;
            EXPECT_EQ(cmd->events[i].hasArg, c.events[i].hasArg ? 1 : 0) << c.text << " #" << i;
            if (c.events[i].hasArg) {
                ASSERT_NE(cmd->events[i].arg, nullptr);
                EXPECT_EQ(*cmd->events[i].arg, c.events[i].arg) << c.text;
            } else {
                EXPECT_EQ(cmd->events[i].arg, nullptr);
            }
        }
        EXPECT_EQ(tvq_freeRsvExecCmd(&cmd), 0);
        EXPECT_EQ(cmd, nullptr);
    }
}

TEST(RsvExecOption, MalformedTextsAreRefusedWithNothingLeft) {
    // Splitting at the last '=' makes the event part of "pre=a=b" read "pre=a", which is no event.
    // The shift values 2147483647 and -2147483647 are refused, although -2147483646 above is
    // accepted.
    const char *bad[] = {
        "pre=",
        "pre=   ",
        "cmd",
        "prex=cmd",
        "pre[shift=1]x=cmd",
        "pre[shft=1]=cmd",
        "pre[shift=1=cmd",
        "pre[shift=1x]=cmd",
        "pre=a=b",
        "=cmd",
        "pre,=cmd",
        "pre post=cmd",
        "pre[shift=]=cmd",
        "pre[shift 1]=cmd",
        "pre[shift=1 2]=cmd",
        "pre[shift=2147483647]=x",
        "pre[shift=-2147483647]=x",
        "pr=cmd",
        "pre,post,=x",
        "post[shift=1]=a b=", /* split at the last '=': nothing after it */
    };
    for (const char *t : bad) {
        // Starts null for each text, because a pointer already set gives 53 and would hide the 306
        // looked for here.
        struct rsvExecCmd *cmd = nullptr;
        EXPECT_EQ(tvq_parseRsvExecOption(t, &cmd), 306) << t;
        EXPECT_EQ(cmd, nullptr) << t;
    }
}

TEST(RsvExecOption, OutPointerRulesAndNullText) {
    struct rsvExecCmd *cmd = nullptr;
    EXPECT_EQ(tvq_parseRsvExecOption("pre=x", nullptr), 53);
    // A null text is not an error: the call succeeds and makes no command.
    EXPECT_EQ(tvq_parseRsvExecOption(nullptr, &cmd), 0);
    EXPECT_EQ(cmd, nullptr);
    ASSERT_EQ(tvq_parseRsvExecOption("pre=x", &cmd), 0);
    struct rsvExecCmd *held = cmd;
    // cmd still holds the first command, so the parser must refuse rather than overwrite the
    // pointer and lose it.
    EXPECT_EQ(tvq_parseRsvExecOption("post=y", &cmd), 53);
    EXPECT_EQ(cmd, held);
    EXPECT_STREQ(cmd->path, "x");
    /* the error number is returned, not left in tvqerrno */
    tvqerrno = 0;
    struct rsvExecCmd *other = nullptr;
    EXPECT_EQ(tvq_parseRsvExecOption("nope", &other), 306);
    EXPECT_EQ(tvqerrno, 0);
    tvq_freeRsvExecCmd(&cmd);
}

TEST(RsvExecOption, CopyIsDeepAndBadEventTypesAreRefused) {
    struct rsvExecCmd *cmd = nullptr;
    ASSERT_EQ(tvq_parseRsvExecOption("pre[shift=7],post=/bin/n", &cmd), 0);
    struct rsvExecCmd *dup = tvq_dupRsvExecCmd(cmd);
    ASSERT_NE(dup, nullptr);
    EXPECT_NE(dup->path, cmd->path);
    EXPECT_STREQ(dup->path, "/bin/n");
    ASSERT_EQ(dup->nEvents, 2);
    ASSERT_NE(dup->events[0].arg, cmd->events[0].arg);
    EXPECT_EQ(*dup->events[0].arg, 7);
    EXPECT_EQ(dup->events[1].hasArg, 0);
    EXPECT_EQ(dup->events[1].arg, nullptr);
    EXPECT_EQ(tvq_dupRsvExecCmd(nullptr), nullptr);

    /* an entry with a shift must be a pre or post event */
    cmd->events[1].type = 3;
    cmd->events[1].hasArg = 1;
    cmd->events[1].arg = (int *)malloc(sizeof(int));
    tvqerrno = 0;
    // Type 3 with an argument refuses the whole copy: the result is null, with 307 in tvqerrno.
    EXPECT_EQ(tvq_dupRsvExecCmd(cmd), nullptr);
    EXPECT_EQ(tvqerrno, 307);
    // The same bad type stops the free, which leaves the pointer set; once the type is 2 again the
    // command can be freed.
    EXPECT_EQ(tvq_freeRsvExecCmd(&cmd), -1);
    EXPECT_NE(cmd, nullptr);
    cmd->events[1].type = 2;
    EXPECT_EQ(tvq_freeRsvExecCmd(&cmd), 0);
    EXPECT_EQ(cmd, nullptr);
    EXPECT_EQ(tvq_freeRsvExecCmd(&dup), 0);
    EXPECT_EQ(tvq_freeRsvExecCmd(nullptr), 0);
    // dup has been null since its first free, so a second one finds nothing to do and still
    // reports success.
    EXPECT_EQ(tvq_freeRsvExecCmd(&dup), 0);
}

} // namespace
