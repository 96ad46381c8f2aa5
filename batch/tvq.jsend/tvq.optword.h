/* How one word of an argument vector reads against an option template
 * (names each followed by ':' for a value or '|' for a flag, the first
 * exact name winning over a name that only prefixes the word), so that
 * code which rebuilds or screens a vector agrees with the option parser
 * about which words are option values and where the command begins. */
#ifndef TVQ_OPTWORD_H
#define TVQ_OPTWORD_H

#include <string>

enum optWordKind {
    OPTWORD_NONE = 0,   /* not an option: the command starts here */
    OPTWORD_FLAG,       /* an option without a value */
    OPTWORD_VALUE_NEXT, /* an option whose value is the next word */
    OPTWORD_VALUE_IN,   /* an option with its value inside the word ("-qnormal") */
    OPTWORD_UNKNOWN     /* begins with '-' but the template has no such name */
};

/* Classifies word; *name (when given) receives the template name it
 * matched, without the dash. */
optWordKind optWordRead(const char *tmpl, const char *word, std::string *name);

#endif
