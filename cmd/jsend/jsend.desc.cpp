/* JSON and YAML job descriptions turned into an argument vector. */
#include "cmd/jsend/jsend.desc.h"

#include <cjson/cJSON.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml.h>

#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.optword.h"
#include "batch/tvq.jsend/tvq.subopt.h"

namespace {

/* One option a description may name: its option word ("command" for the
 * job's command), the category objects it may stand in (none: it stands
 * outside any) and the keys that name it. */
/* Texts are held in the rows themselves: a table of pointers would be
 * written by the loader at every start; this one stays read-only.  A text
 * too long for its field does not compile. */
struct DescRow {
    // The longest word, "-core_isolation", has 15 characters and fills the field with its NUL.
    char word[16];
    // Slots a row does not give are filled with zeros, so an empty text marks an unused one. The
    // first slot has to be filled first: readers take an empty first slot as "no category".
    char cats[2][12];
    char aliases[2][24];
};

/* The rcacct rows write the option words the option parser knows, under the
 * keys users write in descriptions. */
const DescRow optionNames[] = {
    {"-a", {"schedule"}, {"a", "appSpecific"}},
    {"-b", {"schedule"}, {"b", "specifiedStartTime"}},
    {"-clusters", {"resource", "schedule"}, {"clusters"}},
    {"-ext", {"schedule"}, {"ext", "extSched"}},
    {"-G", {"schedule"}, {"G", "userGroup"}},
    {"-H", {"schedule"}, {"H", "hold"}},
    {"-jobaff", {"schedule"}, {"jobaff", "jobAffinity"}},
    {"-Lp", {"schedule"}, {"Lp", "licenseProjectName"}},
    {"-mig", {"schedule"}, {"mig", "migThreshold"}},
    {"-t", {"schedule"}, {"t", "specifiedTerminateTime"}},
    {"-ti", {"schedule"}, {"ti", "terminateIndepend"}},
    {"-U", {"resource", "schedule"}, {"U", "rsvId"}},
    {"-w", {"schedule"}, {"w", "dependency"}},
    {"-x", {"schedule"}, {"x", "exclusive"}},
    {"-alloc_flags", {"resource"}, {"alloc_flags", "allocFlags"}},
    {"-cn_cu", {"resource"}, {"cn_cu", "computeNodeComputeUnit"}},
    {"-cn_mem", {"resource"}, {"cn_mem", "computeNodeMem"}},
    {"-core_isolation", {"resource"}, {"core_isolation", "coreIsolation"}},
    {"-data", {"properties", "resource"}, {"data"}},
    {"-datachk", {"properties", "resource"}, {"datachk", "dataCheck"}},
    {"-datagrp", {"properties", "resource"}, {"datagrp", "dataGroup"}},
    {"-freq", {"resource"}, {"freq", "frequency"}},
    {"-gpu", {"resource"}, {"gpu"}},
    {"-hostfile", {"resource"}, {"hostfile", "hostFile"}},
    {"-ln_mem", {"resource"}, {"ln_mem", "launchNodeMem"}},
    {"-ln_slots", {"resource"}, {"ln_slots", "launchNodeSlots"}},
    {"-m", {"resource"}, {"m", "machines"}},
    {"-n", {"resource"}, {"n", "numTasks"}},
    {"-network", {"resource"}, {"network", "networkReq"}},
    {"-nnodes", {"resource"}, {"nnodes", "numNodes"}},
    {"-R", {"resource"}, {"R", "resReq"}},
    {"-app", {"properties"}, {"app", "appName"}},
    {"-ar", {"properties"}, {"ar", "autoResize"}},
    {"-vak", {"properties"}, {"vak"}},
    {"-E", {"properties"}, {"E", "preExecCmd"}},
    {"-Ep", {"properties"}, {"Ep", "postExecCmd"}},
    {"-env", {"properties"}, {"env", "envVariable"}},
    {"-g", {"properties"}, {"g", "jobGroupName"}},
    {"-I", {"properties"}, {"I", "interactive"}},
    {"-Ip", {"properties"}, {"Ip", "interactivePty"}},
    {"-IS", {"properties"}, {"IS", "interactiveSsh"}},
    {"-ISp", {"properties"}, {"ISp", "interactiveSshPty"}},
    {"-ISs", {"properties"}, {"ISs", "interactiveSshPtyShell"}},
    {"-Is", {"properties"}, {"Is", "interactivePtyShell"}},
    {"-IX", {"properties"}, {"IX", "interactiveXWin"}},
    {"-J", {"properties"}, {"J", "jobName"}},
    {"-Jd", {"properties"}, {"Jd", "jobDescription"}},
    {"-kuz", {"properties"}, {"kuz", "jobStepManager"}},
    {"-K", {"notify", "properties"}, {"K", "jobWaitDone"}},
    {"-k", {"properties"}, {"k", "checkPoint"}},
    {"-L", {"properties"}, {"L", "loginShell"}},
    {"-P", {"properties"}, {"P", "projectName"}},
    {"-Q", {"properties"}, {"Q", "exitCode"}},
    {"-q", {"properties"}, {"q", "queueName"}},
    {"-r", {"properties"}, {"r", "rerun"}},
    {"-rn", {"properties"}, {"rn", "rerunNever"}},
    {"-rcacct", {"properties"}, {"rc_acct", "rcAccount"}},
    {"-rcacctn", {"properties"}, {"rc_acctn", "rcACcountNone"}},
    {"-rnc", {"properties"}, {"rnc", "resizeNotifCmd"}},
    {"-s", {"properties"}, {"s", "signal"}},
    {"-sla", {"properties"}, {"sla", "serviceClassName"}},
    {"-smt", {"properties"}, {"smt"}},
    {"-sp", {"properties"}, {"sp", "jobPriority"}},
    {"-stage", {"properties"}, {"stage"}},
    {"-step_cgroup", {"properties"}, {"step_cgroup", "stepCgroup"}},
    {"-wa", {"properties"}, {"wa", "warningAction"}},
    {"-wt", {"properties"}, {"wt", "warningTime"}},
    {"-XF", {"properties"}, {"XF", "x11Forward"}},
    {"-Zs", {"properties", "script"}, {"Zs", "jobSpool"}},
    {"-B", {"notify"}, {"B", "notifyJobDispatch"}},
    {"-N", {"notify"}, {"N", "notifyJobDone"}},
    {"-Ne", {"notify"}, {"Ne", "notifyJobExit"}},
    {"-notify", {"notify"}, {"notify", "notifyJobAny"}},
    {"-u", {"notify"}, {"u", "mailUser"}},
    {"-C", {"limit"}, {"C", "coreLimit"}},
    {"-c", {"limit"}, {"c", "cpuTimeLimit"}},
    {"-D", {"limit"}, {"D", "dataLimit"}},
    {"-eptl", {"limit"}, {"eptl", "epLimitRemain"}},
    {"-F", {"limit"}, {"F", "fileLimit"}},
    {"-hl", {"limit"}, {"hl", "hostLimit"}},
    {"-M", {"limit"}, {"M", "memLimit"}},
    {"-p", {"limit"}, {"p", "processLimit"}},
    {"-ptl", {"limit"}, {"ptl", "pendTimeLimit"}},
    {"-S", {"limit"}, {"S", "stackLimit"}},
    {"-T", {"limit"}, {"T", "threadLimit"}},
    {"-ul", {"limit"}, {"ul", "userLimit"}},
    {"-v", {"limit"}, {"v", "swapLimit"}},
    {"-W", {"limit"}, {"W", "runtimeLimit"}},
    {"-We", {"limit"}, {"We", "estimatedRunTime"}},
    {"-cwd", {"io"}, {"cwd"}},
    {"-e", {"io"}, {"e", "errorAppendFile"}},
    {"-eo", {"io"}, {"eo", "errorOverwriteFile"}},
    {"-f", {"io"}, {"f", "file"}},
    {"-i", {"io"}, {"i", "inputFile"}},
    {"-is", {"io"}, {"is", "inputHandleFile"}},
    {"-o", {"io"}, {"o", "outputAppendFile"}},
    {"-oo", {"io"}, {"oo", "outputOverwriteFile"}},
    {"-outdir", {"io"}, {"outdir", "outputDir"}},
    {"-tty", {"io"}, {"tty"}},
    {"-pack", {"pack"}, {"pack"}},
    {"-h", {}, {"h", "help"}},
    {"-V", {}, {"V", "version"}},
    {"command", {}, {"command", "cmd"}},
};

// Finds the row whose alias equals the key exactly. Case counts, since "Is", "IS" and "I" are
// different options. Keys carry no dash. The first match wins, so an alias must not appear in two
// rows. Unused aliases are skipped, so an empty key finds nothing.
const DescRow *rowOf(const char *key) {
    for (const DescRow &r : optionNames)
        for (const char *a : r.aliases)
            if (*a && strcmp(a, key) == 0) return &r;
    return nullptr;
}

// The known categories are just those the rows mention; there is no separate list to keep in step.
// "script", for one, is known only through the -Zs row.
bool isCategory(const char *name) {
    for (const DescRow &r : optionNames)
        for (const char *c : r.cats)
            if (*c && strcmp(c, name) == 0) return true;
    return false;
}

// Joins the row's categories for messages: "clusters" gives "resource/schedule", and a row without
// categories gives an empty text.
std::string categoryText(const DescRow &r) {
    std::string t;
    for (const char *c : r.cats) {
        if (!*c) break;
        if (!t.empty()) t += "/";
        t += c;
    }
    return t;
}

/* Text of the wrong-format refusal, per kind. */
struct KindNames {
    const char *what;
    const char *option;
};
// The order matters: assemble picks entry 0 for JSON and entry 1 for YAML.
const KindNames kKinds[] = {{"JSON", "-json"}, {"YAML", "-yaml"}};

/* One assembly: the vector being built, the option names the command line
 * already gives and the description's command text. */
struct Assembly {
    // Path and kind serve the messages only, but wrongFormat dereferences kind, so it has to be
    // set before either reader runs.
    const char *path = nullptr;
    const KindNames *kind = nullptr;
    std::vector<std::string> words;
    // Names are kept without the dash. A name in here makes putOption drop the description's
    // option, so the command line wins.
    std::set<std::string> typed;   /* option names of the command line */
    // Holds the typed names plus those the description added; script directives give way to both.
    std::set<std::string> present; /* option names in the vector so far */
    // Kept apart from the words because the command must follow all options, and script directives
    // may still be added after the description is read.
    std::string command;

    int wrongFormat() const {
        fprintf(stderr, "The '%s' %s file as specified by the '%s' option is in the wrong format.\n", path,
                kind->what, kind->option);
        return 103;
    }
    int tooMany() const {
        fputs("Too many options.\n", stderr);
        return 107;
    }
    // Every word enters the vector through here, so the limit covers the program name and the
    // command as well. A result other than 0 has already been reported and has to be passed up
    // unchanged.
    int add(const std::string &w) {
        if (words.size() >= JS_DESC_MAX_WORDS) return tooMany();
        words.push_back(w);
        return 0;
    }
};

/* The template name an option word stands for, as the parser reads it. */
std::string optionName(const char *word) {
    // A word the template does not know is named by its text after the first character, so "-foo"
    // becomes "foo". The word must therefore not be empty.
    std::string name;
    if (optWordRead(SUBMIT_TEMPLATE, word, &name) == OPTWORD_UNKNOWN) name = word + 1;
    return name;
}

// Adds the option for a key, with its value as a separate word. A null or empty value adds the
// option word alone. A key that occurs again in the description is added again, since only the
// typed names are checked.
int putOption(Assembly &a, const char *key, const char *value) {
    if (!key) return 0;
    const DescRow *r = rowOf(key);
    if (!r) {
        fprintf(stderr, "The option name '%s' is not recognized.\n", key);
        return 106;
    }
    // Tested ahead of the cases below, so a full vector is refused even for a command or for an
    // option that would have been dropped.
    if (a.words.size() >= JS_DESC_MAX_WORDS) return a.tooMany();
    if (strcmp(r->word, "command") == 0) {
        // A later non-empty command replaces an earlier one; an empty one leaves it alone.
        if (value && *value) a.command = value;
        return 0;
    }
    // The name comes from the row, not from the key: both "n" and "numTasks" are looked up as "n".
    std::string name = r->word + 1;
    if (a.typed.count(name)) return 0;
    if (int rc = a.add(r->word)) return rc;
    a.present.insert(name);
    if (value && *value) return a.add(value);
    return 0;
}

// Checks that the category exists, that the key exists, and that the two belong together, in that
// order. A null category means the key stands outside any category object; a null key limits the
// check to the category.
int verifyCategory(const char *category, const char *key) {
    if (category && !isCategory(category)) {
        fprintf(stderr, "The category name '%s' is not recognized.\n", category);
        return 113;
    }
    if (!key) return 0;
    const DescRow *r = rowOf(key);
    if (!r) {
        fprintf(stderr, "The option name '%s' is not recognized.\n", key);
        return 106;
    }
    // Help, version and the command belong to no category and are refused inside one.
    if (!r->cats[0][0]) {
        if (!category) return 0;
        bool isCommand = strcmp(key, "command") == 0 || strcmp(key, "cmd") == 0;
        fprintf(stderr, "There is no need to specify a category for the '%s'%s\n", key,
                isCommand ? "." : " option.");
        return 114;
    }
    std::string text = categoryText(*r);
    // An option that has categories cannot stand at the top level: "J" there is refused with 115
    // and a hint at "properties", while "J" inside "limit" gets 111 below.
    if (!category) {
        fprintf(stderr, "Specify a category with '%s' for the '%s' option.\n", text.c_str(), key);
        return 115;
    }
    for (const char *c : r->cats)
        if (*c && strcmp(c, category) == 0) return 0;
    fprintf(stderr, "The category of the '%s' option is '%s'. The category cannot be '%s'.\n", key,
            text.c_str(), category);
    return 111;
}

// Declared ahead because jsonValue and jsonItem call each other.
int jsonItem(Assembly &a, const cJSON *node, const char *category, int depth);

/* One value of a key: an array's elements are values of the array's key;
 * an object opens a category. */
int jsonValue(Assembly &a, const cJSON *v, const char *key, const char *category, int depth) {
    if (cJSON_IsArray(v)) {
        // With {"io": {"f": ["x", "y"]}} the words become -f x -f y. Nested arrays flatten in the
        // same way, as key, category and depth are passed on unchanged, and an empty array adds
        // nothing.
        for (const cJSON *e = v->child; e; e = e->next)
            if (int rc = jsonValue(a, e, key, category, depth)) return rc;
        return 0;
    }
    // The object's key becomes the category of its members, in place of the category around it.
    if (cJSON_IsObject(v)) return jsonItem(a, v->child, key, depth + 1);
    // Comes before the tests of the value's type, so an unknown or misplaced key is reported as
    // such whatever its value is.
    if (int rc = verifyCategory(category, key)) return rc;
    if (cJSON_IsNull(v)) return putOption(a, key, nullptr);
    if (cJSON_IsString(v)) return putOption(a, key, v->valuestring);
    if (cJSON_IsBool(v) || cJSON_IsNumber(v)) {
        /* cJSON keeps a number's integer part, saturated, in valueint. */
        int n = cJSON_IsBool(v) ? cJSON_IsTrue(v) : v->valueint;
        // The fraction is dropped: 4.7 is passed on as "4".
        return putOption(a, key, std::to_string(n).c_str());
    }
    return a.wrongFormat();
}

int jsonItem(Assembly &a, const cJSON *node, const char *category, int depth) {
    for (const cJSON *m = node; m; m = m->next) {
        // Depth 1 is the top level and depth 2 the inside of a category; members any deeper are
        // refused. The test stands in the loop, so it takes a member to trigger it.
        if (depth > 2) {
            fputs("The category structure is not valid.\n", stderr);
            return 112;
        }
        if (!m->string) return a.wrongFormat();
        if (int rc = jsonValue(a, m, m->string, category, depth)) return rc;
    }
    // Catches an unknown category that has no members: {"foo": {}} ends here with 113. At the top
    // level the category is null and the check passes.
    return verifyCategory(category, nullptr);
}

int readJson(Assembly &a, const char *text, size_t len) {
    /* Parsed with its terminator, so that anything after the document but
     * white space (a NUL byte included) makes it malformed. */
    std::string copy(text, len);
    cJSON *root = cJSON_ParseWithLengthOpts(copy.c_str(), len + 1, nullptr, 1);
    // The top level has to be an object; an array or a single value is refused even when it is
    // valid JSON.
    if (!root || !cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return a.wrongFormat();
    }
    /* The tree is released however the walk ends, storage running out
     * on the way included. */
    std::unique_ptr<cJSON, void (*)(cJSON *)> tree(root, cJSON_Delete);
    return jsonItem(a, root->child, nullptr, 1);
}

// Ties the parser's release to the scope, as readYaml returns from many places.
struct YamlParser {
    yaml_parser_t p;
    YamlParser() { yaml_parser_initialize(&p); }
    ~YamlParser() { yaml_parser_delete(&p); }
};

// Made anew for each pass of the scan loop, so the token is released on break and on return alike.
struct YamlToken {
    yaml_token_t t;
    ~YamlToken() { yaml_token_delete(&t); }
};

// Works on the scanner's tokens, not on a document tree. For "properties:" with "J: x" indented
// below it, the outer mapping opens without a category, the scalar "properties" becomes the key,
// the inner mapping turns that key into the category, "J" replaces the key, and "x" is checked and
// added as -J x.
int readYaml(Assembly &a, const char *text, size_t len) {
    if (len < 2) return a.wrongFormat();
    YamlParser parser;
    yaml_parser_set_input_string(&parser.p, reinterpret_cast<const unsigned char *>(text), len);
    // The key stays in force after a value, so that each item of a list is added under the same
    // key.
    std::string key;
    bool haveKey = false, haveCategory = false;
    std::string category;
    // Counts open mappings only; lists do not change it.
    int level = 0;
    // These record which mark came before the next scalar: a key, a value or a list entry.
    bool keyNext = false, valueNext = false, itemNext = false;
    /* Open blocks: a mapping remembers the category around it, so the end
     * of a list inside a category object leaves the category in force. */
    struct Open {
        // Lists are recorded too, so that each block end is matched with the block it closes.
        bool mapping;
        bool hadCategory;
        std::string category;
    };
    std::vector<Open> open;
    for (;;) {
        YamlToken tok;
        if (!yaml_parser_scan(&parser.p, &tok.t)) return a.wrongFormat();
        yaml_token_t &t = tok.t;
        switch (t.type) {
        case YAML_STREAM_START_TOKEN: level = 0; break;
        case YAML_STREAM_END_TOKEN:
        case YAML_NO_TOKEN: return 0;
        case YAML_DOCUMENT_START_TOKEN:
        case YAML_DOCUMENT_END_TOKEN:
        case YAML_ALIAS_TOKEN:
        case YAML_ANCHOR_TOKEN: break;
        case YAML_BLOCK_SEQUENCE_START_TOKEN:
            keyNext = valueNext = itemNext = false;
            open.push_back({false, false, {}});
            break;
        case YAML_BLOCK_MAPPING_START_TOKEN:
            keyNext = valueNext = itemNext = false;
            // The surrounding category is saved before the next lines overwrite it.
            open.push_back({true, haveCategory, category});
            // The outermost mapping never has a category; a nested one takes the last key read.
            haveCategory = level > 0 && haveKey;
            category = haveCategory ? key : std::string();
            level++;
            break;
        case YAML_BLOCK_END_TOKEN: {
            if (open.empty()) return a.wrongFormat();
            Open o = open.back();
            open.pop_back();
            if (!o.mapping) break;
            // The level still includes the mapping being closed, so a third nested mapping is
            // refused here, unless a check of its scalars has already failed.
            if (level > 2) {
                fputs("The category structure is not valid.\n", stderr);
                return 112;
            }
            level--;
            haveCategory = o.hadCategory;
            category = o.category;
            break;
        }
        // A list written at its key's own indentation yields entry tokens without a sequence
        // start, so the entry mark alone has to be enough to accept an item.
        case YAML_BLOCK_ENTRY_TOKEN: itemNext = true; break;
        case YAML_KEY_TOKEN: keyNext = true; break;
        case YAML_VALUE_TOKEN: valueNext = true; break;
        case YAML_SCALAR_TOKEN: {
            std::string s(reinterpret_cast<const char *>(t.data.scalar.value), t.data.scalar.length);
            // The marks are copied and cleared together, so that one mark admits one scalar.
            bool kf = keyNext, vf = valueNext, lf = itemNext;
            keyNext = valueNext = itemNext = false;
            if (kf) {
                key = s;
                haveKey = true;
                break;
            }
            // A scalar that no mark announced, such as a document made of one bare word, is not a
            // description.
            if (!vf && !lf) return a.wrongFormat();
            const char *cat = haveCategory ? category.c_str() : nullptr;
            const char *k = haveKey ? key.c_str() : nullptr;
            if (int rc = verifyCategory(cat, k)) return rc;
            // Only the unquoted forms mean "no value": J: ~ adds -J alone, while J: "null" adds -J
            // null.
            bool none = t.data.scalar.style == YAML_PLAIN_SCALAR_STYLE && (s == "~" || s == "null");
            if (int rc = putOption(a, k, none ? nullptr : s.c_str())) return rc;
            break;
        }
        // Flow style ends here as well: a list written as [a, b] is refused, while the same list
        // with dashes is accepted.
        default: return a.wrongFormat();
        }
    }
}

/* Directive words of a job script on redirected standard input, after
 * the options already in the vector. */
int addScriptDirectives(Assembly &a) {
    struct stat st;
    // Only a regular file that is still at its start is read; a terminal, a pipe or a file already
    // read from adds no directives and is no error.
    if (fstat(0, &st) != 0 || !S_ISREG(st.st_mode) || lseek(0, 0, SEEK_CUR) != 0) return 0;
    freeScriptArgv();
    if (parseScript(stdin, &scriptArgc, &scriptArgv, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP) != 0) {
        freeScriptArgv();
        if (scriptFailSaid) fputs(".\n", stderr);
        if (scriptNulLine > 0)
            fprintf(stderr, "Line %d of the job script holds a NUL byte.\n", scriptNulLine);
        fputs("Job script parse failed.\n", stderr);
        return 110;
    }
    // The words are copied because freeScriptArgv releases the script's vector before they are
    // used.
    std::vector<std::string> d;
    for (int i = 1; i < scriptArgc; i++)
        d.push_back(scriptArgv[i] ? scriptArgv[i] : "");
    freeScriptArgv();
    // Directives are not added to this set, so an option repeated within the script is kept each
    // time.
    std::set<std::string> before = a.present;
    for (size_t i = 0; i < d.size(); i++) {
        if (d[i].empty() || d[i][0] != '-') continue;
        optWordKind k = optWordRead(SUBMIT_TEMPLATE, d[i].c_str(), nullptr);
        // An option known to take a value takes the next word even if it starts with a dash; an
        // unknown option takes it only if it does not.
        bool hasValue =
            i + 1 < d.size() &&
            (k == OPTWORD_VALUE_NEXT || (k == OPTWORD_UNKNOWN && (d[i + 1].empty() || d[i + 1][0] != '-')));
        bool skip = before.count(optionName(d[i].c_str())) != 0;
        if (!skip) {
            if (int rc = a.add(d[i])) return rc;
            if (hasValue && !d[i + 1].empty())
                if (int rc = a.add(d[i + 1])) return rc;
        }
        // The value is stepped over even when its option was skipped; otherwise a value such as
        // "-5" would be read as an option.
        if (hasValue) i++;
    }
    return 0;
}

// Builds the vector in a fixed order: program name, typed options, description options, script
// directives, command. Where the template reads -J as option J with a value, "jsend -J a -json d
// prog" with a description giving J as "b" and n as 4 becomes jsend -J a -n 4 prog.
int assemble(Assembly &a, int kind, const char *text, size_t len, int argc, char **argv) {
    a.kind = &kKinds[kind == JS_DESC_YAML ? 1 : 0];
    if (int rc = a.add(argv[0] ? argv[0] : "jsend")) return rc;
    /* The command line's options; the first word that is no option and no
     * option's value starts the command. */
    int commandAt = argc;
    for (int i = 1; i < argc; i++) {
        const char *w = argv[i];
        // The option and its file word are both left out, so the rebuilt vector no longer names a
        // description.
        if (strcmp(w, "-json") == 0 || strcmp(w, "-yaml") == 0) {
            i++;
            continue;
        }
        if (strcmp(w, "--") == 0) {
            commandAt = i + 1;
            break;
        }
        optWordKind k = optWordRead(SUBMIT_TEMPLATE, w, nullptr);
        if (k == OPTWORD_NONE) {
            commandAt = i;
            break;
        }
        if (int rc = a.add(w)) return rc;
        std::string name = optionName(w);
        // Entered in both sets: the first holds back the description's option, the second the
        // script's.
        a.typed.insert(name);
        a.present.insert(name);
        bool hasValue =
            i + 1 < argc && (k == OPTWORD_VALUE_NEXT || (k == OPTWORD_UNKNOWN && argv[i + 1][0] != '-'));
        if (hasValue) {
            // An empty value is dropped but still stepped over, so it is not taken for the start
            // of the command.
            if (argv[i + 1][0])
                if (int rc = a.add(argv[i + 1])) return rc;
            i++;
        }
    }
    int rc = kind == JS_DESC_YAML ? readYaml(a, text, len) : readJson(a, text, len);
    if (rc) return rc;
    // Standard input is looked at only when the description itself gives a command, and only once
    // the description has been read without error, so that its options are known.
    if (!a.command.empty())
        if (int rc2 = addScriptDirectives(a)) return rc2;
    if (commandAt < argc) {
        // A command on the command line replaces the description's, and its words are kept whole,
        // blanks included.
        for (int i = commandAt; i < argc; i++)
            if (int rc2 = a.add(argv[i])) return rc2;
    } else {
        const char *p = a.command.c_str();
        // The description's command is split at blanks and tabs, and quotes have no meaning: sh "a
        // b" gives the three words sh, "a and b". Trailing blanks leave a length of 0 and add
        // nothing.
        while (*p) {
            p += strspn(p, " \t");
            size_t n = strcspn(p, " \t");
            if (n)
                if (int rc2 = a.add(std::string(p, n))) return rc2;
            p += n;
        }
    }
    return 0;
}

/* The rebuilt vector of the last call. */
std::vector<std::string> vecWords;
// Points into the strings of vecWords, so the two have to be rebuilt together.
std::vector<char *> vecPtrs;

} // namespace

// Replaces the caller's vector with the assembled one and returns 0, or returns an error status
// and leaves *argc and *argv as they were. The result belongs to this unit and holds until a later
// call rebuilds it; the words are copied, so the caller's own strings are not referred to.
int assembleDescriptionVector(int kind, const char *path, const char *text, size_t len, int *argc,
                              char ***argv) {
    // These arguments are refused without a message, unlike a malformed description with the same
    // status.
    if (!argc || !argv || !*argv || *argc < 1 || !text) return 103;
    try {
        Assembly a;
        a.path = path ? path : "";
        if (int rc = assemble(a, kind, text, len, *argc, *argv)) return rc;
        // Done only after the whole assembly succeeded, so a refused description leaves the
        // previous vector in place.
        vecWords = std::move(a.words);
        vecPtrs.clear();
        for (std::string &w : vecWords)
            vecPtrs.push_back(w.data());
        // The closing null follows the argv convention and is not counted in *argc.
        vecPtrs.push_back(nullptr);
    } catch (const std::bad_alloc &) {
        fputs("Not enough memory space.\n", stderr);
        return 105;
    }
    *argc = (int)vecWords.size();
    *argv = vecPtrs.data();
    return 0;
}
