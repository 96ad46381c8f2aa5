/* The CPUSET section of an external-scheduler text, and its old keys. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.string.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.require/tvq.extcheck.h"
#include "batch/tvq.require/tvq.extcheck.int.h"
#include "batch/tvq.require/tvq.extsched.h"

using namespace extchk;

// Checks the cpuset part of an external-scheduler text and turns it into a cpusetExtSchedOpt
// record. cpusetSyntaxCheck() resets the shared state, reads the bracketed section into a scratch
// record, looks for old keywords in what is left of the text, tests the combinations, and then
// copies the result to the caller's object. Failures leave a message in errText, which
// cpusetStrError() returns. The helpers share one State, so checks must not overlap. The place of
// a name in this list is its bit number in the options field, so reordering names changes stored
// values.
const char *const cpusetOptionList[] = {
    "CPUSET_CPU_EXCLUSIVE",    "CPUSET_MEMORY_LOCAL", "CPUSET_MEMORY_EXCLUSIVE", "CPUSET_MEMORY_KERNEL_AVOID",
    "CPUSET_MEMORY_MANDATORY", "CPUSET_POLICY_PAGE",  "CPUSET_POLICY_KILL",      nullptr,
};

namespace {

// The bits of list places 5 and 6, CPUSET_POLICY_PAGE and CPUSET_POLICY_KILL: 1 << 5 is 0x20 and 1
// << 6 is 0x40. They have to change whenever those names move in the list.
const unsigned POLICY_BITS = 0x20 | 0x40;

/* The keywords in the order of their seen flags. */
enum Key { K_TYPE, K_NAME, K_RADIUS, K_RESUME, K_CPULIST, K_OPTIONS, K_MAXCPU, K_NODEEX, K_MEMLIST, K_COUNT };
// Indexed by Key, so an entry has to stand at the same place as its enumerator; keyOf() returns
// the index found here.
const char *const keyNames[K_COUNT] = {"CPUSET_TYPE",      "CPUSET_NAME", "MAX_RADIUS",
                                       "RESUME_OPTION",    "CPU_LIST",    "CPUSET_OPTIONS",
                                       "MAX_CPU_PER_NODE", "NODE_EX",     "MEM_LIST"};
// Parallel to keyNames: entry k is the bit that checkNewSyntax() sets in given once keyword k has
// been accepted.
const unsigned keyBits[K_COUNT] = {CPUSET_GIVEN_TYPE,   CPUSET_GIVEN_NAME,    CPUSET_GIVEN_MAXRADIUS,
                                   CPUSET_GIVEN_RESUME, CPUSET_GIVEN_CPULIST, CPUSET_GIVEN_OPTIONS,
                                   CPUSET_GIVEN_MAXCPU, CPUSET_GIVEN_NODEEX,  CPUSET_GIVEN_MEMLIST};

/* The state of one check. */
struct State {
    // Set as soon as a keyword is met, even with an empty value. Both syntaxes use the same flags,
    // so "CPUSET[CPU_LIST=1];CPU_LIST=2" fails as a repeated keyword.
    bool seen[K_COUNT];
    bool memMandatory;
    // The scratch record, allocated and freed by cpusetSyntaxCheck(); the helpers use it without a
    // null test, so they may run only in between.
    cpusetExtSchedOpt *tmp;
};
State st;
char errText[EXTSCHED_MSG_LEN];

// The format attribute lets the compiler compare the arguments with the format at each call.
bool failf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Returns false in every case, so a checker can report and fail in one return statement. The text
// is cut to the size of errText and replaces the one before; the arguments are copied into it, so
// they may be temporaries of the caller.
bool failf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(errText, sizeof errText, fmt, ap);
    va_end(ap);
    return false;
}

// Replaces an owned string. The copy is made before the old text is freed, so a failed copy leaves
// the field as it was.
bool setText(char **field, const std::string &v, const char *fn) {
    char *copy = putstr_(v.c_str());
    if (copy == nullptr) return failf("%s: %s() failed.", fn, "putstr_()");
    free(*field);
    *field = copy;
    return true;
}

/* A list of n or n-m items, for CPU IDs or memory node IDs. */
bool checkIdList(const std::string &value, const char *fn, const char *what, unsigned bit, char **store) {
    // An empty list is accepted but neither stored nor marked here. In the bracketed syntax
    // checkNewSyntax() still sets the given bit afterwards; in the old syntax the list stays
    // unmarked.
    if (value.empty()) return true;
    for (const std::string &item : split(value.substr(0, 511), ',')) {
        size_t dash = item.find('-');
        // Without a dash the whole item is the number; with one, "4-7" is tested as "4" and then
        // "7". The order of the two ends is not compared.
        std::string n = dash == std::string::npos ? item : item.substr(0, dash);
        if (!paddedDigits(n)) return failf("%s: The %s must be a positive integer or 0", fn, what);
        if (dash != std::string::npos && !paddedDigits(item.substr(dash + 1)))
            return failf("%s: The %s after '-' must be a positive integer or 0", fn, what);
    }
    // Commas and whitespace at the end are left out of the stored text, so a value ending in "5, "
    // is kept ending in "5".
    size_t end = value.size();
    while (end > 0 && (value[end - 1] == ',' || isWs(value[end - 1])))
        end--;
    if (!setText(store, value.substr(0, end), fn)) return false;
    st.tmp->given |= bit;
    return true;
}

bool checkCpuList(const std::string &value) {
    return checkIdList(value, "checkCpuList()", "CPU ID", CPUSET_GIVEN_CPULIST, &st.tmp->cpuList);
}

bool checkMemList(const std::string &value) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: input memory = %s", "checkMemList()", value.c_str());
    return checkIdList(value, "checkMemList()", "MEM NODE ID", CPUSET_GIVEN_MEMLIST, &st.tmp->memList);
}

// Turns names joined by '|' into bits: "CPUSET_MEMORY_LOCAL|CPUSET_POLICY_KILL" finds places 1 and
// 6 and gives 0x02 | 0x40 = 0x42. A repeated name sets the same bit again and is no error.
bool checkCpusetOptions(const std::string &value) {
    const char *fn = "checkCpusetOptions()";
    for (const std::string &raw : split(value.substr(0, 2047), '|')) {
        // Leading whitespace goes first so that it does not use up the 511 characters kept of an
        // item; trim() then removes what is left at the end.
        size_t b = 0;
        while (b < raw.size() && isWs(raw[b]))
            b++;
        std::string item = raw.substr(b).substr(0, 511);
        item = trim(item);
        if (item.empty()) return failf("%s: empty option in front of '|'.", fn);
        int bit = -1;
        for (int i = 0; cpusetOptionList[i] != nullptr; i++)
            if (iequals(item, cpusetOptionList[i])) bit = i;
        if (bit < 0) return failf("%s: %s is not a valid CPUSET option", fn, item.c_str());
        st.tmp->options |= 1u << bit;
    }
    // Remembered apart from the option bits because checkRules() ties this option to NODE_EX,
    // MAX_CPU_PER_NODE and the two policy options.
    if (value.find("CPUSET_MEMORY_MANDATORY") != std::string::npos) st.memMandatory = true;
    st.tmp->given |= CPUSET_GIVEN_OPTIONS;
    return true;
}

// Gives the Key index of a keyword, which also serves as index into seen and keyBits, or -1 if the
// name is unknown.
int keyOf(const std::string &keyword) {
    for (int k = 0; k < K_COUNT; k++)
        if (iequals(keyword, keyNames[k])) return k;
    return -1;
}

// Reads the text between the brackets as "keyword = value" items and fills the scratch record. It
// judges items one at a time; conflicts between keywords are left to checkRules(), since keywords
// may come in any order and the old syntax may add more.
bool checkNewSyntax(const std::string &body) {
    const char *fn = "checkNewSyntax()";
    cpusetExtSchedOpt *o = st.tmp;
    for (const std::string &item : split(body, ';')) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            // A blank item, as a doubled or closing ';' may leave behind, is passed over; other
            // text without '=' is an error.
            if (allWs(item)) continue;
            return failf("%s: syntax error, %s does not follow 'keyword = value' format.", fn, item.c_str());
        }
        std::string keyword = trim(item.substr(0, eq)).substr(0, 511);
        // The split is at the first '=', so a later one belongs to the value. The trimmed tv is
        // for tests against fixed words and for numbers; the name, the lists and the options get
        // the value as written.
        std::string value = item.substr(eq + 1), tv = trim(value);
        int k = keyOf(keyword);
        if (k < 0) return failf("%s: syntax error, unknown keyword %s.", fn, keyword.c_str());
        if (st.seen[k])
            return failf("%s: syntax error, %s has been previously defined.", fn, keyword.c_str());
        // Marked before the value is judged, so that a second use fails even if the first one had
        // no value.
        st.seen[k] = true;
        switch (k) {
        case K_TYPE:
            // An empty type is accepted and treated as not chosen, which lets checkRules() still
            // derive static from a name.
            if (tv.empty())
                o->type = CPUSET_TYPE_NONE_GIVEN;
            else if (iequals(tv, "static"))
                o->type = CPUSET_TYPE_STATIC;
            else if (iequals(tv, "dynamic"))
                o->type = CPUSET_TYPE_DYNAMIC;
            else if (iequals(tv, "none"))
                o->type = CPUSET_TYPE_NONE;
            else
                return failf("%s: unknown CPUSET_TYPE %s.", "checkCpusetType()", tv.c_str());
            break;
        case K_NAME:
            if (!setText(&o->name, value, fn)) return false;
            break;
        case K_CPULIST:
            if (!checkCpuList(value)) return false;
            break;
        case K_MEMLIST:
            if (!checkMemList(value)) return false;
            break;
        case K_OPTIONS:
            if (!checkCpusetOptions(value)) return false;
            break;
        case K_MAXCPU:
            // An empty value leaves the -1 set by createCpusetExtSchedOptObj(); a number has to be
            // at least 1, whereas MAX_RADIUS below also takes 0.
            if (!tv.empty()) {
                if (!paddedDigits(value) || atol(tv.c_str()) < 1)
                    return failf("%s: syntax error, the value of %s should be a positive integer.", fn,
                                 keyword.c_str());
                o->maxCpuPerNode = atoi(tv.c_str());
            }
            break;
        case K_RADIUS:
            if (!tv.empty()) {
                if (!paddedDigits(value))
                    return failf("%s: syntax error, the value of %s should be a positive integer or 0.", fn,
                                 keyword.c_str());
                o->maxRadius = atoi(tv.c_str());
            }
            break;
        case K_RESUME:
            // An empty value means the same as ANY_CPUS. The numbers 1 and 2 are also the places
            // in the resumes table of prtCpusetExtSchedOpt().
            if (tv.empty() || iequals(tv, "ANY_CPUS"))
                o->resumeOption = 1;
            else if (iequals(tv, "ORIG_CPUS"))
                o->resumeOption = 2;
            else
                return failf("%s: unknown RESUME_OPTION %s.", "checkResumeOption()", tv.c_str());
            break;
        case K_NODEEX:
            // Stores 0 for an empty value too, so -1 in nodeEx means that the keyword was absent.
            if (tv.empty() || iequals(tv, "n"))
                o->nodeEx = 0;
            else if (iequals(tv, "y"))
                o->nodeEx = 1;
            else
                return failf("%s: unknown NODE_EX %s.", "checkNodeexOption()", tv.c_str());
            break;
        }
        // Set for empty values as well, which keeps "given without a value" apart from "absent":
        // "MAX_RADIUS=" leaves maxRadius at -1 but marks it as given.
        o->given |= keyBits[k];
    }
    return true;
}

// Looks for the three old keywords outside the section. The text may hold other schedulers'
// options, so items without '=' and unknown keywords are passed over instead of failing.
bool checkOldSyntax(const std::string &text) {
    const char *fn = "checkOldSyntax()";
    for (const std::string &item : split(text, ';')) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        std::string keyword = trim(item.substr(0, eq));
        std::string value = item.substr(eq + 1);
        int k = keyOf(keyword);
        if (k != K_CPULIST && k != K_OPTIONS && k != K_MAXCPU) continue;
        // Catches a repeat within the old text and also a keyword that the section has already
        // set.
        if (st.seen[k])
            return failf("%s: syntax error, %s has been previously defined.", fn, keyword.c_str());
        st.seen[k] = true;
        if (k == K_CPULIST && !checkCpuList(value)) return false;
        if (k == K_OPTIONS && !checkCpusetOptions(value)) return false;
        if (k == K_MAXCPU && !paddedDigits(value))
            return failf("%s: syntax error, the value of %s should be a positive integer or 0.", fn,
                         keyword.c_str());
    }
    return true;
}

// Tests whether a keyword was written, not whether it had a value, so "CPUSET_TYPE=none;CPU_LIST="
// still counts as a conflict in checkRules().
bool anySeen(std::initializer_list<Key> keys) {
    for (Key k : keys)
        if (st.seen[k]) return true;
    return false;
}

// Tests the combinations once both syntaxes have been read. The order matters: the type may be
// changed to static halfway, and the later rules look at the changed type.
bool checkRules() {
    const char *fn = "cpusetSyntaxCheck()";
    cpusetExtSchedOpt *o = st.tmp;
    const bool name = st.seen[K_NAME];
    if (o->type == CPUSET_TYPE_DYNAMIC && name)
        return failf("%s: CPUSET_NAME parameter cannot coexist with CPUSET_TYPE=dynamic.", fn);
    if (o->type == CPUSET_TYPE_NONE &&
        anySeen({K_NAME, K_RADIUS, K_RESUME, K_CPULIST, K_OPTIONS, K_MAXCPU, K_NODEEX, K_MEMLIST}))
        return failf("%s: CPUSET_TYPE=none cannot coexist with other parameters.", fn);
    if (o->type == CPUSET_TYPE_STATIC) {
        if (!name) return failf("%s: CPUSET_NAME parameter must be defined, if CPUSET_TYPE=static.", fn);
        if (anySeen({K_CPULIST, K_OPTIONS, K_RADIUS, K_RESUME, K_NODEEX, K_MEMLIST, K_MAXCPU}))
            return failf("%s: CPUSET_TYPE=static cannot coexist with CPU_LIST, CPUSET_OPTIONS, MAX_RADIUS, "
                         "RESUME_OPTION, NODE_EX, MEM_LIST, and MAX_CPU_PER_NODE.",
                         fn);
    }
    // A name without a type implies static, provided none of the listed keywords is there. NODE_EX
    // is not in this list, although an explicit static type refuses it.
    if (o->type == CPUSET_TYPE_NONE_GIVEN && name) {
        if (anySeen({K_CPULIST, K_OPTIONS, K_RADIUS, K_RESUME, K_MEMLIST, K_MAXCPU}))
            return failf("%s: CPUSET_NAME cannot coexist with CPU_LIST, CPUSET_OPTIONS, MAX_CPU_PER_NODE, "
                         "MAX_RADIUS, MEM_LIST and RESUME_OPTION. ",
                         fn);
        o->type = CPUSET_TYPE_STATIC;
        // Marks the derived type as given, so that the copy and the printout treat it like a
        // written one.
        o->given |= CPUSET_GIVEN_TYPE;
    }
    // Reached with a static type only if MAX_CPU_PER_NODE was not seen, so in practice this
    // concerns the dynamic and the missing type.
    if (o->type != CPUSET_TYPE_NONE && o->type != CPUSET_TYPE_STATIC && st.seen[K_MAXCPU] && st.memMandatory)
        return failf("%s: MAX_CPU_PER_NODE and CPUSET_MEMORY_MANDATORY cannot be used together.", fn);
    // An absent NODE_EX is fine here; a written one has to be y, so "NODE_EX=" fails because it
    // stores 0.
    if (st.memMandatory && st.seen[K_NODEEX] && o->nodeEx != 1)
        return failf("%s: NODE_EX must be y|Y if CPUSET_MEMORY_MANDATORY is specified.", fn);
    if (!st.memMandatory && o->nodeEx == 1 && st.seen[K_MAXCPU])
        return failf("%s: NODE_EX cannot coexist with MAX_CPU_PER_NODE.", fn);
    if ((o->options & POLICY_BITS) && !st.memMandatory)
        return failf("%s: CPUSET_POLICY_PAGE or CPUSET_POLICY_KILL require CPUSET_MEMORY_MANDATORY.", fn);
    return true;
}

/* The text of a copy that could not be made, as the C library's
 * allocator reports it. */
bool noCopy(const char *fn) {
    // %m takes no argument; it prints the text for the current errno. Formatting into the fixed
    // errText needs no std::string, which suits a call made when memory has run out.
    return failf("%s: %s() failed, %m.", fn, "calloc");
}

/* The section, checked on a copy of the text; the rest of the text, with
 * the section cut out, in *remainder. */
bool checkSection(const char *text, std::string *remainder) {
    const char *fn = "cpusetSyntaxCheck()";
    std::string whole = text != nullptr ? text : "";
    // The longer name is tried first because "CPUSET[" also occurs inside "SGI_CPUSET[" and would
    // give a start four characters too late.
    const char *found = strstr(whole.c_str(), "SGI_CPUSET[");
    size_t nameLen = strlen("SGI_CPUSET");
    if (found == nullptr) {
        found = strstr(whole.c_str(), "CPUSET[");
        nameLen = strlen("CPUSET");
    }
    *remainder = whole;
    if (found != nullptr && extSchedPlaced(whole.c_str(), found)) {
        // For "CPUSET[CPUSET_TYPE=dynamic];CPU_LIST=1", at is 0, open is 7 and close is 26, so the
        // body is "CPUSET_TYPE=dynamic" and the remainder ";CPU_LIST=1".
        size_t at = (size_t)(found - whole.c_str()), open = at + nameLen + 1;
        size_t close = whole.find(']', open);
        // The first test catches a text that ends right after the opening bracket.
        if (open >= whole.size() || close == std::string::npos)
            return failf("%s: syntax error, [] are not matched in cpuset external scheduling option.", fn);
        if (!checkNewSyntax(whole.substr(open, close - open))) return false;
        *remainder = whole.substr(0, at) + whole.substr(close + 1);
    }
    return true;
}

// Runs the steps in their needed order: the section first, since it yields the remainder for the
// old syntax, then the rules over both. The caller's object is touched only by the copy at the
// end, so a failed check leaves it unchanged.
bool check(const char *text, cpusetExtSchedOpt *obj) {
    const char *fn = "cpusetSyntaxCheck()";
    std::string remainder;
    if (!tq_onNoMemory([&] { return checkSection(text, &remainder); }, [&] { return noCopy(fn); }))
        return false;
    if (!tq_onNoMemory([&] { return checkOldSyntax(remainder); }, [] { return noCopy("checkOldSyntax()"); }))
        return false;
    if (!checkRules()) return false;
    if (dupCpusetExtSchedOptObj(obj, st.tmp) != 0)
        return failf("%s: %s() failed.", fn, "dupCpusetExtSchedOpt()");
    if (logclass & LC_TRACE) prtCpusetExtSchedOpt(obj);
    return true;
}

} // namespace

// Returns 0 if the text is acceptable, also when it holds no cpuset options, and -1 otherwise. A
// null text is checked as an empty one. The object must be initialised, because its old strings
// are freed when the result is copied in.
int cpusetSyntaxCheck(const char *text, struct cpusetExtSchedOpt *obj) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s, Entering this routine ...", "cpusetSyntaxCheck()");
    // Clears the flags of the previous check; a leftover seen flag would make the first use of a
    // keyword look like a repeat.
    memset(&st, 0, sizeof st);
    errText[0] = '\0';
    if (obj == nullptr) {
        tq_syslog(LOG_ERR, "%s: cpusetExtSchedOpt object is NULL. Syntax check cannot proceed.",
                  "cpusetSyntaxCheck()");
        return -1;
    }
    st.tmp = createCpusetExtSchedOptObj();
    if (st.tmp == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "cpusetSyntaxCheck()", "createCpusetExtSchedOptObj()");
        failf("%s: %s() failed.", "cpusetSyntaxCheck()", "createCpusetExtSchedOptObj()");
        return -1;
    }
    bool ok = check(text, obj);
    // Runs after success and failure alike. The caller's object holds its own copies of the
    // strings by then, so freeing the scratch record does not affect it.
    freeCpusetExtSchedOptObj(st.tmp);
    st.tmp = nullptr;
    return ok ? 0 : -1;
}

// Points to the shared buffer, so the text lasts until the next check or failed copy overwrites
// it; copy it to keep it longer.
const char *cpusetStrError(void) {
    return errText;
}

struct cpusetExtSchedOpt *createCpusetExtSchedOptObj(void) {
    cpusetExtSchedOpt *o = (cpusetExtSchedOpt *)calloc(1, sizeof *o);
    if (o == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "createCpusetExtSchedOptObj()", "calloc()");
        return nullptr;
    }
    // These three use -1 for "no value", because 0 is a real value for MAX_RADIUS and NODE_EX. The
    // other fields start as zero or null from calloc().
    o->maxRadius = o->maxCpuPerNode = o->nodeEx = -1;
    return o;
}

// A deep copy. The three strings are duplicated before dst is changed, so a failure returns -1
// with dst intact. The strings dst held are freed, so they must be null or come from malloc().
int dupCpusetExtSchedOptObj(struct cpusetExtSchedOpt *dst, const struct cpusetExtSchedOpt *src) {
    if (dst == nullptr || src == nullptr) {
        tq_syslog(LOG_ERR, "%s: cpusetExtSchedOpt object is NULL. Syntax check cannot proceed.",
                  "dupCpusetExtSchedOptObj()");
        return -1;
    }
    char *name = putstr_(src->name), *cpu = putstr_(src->cpuList), *mem = putstr_(src->memList);
    if (name == nullptr || cpu == nullptr || mem == nullptr) {
        free(name);
        free(cpu);
        free(mem);
        snprintf(errText, sizeof errText, "%s: %s() failed.", "dupCpusetExtSchedOptObj()", "putstr_()");
        return -1;
    }
    free(dst->name);
    free(dst->cpuList);
    free(dst->memList);
    *dst = *src;
    // The structure assignment also copied the string pointers of src; without these lines both
    // records would free the same memory.
    dst->name = name;
    dst->cpuList = cpu;
    dst->memList = mem;
    return 0;
}

// Logs one line per field at debug level. The given bits decide between "not specified" and a
// value, so a keyword written without a number is printed as -1.
void prtCpusetExtSchedOpt(const struct cpusetExtSchedOpt *o) {
    // Fixed texts go through "%s" so that they are never read as a format.
    auto line = [](const char *fmt, auto... args) { tq_syslog(LOG_DEBUG, fmt, args...); };
    if (o == nullptr) {
        line("%s", "NULL cpuset ext sched opt");
        return;
    }
    line("%s", "The CPUSET external scheduling options are:");
    // Indexed by the type number, hence the range test before use; a new type needs its entry here
    // and a wider test.
    static const char *const types[] = {"CPUSET_TYPE=NO_TYPE", "CPUSET_TYPE=static", "CPUSET_TYPE=dynamic",
                                        "CPUSET_TYPE=none"};
    static const char *const resumes[] = {"RESUME_OPTION=NULL", "RESUME_OPTION=ANY_CPUS",
                                          "RESUME_OPTION=ORIG_CPUS"};
    if (!(o->given & CPUSET_GIVEN_TYPE))
        line("%s", "CPUSET_TYPE is not specified");
    else
        line("%s", o->type >= 0 && o->type <= 3 ? types[o->type] : "CPUSET_TYPE=UNKNOWN");
    if (!(o->given & CPUSET_GIVEN_NAME))
        line("%s", "CPUSET_NAME is not specified");
    else
        line("CPUSET_NAME=%s", o->name ? o->name : "");
    if (!(o->given & CPUSET_GIVEN_MAXRADIUS))
        line("%s", "MAXRADIUS is not specified");
    else
        line("MAX_RADIUS=%d", o->maxRadius);
    if (!(o->given & CPUSET_GIVEN_RESUME))
        line("%s", "RESUME_OPTION is not specified");
    else
        line("%s", o->resumeOption >= 0 && o->resumeOption <= 2 ? resumes[o->resumeOption]
                                                                : "RESUME_OPTION=UNKNOWN");
    if (!(o->given & CPUSET_GIVEN_CPULIST))
        line("%s", "CPULIST is not specified");
    else
        line("CPULIST=%s", o->cpuList ? o->cpuList : "");
    if (!(o->given & CPUSET_GIVEN_MEMLIST))
        line("%s", "MEMLIST is not specified");
    else
        line("MEMLIST=%s", o->memList ? o->memList : "");
    if (!(o->given & CPUSET_GIVEN_OPTIONS)) {
        line("%s", "CPUSET_OPTIONS is not specified");
    } else {
        /* Every name of the table fits, so the line needs no storage. */
        char names[256] = "";
        for (int i = 0; cpusetOptionList[i] != nullptr; i++)
            if (o->options & (1u << i)) {
                // All seven names come to 147 characters; with six bars and the end mark that is
                // 154 of the 256 bytes. Longer or additional names have to stay within this.
                if (names[0] != '\0') strcat(names, "|");
                strcat(names, cpusetOptionList[i]);
            }
        if (names[0] == '\0')
            line("%s", "CPUSET_NO_OPTION");
        else
            line("CPUSET_OPTIONS=%s", names);
    }
    if (!(o->given & CPUSET_GIVEN_MAXCPU))
        line("%s", "MAX_CPU_PER_NODE is not specified");
    else
        line("MAX_CPU_PER_NODE=%d", o->maxCpuPerNode);
    if (!(o->given & CPUSET_GIVEN_NODEEX))
        line("%s", "NODE_EX is not specified");
    else
        line("%s", o->nodeEx >= 1 ? "NODE_EX=y" : o->nodeEx == 0 ? "NODE_EX=n" : "NODE_EX=NULL");
}

// Frees the record with its strings, so both have to come from the heap, as with
// createCpusetExtSchedOptObj(). Null is allowed.
void freeCpusetExtSchedOptObj(struct cpusetExtSchedOpt *obj) {
    if (obj == nullptr) return;
    free(obj->name);
    free(obj->cpuList);
    free(obj->memList);
    free(obj);
}

// Returns 1 if one of the host's resources is named exactly "cpuset", else 0. A null host, a null
// resource array and null entries count as not found.
int checkCpusetBooleanRsrc(const struct hostInfo *host) {
    if (host == nullptr) {
        tq_syslog(LOG_DEBUG, "%s: function called with NULL pointer", "checkCpusetBooleanRsrc");
        return 0;
    }
    int found = 0;
    for (int i = 0; host->resources != nullptr && i < host->nRes; i++)
        if (host->resources[i] != nullptr && strcmp(host->resources[i], "cpuset") == 0) found = 1;
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG, "%s: This host %s configured with cpuset resource", "checkCpusetBooleanRsrc",
                  found ? "is" : "is not");
    return found;
}
