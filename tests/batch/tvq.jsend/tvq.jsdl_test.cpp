/* JSDL documents through the request filler: what each element gives the
 * record, precedence against the command line, and the refusals with the
 * element's line. */
#include "batch/tvq.jsend/tvq.jsdl.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/lib/lib.unit.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/batch/tvq.jsend/fillrun.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/testutil.h"

namespace {

// Returns instead of exiting, so a refused command line comes back to the test as -1.
void ignoreUsage(void *) {}

/* A document whose first body line is line 4. */
std::string doc(const std::string &body, const std::string &after = "") {
    return "<?xml version=\"1.0\"?>\n"
           "<JobDefinition xmlns=\"" JSDL_NS "\" xmlns:p=\"" JSDL_POSIX_NS "\" xmlns:t=\"" JSDL_TAV_NS "\">\n"
           "<JobDescription>\n" +
           body + "\n</JobDescription>\n" + after + "</JobDefinition>\n";
}

// A document made of standard and POSIX elements alone, so strict mode accepts it too. Eight
// processors at four per host give the task count and the span[ptile=4] term.
const char kSim[] = "<JobIdentification><JobName>sim1</JobName></JobIdentification>\n"
                    "<Application><p:POSIXApplication>\n"
                    "  <p:Executable>/bin/sleep</p:Executable><p:Argument>60</p:Argument>\n"
                    "</p:POSIXApplication></Application>\n"
                    "<Resources>\n"
                    "  <TotalCPUCount><Exact>8</Exact></TotalCPUCount>\n"
                    "  <IndividualCPUCount><Exact>4</Exact></IndividualCPUCount>\n"
                    "</Resources>";

// Each test writes a document, runs the filler over it and inspects req and err. The words of each
// run live in "run", because req points into them.
class Jsdl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(bExceptionTabInit(), 0);
        ASSERT_EQ(tvq_catch(TVQ_BAD_JSENDARGS_NAME, ignoreUsage), 0);
        // An empty standard input keeps the filler from waiting on a terminal or finding a script
        // there.
        std::string empty = dir.write("empty.sh", "");
        ASSERT_NE(freopen(empty.c_str(), "r", stdin), nullptr);
    }
    // TearDown runs before the members are destroyed, so the record is released while the words it
    // points into still exist.
    void TearDown() override { releaseParsed(req); }
    /* fillReq over the words, the document written to job.xml first. */
    int fill(const std::string &document, std::vector<std::string> words) {
        path = dir.write("job.xml", document);
        // The word "@" stands for the document's path, which is known only once the file has been
        // written.
        for (std::string &w : words)
            if (w == "@") w = path;
        int rc = run(req, std::move(words));
        err = run.err;
        return rc;
    }
    tqtest::TempDir dir;
    FillRun run;
    std::string path, err;
    submit req{};
};

} // namespace

TEST_F(Jsdl, DocumentBecomesOptionsAndCommand) {
    ASSERT_EQ(fill(doc(kSim), {"-jsdl", "@"}), 1) << err;
    EXPECT_STREQ(req.jobName, "sim1");
    EXPECT_EQ(req.numProcessors, 8);
    ASSERT_NE(req.resReq, nullptr);
    // Searched as a part, since the requirement may hold other terms as well.
    EXPECT_NE(strstr(req.resReq, "span[ptile=4]"), nullptr) << req.resReq;
    EXPECT_STREQ(req.command, "/bin/sleep 60");
}

// Precedence differs by item: the job name from the command line beats the document's, whereas the
// document's executable and argument replace the command word "mycmd".
TEST_F(Jsdl, CommandLineOptionsWinAndTheExecutableReplacesCommandWords) {
    ASSERT_EQ(fill(doc(kSim), {"-J", "other", "-jsdl_strict", "@", "mycmd"}), 1) << err;
    EXPECT_STREQ(req.jobName, "other");
    EXPECT_STREQ(req.command, "/bin/sleep 60");
}

// Without strict mode the extension elements set the queue, the hold flag, the notifications and
// the requirement. An element holding "false" leaves its flag clear. In strict mode the same
// document is refused at its first extension element instead of being read without it.
TEST_F(Jsdl, ExtensionElementsOnlyWithoutStrictMode) {
    std::string d = doc("<JobIdentification><JobName>j</JobName></JobIdentification>",
                        "<t:SchedulerParams>\n  <t:Queue>night</t:Queue>\n  <t:Hold>true</t:Hold>\n"
                        "  <t:ResourceRequirements>rusage[mem=10]</t:ResourceRequirements>\n"
                        "</t:SchedulerParams>\n"
                        "<t:NotificationParams><t:NotifyAtFinish>true</t:NotifyAtFinish>"
                        "<t:NotifyAtStart>false</t:NotifyAtStart></t:NotificationParams>\n");
    ASSERT_EQ(fill(d, {"-jsdl", "@", "cmd"}), 1) << err;
    EXPECT_STREQ(req.queue, "night");
    EXPECT_TRUE(req.options2 & SUB2_HOLD);
    EXPECT_TRUE(req.options & SUB_NOTIFY_END);
    EXPECT_FALSE(req.options & SUB_NOTIFY_BEGIN);
    ASSERT_NE(req.resReq, nullptr);
    EXPECT_NE(strstr(req.resReq, "rusage[mem=10]"), nullptr) << req.resReq;
    // The record has to be emptied before it is filled again, or results of the first run would
    // remain in it.
    releaseParsed(req);
    req = submit{};
    EXPECT_EQ(fill(d, {"-jsdl_strict", "@", "cmd"}), -1);
    EXPECT_EQ(err, path + ":6:Parsing error:Unknown element:'SchedulerParams'");
}

// The document gives bytes and hertz-like plain numbers, which are divided by 1048576 for the unit
// MB: 2147483648 becomes 2048.0 and 3145728 becomes 3.0. A lower bound turns into ">" and an upper
// bound into "<".
TEST_F(Jsdl, RequirementTermsAndMemoryUnits) {
    // The unit is a global that the translation reads, so it has to be set before the document is
    // processed.
    unifiedUnit = UNIT_MB;
    std::string d =
        doc("<Resources>\n"
            "<IndividualPhysicalMemory><LowerBoundedRange>2147483648</LowerBoundedRange>"
            "</IndividualPhysicalMemory>\n"
            "<IndividualCPUSpeed><Exact>1048576</Exact><UpperBoundedRange>3145728</UpperBoundedRange>"
            "</IndividualCPUSpeed>\n"
            "<OperatingSystem><OperatingSystemType><OperatingSystemName>LINUX</OperatingSystemName>"
            "</OperatingSystemType></OperatingSystem>\n"
            "<CPUArchitecture><CPUArchitectureName>x86_64</CPUArchitectureName></CPUArchitecture>\n"
            "<CandidateHosts><HostName>h1</HostName><HostName>h2</HostName></CandidateHosts>\n"
            "</Resources>");
    ASSERT_EQ(fill(d, {"-jsdl", "@", "cmd"}), 1) << err;
    ASSERT_NE(req.resReq, nullptr);
    std::string rr = req.resReq;
    for (const char *term : {"mem>2048.0", "cpuspeed<3.0", "osname==LINUX", "cpuarch==x86_64"})
        EXPECT_NE(rr.find(term), std::string::npos) << term << " in " << rr;
    // The speed has both an exact value and an upper bound; the bound is used and the exact value
    // leaves no term.
    EXPECT_EQ(rr.find("cpuspeed=="), std::string::npos) << rr;
    // Candidate hosts go into the list of asked hosts in document order, not into the requirement
    // string.
    ASSERT_EQ(req.numAskedHosts, 2);
    EXPECT_STREQ(req.askedHosts[1], "h2");
}

// An argument that comes before the executable is dropped, so the command is "/bin/true x". An
// Environment element without a name does not make the document fail.
TEST_F(Jsdl, ApplicationPosixPartsAndStaging) {
    // The translation sets these two variables in the test process itself, hence the guards.
    tqtest::EnvGuard cwd("TVQ_JOB_LONG_CWD", nullptr);
    tqtest::EnvGuard var("JSDL_TEST_VAR", nullptr);
    std::string d = doc("<Application><ApplicationName>fluent</ApplicationName>"
                        "<ApplicationVersion>6</ApplicationVersion>\n"
                        "<p:POSIXApplication><p:Argument>dropped</p:Argument>"
                        "<p:Executable>/bin/true</p:Executable><p:Argument>x</p:Argument>\n"
                        "<p:Output>out.txt</p:Output><p:WorkingDirectory>/scratch</p:WorkingDirectory>\n"
                        "<p:Environment name=\"JSDL_TEST_VAR\">v1</p:Environment>"
                        "<p:Environment>nameless</p:Environment>\n"
                        "</p:POSIXApplication></Application>\n"
                        "<DataStaging><FileName>in.dat</FileName><Source><URI>/home/u/in.dat</URI></Source>"
                        "</DataStaging>");
    ASSERT_EQ(fill(d, {"-jsdl", "@"}), 1) << err;
    EXPECT_STREQ(req.command, "/bin/true x");
    EXPECT_STREQ(req.outFile, "out.txt");
    ASSERT_EQ(req.nxf, 1);
    // The source URI becomes the file on the submission side, and FileName the one on the
    // execution side.
    EXPECT_STREQ(req.xf[0].subFn, "/home/u/in.dat");
    EXPECT_STREQ(req.xf[0].execFn, "in.dat");
    // The working directory is handed on through the environment, not through a field checked
    // here.
    EXPECT_STREQ(getenv("TVQ_JOB_LONG_CWD"), "/scratch");
    EXPECT_STREQ(getenv("JSDL_TEST_VAR"), "v1");
}

TEST_F(Jsdl, RefusalsNameTheElementAndItsLine) {
    struct Case {
        std::string body;
        std::string message; /* after "path:" */
    } cases[] = {
        {"<JobIdentification>\n<JobAnnotation>a</JobAnnotation></JobIdentification>",
         "5:Parsing error:Element:'JobAnnotation' has no mapping in TAV"},
        {"<JobIdentification><JobName></JobName></JobIdentification>",
         "4:Parsing error:NULL value is not allowed"},
        {"<Application><p:POSIXApplication>\n<p:Input filesystemName=\"fs\">in</p:Input>"
         "</p:POSIXApplication></Application>",
         "5:Parsing error:'filesystemName' is not supported on element 'Input'"},
        /* an empty child is refused before its name is looked at */
        {"<Application><p:POSIXApplication><p:Nosuch/></p:POSIXApplication></Application>",
         "4:Parsing error:NULL value is not allowed"},
        {"<Application><p:POSIXApplication><p:Nosuch>1</p:Nosuch></p:POSIXApplication></Application>",
         "4:Parsing error:Unknown element:'Nosuch'"},
        {"<Application><p:POSIXApplication><p:UserName>u</p:UserName></p:POSIXApplication></Application>",
         "4:Parsing error:Element:'UserName' has no mapping in TAV"},
        {"<Application><ApplicationVersion>6</ApplicationVersion></Application>",
         "4:Parsing error:Element 'ApplicationVersion' depends on element 'ApplicationName'. You must define "
         "both elements in the JSDL file"},
        {"<Resources>\n<IndividualCPUCount><Exact>4</Exact></IndividualCPUCount>\n"
         "<TotalCPUCount><Exact>9</Exact></TotalCPUCount>\n"
         "<TotalResourceCount><Exact>2</Exact></TotalResourceCount></Resources>",
         "6:Parsing error:Incorrect values specified for related elements 'IndividualCPUCount', "
         "'TotalCPUCount' "
         "and 'TotalResourceCount'"},
        {"<Resources><TotalCPUCount><LowerBoundedRange>2</LowerBoundedRange></TotalCPUCount></Resources>",
         "4:Parsing error:'TotalCPUCount' is not supported on element 'LowerBoundedRange'"},
        {"<Resources><TotalCPUCount><Exact>8</Exact></TotalCPUCount>"
         "<TotalResourceCount><Exact>0</Exact></TotalResourceCount></Resources>",
         "4:Parsing error:The job cannot run as specified. '0' is an incorrect value under the current "
         "context"},
        {"<Resources><IndividualPhysicalMemory><Exact>lots</Exact></IndividualPhysicalMemory></Resources>",
         "4:Parsing error:The job cannot run as specified. 'lots' is an incorrect value under the current "
         "context"},
        {"<Resources><TotalDiskSpace><Exact>1</Exact></TotalDiskSpace></Resources>",
         "4:Parsing error:Element:'TotalDiskSpace' has no mapping in TAV"},
        {"<DataStaging><FileName>f</FileName>\n<CreationFlag>truncate</CreationFlag></DataStaging>",
         "5:Parsing error:The job cannot run as specified. 'truncate' is an incorrect value under the "
         "current "
         "context"},
        {"<DataStaging><FileName>f</FileName><CreationFlag>Append</CreationFlag>"
         "<Source><URI>u</URI></Source></DataStaging>",
         "4:Parsing error:The job cannot run as specified. 'Append' is an incorrect value under the current "
         "context"},
        {"<DataStaging><Target><URI>u</URI></Target></DataStaging>",
         "4:Parsing error:Element 'Target' depends on element 'FileName'. You must define both elements in "
         "the "
         "JSDL file"},
        {"<DataStaging><FileName>f</FileName><Source><URI></URI></Source></DataStaging>",
         "4:Parsing error:NULL value is not allowed"},
        {"<Bogus>1</Bogus>", "4:Parsing error:Unknown element:'Bogus'"},
    };
    for (const Case &c : cases) {
        // A refusal can come after earlier elements were already stored, so each case releases the
        // record and starts from an empty one.
        releaseParsed(req);
        req = submit{};
        EXPECT_EQ(fill(doc(c.body), {"-jsdl", "@", "cmd"}), -1) << c.body;
        // Path, line and message are compared as a whole, so a second message or a trailing
        // newline would fail the case.
        EXPECT_EQ(err, path + ":" + c.message) << c.body;
    }
}

// Malformed text, a missing namespace, the wrong root element and documents with entity
// definitions all get the same message. It names the file but no line, unlike the refusals of
// single elements.
TEST_F(Jsdl, DocumentsThatAreNotJsdlAreRefusedWithoutExpansion) {
    const char setting[] =
        ":Setting error:Not a valid JSDL document. Check the JSDL file for compliance with "
        "the current JSDL specification and extensions";
    // The external entity points at this file. Since err is compared exactly, its content showing
    // up in the message would fail the test.
    const std::string secret = dir.write("secret", "TOPSECRET");
    const std::string docs[] = {
        "not xml at all",
        "<?xml version=\"1.0\"?><JobDefinition><JobDescription/></JobDefinition>",
        "<?xml version=\"1.0\"?><JobDescription xmlns=\"" JSDL_NS "\"/>",
        /* entity definitions never reach the translation */
        "<?xml version=\"1.0\"?>\n<!DOCTYPE j [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;\">]>\n"
        "<JobDefinition xmlns=\"" JSDL_NS "\"><JobDescription><JobIdentification><JobName>&b;</JobName>"
        "</JobIdentification></JobDescription></JobDefinition>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE j [<!ENTITY s SYSTEM \"file://" + secret +
            "\">]>\n"
            "<JobDefinition xmlns=\"" JSDL_NS "\"><JobDescription><JobIdentification><JobName>&s;</JobName>"
            "</JobIdentification></JobDescription></JobDefinition>",
    };
    for (const std::string &d : docs) {
        releaseParsed(req);
        req = submit{};
        EXPECT_EQ(fill(d, {"-jsdl", "@", "cmd"}), -1) << d;
        EXPECT_EQ(err, path + setting) << d;
        // An entity that had been expanded and translated would have left its text in the job
        // name.
        EXPECT_EQ(req.jobName, nullptr);
    }
    releaseParsed(req);
    req = submit{};
    // A missing file gets the same message as an invalid one. Its path is passed directly, because
    // "@" would name the document that fill() has just written.
    EXPECT_EQ(fill(doc(""), {"-jsdl", dir.file("missing.xml"), "cmd"}), -1);
    EXPECT_EQ(err, dir.file("missing.xml") + setting);
}

/* Every interactive mode is taken, and the options around it stay in
 * force whatever their order in the document. */
TEST_F(Jsdl, InteractiveTakesAnyModeAndKeepsTheOtherOptions) {
    // Interactive stands between the elements of kSim and PreExec with the scheduler settings, so
    // losing options on either side of it would show. The processor count and command come from
    // before it; the pre-execution command, queue and rusage term come from after it.
    for (const char *mode : {"pipe", "pty"}) {
        SCOPED_TRACE(mode);
        std::string d =
            doc(kSim, std::string("<t:RuntimeParams>\n  <t:Interactive>") + mode +
                          "</t:Interactive>\n  <t:PreExec>pre.sh</t:PreExec>\n</t:RuntimeParams>\n"
                          "<t:SchedulerParams><t:Queue>night</t:Queue>"
                          "<t:ResourceRequirements>rusage[mem=10]</t:ResourceRequirements>"
                          "</t:SchedulerParams>\n");
        // Empties what the previous mode left, so that each check below depends on the current run
        // alone.
        releaseParsed(req);
        req = submit{};
        ASSERT_EQ(fill(d, {"-jsdl", "@"}), 1) << err;
        EXPECT_TRUE(req.options & SUB_INTERACTIVE);
        EXPECT_STREQ(req.preExecCmd, "pre.sh");
        EXPECT_STREQ(req.queue, "night");
        EXPECT_EQ(req.numProcessors, 8);
        ASSERT_NE(req.resReq, nullptr);
        EXPECT_NE(strstr(req.resReq, "rusage[mem=10]"), nullptr) << req.resReq;
        EXPECT_STREQ(req.command, "/bin/sleep 60");
    }
}
