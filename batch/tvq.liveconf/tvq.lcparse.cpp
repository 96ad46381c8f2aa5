/* The parser of live-reconfiguration values, and the items it records.
 *
 * The grammar (start symbol value; quoted characters are tokens):
 *
 *   value            : def_string | "(" def_string ")" | "(" ")"
 *   def_string       : normal_def_string | encap_def_string | "-" | "!"
 *   encap_def_string : q_encap_def_string | normal_encap_def_string
 *   normal_def_string: normal_item | normal_def_string normal_item
 *   q_encap_def_string     : USERSHARES "[" normal_encap_def_string "]"
 *                          | USERSHARES empty_encap_item
 *   normal_encap_def_string: empty_encap_item | encap_item_list
 *   encap_item_list  : encap_item | encap_item_list encap_item
 *   encap_item       : "[" normal_item "," INTVAL "]" | "[" normal_item "," PERCENTAGE "]"
 *   empty_encap_item : "[" "]"
 *   normal_item      : str_value | num_value | rang_value | HOSTRESVAL | GRPADMRS
 *                    | group_admin | PERCENTAGE
 *   str_value        : NORMALWORD | EXCLWORD | ALL | ALLREMOTE | OTHERS | RANGE | STAR
 *   num_value        : INTVAL | FLOATVAL
 *   rang             : RANGE | INTVAL | rang "," rang
 *   rang_value       : normal_item "[" rang "]"
 *   group_admin      : normal_item grp_admin_rights
 *   grp_admin_rights : "[" GRPADMRS "]" | "[" GRPADMRS "," GRPADMRS "]"
 *
 * It is LALR(1) but for the comma list of rang, which shifts.  The parser
 * below follows it by recursive descent and performs the reductions of an
 * LR parser in the same order (each reduction's trace label, its effects,
 * and the stack depth the LR parser would reach), so the trace, the items
 * and the depth limit are those of the table-driven form.  A symbol's text
 * is that of its first element. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcvalue.int.h"

struct LiC_valueState LiC_vs = {nullptr, 0, 0, 0, 0, 0, 0, nullptr};

/* Where each item sits in LiC_vs.items, so that long lists stay linear. */
static std::unordered_map<std::string, int> itemIndex;
static int itemCapacity = 0;
static LiC_BUFFER_STATE valueBuffer = nullptr;
/* The value's text could not be buffered: the parse has nothing to read,
 * and the scanner must not fall back on the standard input. */
static bool valueUnread = false;

/* An LR parser of this grammar holds at most this many stack entries. */
#define LIC_MAX_DEPTH 10000

void yyerror(const char *) {
    LiC_vs.failed = 1;
}

void LiC_addItems(const char *text) {
    if (text == nullptr || *text == '\0') return;
    try {
        auto found = itemIndex.find(text);
        if (found != itemIndex.end()) {
            LiC_vs.items[found->second].count++;
            return;
        }
        if (LiC_vs.numItems == itemCapacity) {
            int cap = itemCapacity ? itemCapacity * 2 : 8;
            auto *grown = (struct LiC_item *)realloc(LiC_vs.items, (size_t)cap * sizeof(struct LiC_item));
            if (grown == nullptr) throw std::bad_alloc();
            LiC_vs.items = grown;
            itemCapacity = cap;
        }
        char *copy = strdup(text);
        if (copy == nullptr) throw std::bad_alloc();
        try {
            itemIndex.emplace(text, LiC_vs.numItems);
        } catch (...) {
            free(copy);
            throw;
        }
        LiC_vs.items[LiC_vs.numItems++] = {copy, 1, -1};
    } catch (...) {
        tq_syslog(LOG_ERR, "%s: %s", "LiC_addItems", "Memory allocation failed.");
        LiC_vs.failed = 1;
    }
}

void LiC_setFormat2Normal(void) {
    LiC_vs.valueFormat = 1;
}
void LiC_setFormat2Encap(void) {
    LiC_vs.valueFormat = 2;
}
void LiC_setValType(int bits) {
    LiC_vs.valType |= bits;
}
int LiC_reqValType(void) {
    return LiC_vs.reqValType;
}
int LiC_syntaxDebug(void) {
    return LiC_vs.debug;
}

void LiC_freeParserMemEntry(struct LiC_parserMemEntry *entry) {
    if (entry == nullptr) return;
    free(entry->string);
    free(entry);
}

static void destroyMemEntry(LIST_ENTRY_T *entry) {
    LiC_freeParserMemEntry((struct LiC_parserMemEntry *)entry);
}

void LiC_endValue(void) {
    for (int i = 0; i < LiC_vs.numItems; i++)
        free(LiC_vs.items[i].item);
    free(LiC_vs.items);
    LiC_vs.items = nullptr;
    LiC_vs.numItems = 0;
    itemCapacity = 0;
    itemIndex.clear();
    if (LiC_vs.yyValMemList != nullptr) listDestroy(LiC_vs.yyValMemList, destroyMemEntry);
    LiC_vs.yyValMemList = nullptr;
    LiC_lval = nullptr;
    LiC__delete_buffer(valueBuffer);
    valueBuffer = nullptr;
    valueUnread = false;
}

void LiC_beginValue(const char *value, int reqValType) {
    LiC_endValue();
    LiC_vs.valType = 0;
    LiC_vs.valueFormat = 0;
    LiC_vs.reqValType = reqValType;
    LiC_vs.failed = 0;
    valueBuffer = LiC__scan_string(value ? value : "");
    valueUnread = valueBuffer == nullptr;
    if (valueUnread) LiC_vs.failed = 1; /* nothing to read it from */
}

namespace {

/* Ends the parse with yyparse's result. */
struct Stop {
    int code;
};

struct Parser {
    int look = -1; /* lookahead token, -1 when none is read */
    const char *lookText = nullptr;
    int symbols = 0; /* grammar symbols on the LR stack, below its first state */

    int peek() {
        if (look < 0) {
            look = LiC_lex();
            lookText = LiC_lval;
        }
        return look;
    }

    [[noreturn]] void syntaxError() {
        yyerror("syntax error");
        throw Stop{1};
    }

    /* Consumes the lookahead, which must be tok; gives its text. */
    const char *shift(int tok) {
        if (peek() != tok) syntaxError();
        if (1 + symbols + 1 > LIC_MAX_DEPTH) {
            yyerror("yacc stack overflow");
            throw Stop{1};
        }
        symbols++;
        look = -1;
        return lookText;
    }

    /* Replaces the rule's n symbols by its left-hand side. */
    void reduce(int n, const char *label) {
        symbols -= n - 1;
        if (label != nullptr && LiC_syntaxDebug()) {
            fputs(label, stdout);
            fputc('\n', stdout);
        }
    }

    static bool startsItem(int t) {
        switch (t) {
        case LIC_TOK_NORMALWORD:
        case LIC_TOK_EXCLWORD:
        case LIC_TOK_ALL:
        case LIC_TOK_ALLREMOTE:
        case LIC_TOK_OTHERS:
        case LIC_TOK_RANGE:
        case LIC_TOK_STAR:
        case LIC_TOK_INTVAL:
        case LIC_TOK_FLOATVAL:
        case LIC_TOK_HOSTRESVAL:
        case LIC_TOK_GRPADMRS:
        case LIC_TOK_PERCENTAGE: return true;
        default: return false;
        }
    }

    /* rang: the list shifts every comma, so its recursions all close at the
     * end, innermost first. */
    void rang() {
        int elements = 0;
        for (;;) {
            if (peek() == LIC_TOK_RANGE) {
                shift(LIC_TOK_RANGE);
                reduce(1, "rang: RANGE");
            } else {
                shift(LIC_TOK_INTVAL);
                reduce(1, "rang: INTVAL");
            }
            elements++;
            if (peek() != ',') break;
            shift(',');
        }
        while (--elements > 0)
            reduce(3, "rang: recursion");
    }

    static const char *strValueLabel(int t) {
        switch (t) {
        case LIC_TOK_NORMALWORD: return "str_value:NORMALWORD";
        case LIC_TOK_EXCLWORD: return "str_value:EXCLWORD";
        case LIC_TOK_ALL: return "str_value:ALL";
        case LIC_TOK_ALLREMOTE: return "str_value:ALLREMOTE";
        case LIC_TOK_OTHERS: return "str_value:OTHERS";
        case LIC_TOK_RANGE: return "str_value:RANGE";
        case LIC_TOK_STAR: return "str_value:STAR";
        default: return nullptr;
        }
    }

    const char *normalItem() {
        int t = peek();
        if (!startsItem(t)) syntaxError();
        const char *text = shift(t);
        if (const char *label = strValueLabel(t)) {
            reduce(1, label);
            reduce(1, "normal_item:str_value");
        } else if (t == LIC_TOK_INTVAL || t == LIC_TOK_FLOATVAL) {
            reduce(1, t == LIC_TOK_INTVAL ? "num_value:INTVAL" : "num_value:FLOATVAL");
            reduce(1, "normal_item:num_value");
            LiC_setValType(LIC_VT_NUMBER);
        } else if (t == LIC_TOK_PERCENTAGE) {
            reduce(1, "normal_item:PERCENTAGE");
            LiC_setValType(LIC_VT_PERCENT);
        } else {
            reduce(1, t == LIC_TOK_HOSTRESVAL ? "normal_item:HOSTRESVAL" : "normal_item:GRPADMRS");
        }
        /* Index ranges and administrator rights may follow, one after the
         * other; the item stays the leading name. */
        while (peek() == '[') {
            shift('[');
            if (peek() == LIC_TOK_GRPADMRS) {
                shift(LIC_TOK_GRPADMRS);
                if (peek() == ',') {
                    shift(',');
                    shift(LIC_TOK_GRPADMRS);
                    shift(']');
                    reduce(5, "grp_admin_rights:two_rights");
                } else {
                    shift(']');
                    reduce(3, "grp_admin_rights:single_right");
                }
                reduce(2, "group_admin");
                LiC_setValType(LIC_VT_GRPADMIN);
                reduce(1, "normal_item:group_admin");
            } else {
                rang();
                shift(']');
                reduce(4, "rang_value");
                reduce(1, "normal_item:rang_value");
            }
        }
        return text;
    }

    void normalDefString() {
        const char *text = normalItem();
        reduce(1, "normal_def_string:normal_item");
        LiC_setFormat2Normal();
        LiC_addItems(text);
        while (startsItem(peek())) {
            text = normalItem();
            reduce(2, "normal_def_string:recursion");
            LiC_setFormat2Normal();
            LiC_addItems(text);
        }
    }

    /* One bracketed [name, share] item whose "[" is already shifted. */
    void encapItem() {
        const char *text = normalItem();
        shift(',');
        if (peek() == LIC_TOK_PERCENTAGE) {
            shift(LIC_TOK_PERCENTAGE);
            shift(']');
            reduce(5, "encap_item:PERC");
            LiC_setFormat2Encap();
            LiC_addItems(text);
            LiC_setValType(LIC_VT_ENCAP_PERC);
            return;
        }
        const char *share = shift(LIC_TOK_INTVAL);
        shift(']');
        reduce(5, "encap_item:INT");
        if ((LiC_reqValType() & LIC_VT_NOZERO) && share != nullptr && strcmp(share, "0") == 0) {
            yyerror("syntax error");
            throw Stop{-1};
        }
        LiC_setFormat2Encap();
        LiC_addItems(text);
        LiC_setValType(LIC_VT_ENCAP_INT);
    }

    void normalEncapDefString() {
        shift('[');
        if (peek() == ']') {
            shift(']');
            reduce(2, nullptr); /* empty_encap_item */
            reduce(1, "normal_encap_def_string: empty_encap_item");
            return;
        }
        encapItem();
        reduce(1, "encap_item_list: encap_item");
        while (peek() == '[') {
            shift('[');
            encapItem();
            reduce(2, "encap_item_list: recursion");
        }
        reduce(1, "normal_encap_def_string: encap_item_list");
    }

    void encapDefString() {
        if (peek() != LIC_TOK_USERSHARES) {
            normalEncapDefString();
            reduce(1, "encap_def_string:normal_encap_def_string");
            LiC_setValType(LIC_VT_ENCAP);
            return;
        }
        shift(LIC_TOK_USERSHARES);
        shift('[');
        if (peek() == ']') {
            shift(']');
            reduce(2, nullptr); /* empty_encap_item */
            reduce(2, "q_encap_def_string:empty");
        } else {
            normalEncapDefString();
            shift(']');
            reduce(4, "q_encap_def_string:unempty");
        }
        reduce(1, "encap_def_string:q_encap_def_string");
        LiC_setValType(LIC_VT_USERSHARES);
    }

    void defString() {
        int t = peek();
        if (t == '-' || t == '!') {
            shift(t);
            reduce(1, t == '-' ? "def_string:-" : "def_string:!");
            LiC_setValType(LIC_VT_NUMBER);
        } else if (t == LIC_TOK_USERSHARES || t == '[') {
            encapDefString();
            reduce(1, "def_string:encap_def_string");
        } else if (startsItem(t)) {
            normalDefString();
            reduce(1, "def_string:normal_def_string");
        } else {
            syntaxError();
        }
    }

    void value() {
        if (peek() == '(') {
            shift('(');
            if (peek() == ')') {
                shift(')');
                reduce(2, "value:empty");
            } else {
                defString();
                shift(')');
                reduce(3, "value:encap_def_string");
            }
        } else {
            defString();
            if (peek() != 0) syntaxError();
            reduce(1, "value:def_string");
        }
        if (peek() != 0) syntaxError();
    }
};

} // namespace

int yyparse(void) {
    if (valueUnread) return 1;
    Parser p;
    try {
        p.value();
        return 0;
    } catch (const Stop &stop) {
        return stop.code;
    } catch (...) {
        yyerror("yacc stack overflow");
        return 1;
    }
}
