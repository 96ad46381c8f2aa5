/* JSON and YAML job descriptions rebuilt into argument vectors: the words
 * and their order, the refusals with their statuses and texts, and where
 * the command words come from. */
#include "cmd/jsend/jsend.desc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/standins/testutil.h"

namespace {

struct Result {
    int status;
    std::string words; /* the vector joined by blanks, words holding a blank in [] */
    std::string err;
};

/* Runs the assembly over text with the command line words (the
 * description path is "d" in them). */
Result assemble(int kind, const std::string &text, std::vector<const char *> line) {
    std::vector<char *> v;
    for (const char *w : line)
        v.push_back(const_cast<char *>(w));
    v.push_back(nullptr);
    int argc = (int)line.size();
    char **argv = v.data();
    tqtest::FdCapture err(2);
    int status = assembleDescriptionVector(kind, "d", text.c_str(), text.size(), &argc, &argv);
    Result r{status, "", err.stop()};
    if (status == 0) {
        EXPECT_EQ(argv[argc], nullptr);
        for (int i = 0; i < argc; i++) {
            std::string w = argv[i];
            if (w.find(' ') != std::string::npos) w = "[" + w + "]";
            r.words += (i ? " " : "") + w;
        }
    }
    return r;
}

class Desc : public ::testing::Test {
  protected:
    void SetUp() override {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        close(null);
    }
};

struct Case {
    const char *text;
    std::vector<const char *> line;
    int status;
    const char *out; /* the words, or the message of a refusal */
};

void runCases(int kind, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        Result r = assemble(kind, c.text, c.line);
        EXPECT_EQ(r.status, c.status) << c.text << "\n" << r.err;
        EXPECT_EQ(c.status == 0 ? r.words : r.err, c.out) << c.text;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "") << c.text;
        }
    }
}

const std::vector<const char *> plain = {"jsend", "-json", "d"};

} // namespace

TEST_F(Desc, JsonKeysBecomeOptionWords) {
    runCases(JS_DESC_JSON,
             {
                 {R"({"io": {"o": "out.txt"}, "resource": {"n": 4}, "command": "sleep 10"})", plain, 0,
                  "jsend -o out.txt -n 4 sleep 10"},
                 /* long aliases, a key listed under two categories, both of them */
                 {R"({"properties": {"queueName": "night", "K": null}, "notify": {"jobWaitDone": null}})",
                  plain, 0, "jsend -q night -K -K"},
                 /* true, false and numbers are printed as integers */
                 {R"({"notify": {"K": true}, "limit": {"c": 3.9, "p": -2.5, "T": false}})", plain, 0,
                  "jsend -K 1 -c 3 -p -2 -T 0"},
                 /* each array element is a value of the array's key */
                 {R"({"io": {"f": ["a > b", "c < d"]}})", plain, 0, "jsend -f [a > b] -f [c < d]"},
                 /* the keys users write for the accounting options give the
                  * words the option parser knows */
                 {R"({"properties": {"rc_acct": "acct1", "rcACcountNone": null}})", plain, 0,
                  "jsend -rcacct acct1 -rcacctn"},
                 /* an empty string adds the option alone; cmd is command */
                 {R"({"io": {"o": ""}, "cmd": "a  b"})", plain, 0, "jsend -o a b"},
                 {"{}", plain, 0, "jsend"},
             });
}

TEST_F(Desc, JsonRefusals) {
    runCases(JS_DESC_JSON,
             {
                 {R"({"q": "a"})", plain, 115, "Specify a category with 'properties' for the 'q' option.\n"},
                 {R"({"K": null})", plain, 115,
                  "Specify a category with 'notify/properties' for the 'K' option.\n"},
                 {R"({"limit": {"q": "a"}})", plain, 111,
                  "The category of the 'q' option is 'properties'. The category cannot be 'limit'.\n"},
                 {R"({"io": {"command": "x"}})", plain, 114,
                  "There is no need to specify a category for the 'command'.\n"},
                 {R"({"io": {"h": null}})", plain, 114,
                  "There is no need to specify a category for the 'h' option.\n"},
                 {R"({"io": {"nosuch": 1}})", plain, 106, "The option name 'nosuch' is not recognized.\n"},
                 {R"({"bogus": {}})", plain, 113, "The category name 'bogus' is not recognized.\n"},
                 {R"({"io": {"x": {"o": "a"}}})", plain, 112, "The category structure is not valid.\n"},
                 {R"({"io": {"o": "a"})", plain, 103,
                  "The 'd' JSON file as specified by the '-json' option is in the wrong format.\n"},
                 {R"({"io": {}} trailing)", plain, 103,
                  "The 'd' JSON file as specified by the '-json' option is in the wrong format.\n"},
                 {R"(["io"])", plain, 103,
                  "The 'd' JSON file as specified by the '-json' option is in the wrong format.\n"},
                 /* the first error stops the walk */
                 {R"({"io": {"o": "a", "zz": 1, "q": 2}})", plain, 106,
                  "The option name 'zz' is not recognized.\n"},
             });
}

TEST_F(Desc, YamlKeysBecomeOptionWords) {
    const std::vector<const char *> y = {"jsend", "-yaml", "d"};
    runCases(JS_DESC_YAML, {
                               {"io:\n  o: out.txt\nresource:\n  n: 4\ncommand: sleep 10\n", y, 0,
                                "jsend -o out.txt -n 4 sleep 10"},
                               /* ~ and null are no value, a missing value adds nothing,
                                * a quoted ~ is text */
                               {"notify:\n  K: ~\n  B:\n  u: null\n  N: '~'\n", y, 0, "jsend -K -u -N ~"},
                               /* a list, nested or not, keeps the category it stands in */
                               {"io:\n  f:\n    - a > b\n    - c < d\n  o: out\n", y, 0,
                                "jsend -f [a > b] -f [c < d] -o out"},
                               {"io:\n  f:\n  - x\n  o: y\n", y, 0, "jsend -f x -o y"},
                           });
}

TEST_F(Desc, YamlRefusals) {
    const std::vector<const char *> y = {"jsend", "-yaml", "d"};
    const char *wrong = "The 'd' YAML file as specified by the '-yaml' option is in the wrong format.\n";
    runCases(JS_DESC_YAML,
             {
                 {"resource:\n  m: [h1, h2]\n", y, 103, wrong},
                 {"{io: {o: a}}\n", y, 103, wrong},
                 {"a", y, 103, wrong},
                 {"%YAML 1.1\n---\nio:\n  o: a\n", y, 103, wrong},
                 {"io:\n  o: !!str a\n", y, 103, wrong},
                 {"q: a\n", y, 115, "Specify a category with 'properties' for the 'q' option.\n"},
                 {"limit:\n  q: a\n", y, 111,
                  "The category of the 'q' option is 'properties'. The category cannot be 'limit'.\n"},
                 {"io:\n  notify:\n    K: 1\n", y, 112, "The category structure is not valid.\n"},
             });
}

TEST_F(Desc, CommandLineWinsAndGivesTheCommandWords) {
    const char *file = R"({"io": {"o": "file.out", "e": "file.err"}, "command": "sleep 10"})";
    runCases(JS_DESC_JSON,
             {
                 /* the typed option wins; a value option keeps its value */
                 {file, {"jsend", "-o", "mine", "-json", "d"}, 0, "jsend -o mine -e file.err sleep 10"},
                 /* a value given inside the word counts as the option too */
                 {file, {"jsend", "-omine", "-json", "d"}, 0, "jsend -omine -e file.err sleep 10"},
                 /* command words replace the file's command */
                 {file,
                  {"jsend", "-J", "name", "-json", "d", "my", "-o", "x"},
                  0,
                  "jsend -J name -o file.out -e file.err my -o x"},
                 /* a flag takes no value: the next word starts the command,
                  * and the file's options stay options */
                 {file,
                  {"jsend", "-json", "d", "-K", "job", "arg"},
                  0,
                  "jsend -K -o file.out -e file.err job arg"},
                 {file, {"jsend", "-json", "d", "--", "-x"}, 0, "jsend -o file.out -e file.err -x"},
             });
}

TEST_F(Desc, TheVectorHoldsAtMostItsWordLimit) {
    std::string values;
    for (int i = 0; i < 63; i++)
        values += std::string(i ? "," : "") + "\"v\"";
    /* word 0, then 63 option-and-value pairs: 127 words */
    std::string fits = R"({"io": {"f": [)" + values + "]}}";
    Result r = assemble(JS_DESC_JSON, fits, plain);
    EXPECT_EQ(r.status, 0) << r.err;
    r = assemble(JS_DESC_JSON, R"({"io": {"f": [)" + values + R"(]}, "command": "a b"})", plain);
    EXPECT_EQ(r.status, 107);
    EXPECT_EQ(r.err, "Too many options.\n");
    r = assemble(JS_DESC_JSON, R"({"io": {"f": [)" + values + R"(, "w"]}})", plain);
    EXPECT_EQ(r.status, 107);
}

TEST_F(Desc, RedirectedScriptAddsTheDirectivesNotGivenBefore) {
    tqtest::TempDir dir;
    std::string path =
        dir.write("job.sh", "#!/bin/sh\n#JSEND -q fromscript\n#JSEND -J scripted -x\nsleep 1\n");
    ASSERT_NE(freopen(path.c_str(), "r", stdin), nullptr);
    Result r = assemble(JS_DESC_JSON, R"({"properties": {"q": "fromfile"}, "command": "run it"})", plain);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.words, "jsend -q fromfile -J scripted -x run it");
}

TEST_F(Desc, WithoutACommandKeyTheScriptIsLeftForTheJob) {
    tqtest::TempDir dir;
    std::string path = dir.write("job.sh", "#JSEND -J scripted\nsleep 1\n");
    ASSERT_NE(freopen(path.c_str(), "r", stdin), nullptr);
    Result r = assemble(JS_DESC_JSON, R"({"properties": {"q": "a"}})", plain);
    EXPECT_EQ(r.words, "jsend -q a");
    EXPECT_EQ(lseek(0, 0, SEEK_CUR), 0);
}
