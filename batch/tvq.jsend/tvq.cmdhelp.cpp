/* The command help printer and the submission command's usage. */
#include "batch/tvq.jsend/tvq.cmdhelp.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "batch/tvq.jsend/tvq.except.h"

#include <string>

namespace {

/* The text without the blanks in front, cut at its first blank. */
std::string firstWord(const char *s) {
    if (s == nullptr) return "";
    while (*s == ' ' || *s == '\t')
        s++;
    size_t n = strcspn(s, " \t");
    return std::string(s, n);
}

bool empty(const char *s) {
    return s == nullptr || *s == '\0';
}

// The brief is not looked at, so a row holding nothing but a brief also ends the table.
bool endRow(const struct tvqCmdHelpRow *r) {
    return empty(r->options) && empty(r->categories) && empty(r->text);
}

// Items are compared by their first word, so an argument name after an option is ignored: with '|'
// as separator, "e" is found in "o out_file|e err_file". Case counts.
bool listHas(const char *list, char sep, const std::string &w) {
    if (list == nullptr) return false;
    const char *p = list;
    for (;;) {
        const char *e = strchr(p, sep);
        std::string item(p, e != nullptr ? (size_t)(e - p) : strlen(p));
        if (firstWord(item.c_str()) == w) return true;
        if (e == nullptr) return false;
        p = e + 1;
    }
}

// Starts behind the synopsis row and leaves out category rows; a null category lists every option.
void listOptions(const struct tvqCmdHelpRow *table, const std::string *category) {
    for (const struct tvqCmdHelpRow *r = table + 1; !endRow(r); r++) {
        if (empty(r->options)) continue;
        if (category != nullptr && !listHas(r->categories, ',', *category)) continue;
        fprintf(stderr, "\t%s\t%s\n", r->options, r->brief != nullptr ? r->brief : "");
    }
}

} // namespace

// The result follows strcmp, with 0 for a match, so callers test it against 0.
int tvqCmdCategoryStrCmp(const char *categories, const char *word) {
    return listHas(categories, ',', firstWord(word)) ? 0 : 1;
}

// The word is tried as a category first, then as "all", then as an option name, so a category
// hides an option of the same name.
int tvqPrintCommandHelpMsg(const char *commandName, const char *word, const struct tvqCmdHelpRow *table) {
    if (table == nullptr) return 0;
    const char *name = commandName != nullptr ? commandName : "";
    // This returns 1 even when the table has no synopsis and nothing was printed; subUsage_
    // therefore tests the synopsis text itself.
    if (word == nullptr) {
        if (!empty(table[0].text)) fprintf(stderr, "\n%s\n%s", name, table[0].text);
        return 1;
    }
    std::string w = firstWord(word);
    if (!endRow(&table[0]))
        for (const struct tvqCmdHelpRow *r = table + 1; !endRow(r); r++) {
            // The first matching category row ends the search, whereas the option search further
            // down prints every row that lists the name.
            if (!empty(r->options) || tvqCmdCategoryStrCmp(r->categories, w.c_str()) != 0) continue;
            fprintf(stderr, "\n%s%s\n%s", strcasecmp(w.c_str(), "description") == 0 ? "" : "Category: ",
                    r->categories != nullptr ? r->categories : "", r->text != nullptr ? r->text : "");
            listOptions(table, &w);
            return 1;
        }
    if (w == "all") {
        listOptions(table, nullptr);
        return 1;
    }
    int printed = 0;
    for (const struct tvqCmdHelpRow *r = table + 1; !endRow(r); r++) {
        if (empty(r->options) || !listHas(r->options, '|', w)) continue;
        fprintf(stderr, "\n%s %s\n\n", name, r->options);
        if (!empty(r->brief)) fprintf(stderr, "%s\n\n", r->brief);
        if (!empty(r->categories)) fprintf(stderr, "Category\n       %s\n\n", r->categories);
        fputs(r->text != nullptr ? r->text : "", stderr);
        printed = 1;
    }
    if (!printed) fprintf(stderr, "-help: unknown option %s\n\n", word);
    return printed;
}

void subUsage_(int, int quiet) {
    if (quiet) return;
    if (empty(jsend_help[0].text) || !tvqPrintCommandHelpMsg("jsend", nullptr, jsend_help))
        fprintf(stderr, "jsend %s\n", "-h[elp] [all] [description] [category_name ...] [-option_name ...]");
    // _exit does not flush stdio buffers or run exit handlers, so the text is flushed by hand
    // first.
    fflush(stderr);
    _exit(255);
}

void mySubUsage_(void *arg) {
    // A null argument counts as not quiet, so it prints the usage and ends the process.
    const int *pair = static_cast<const int *>(arg);
    subUsage_(pair != nullptr ? pair[0] : 0, pair != nullptr ? pair[1] : 0);
}
