/* The value grammar of live-reconfiguration key-value strings.
 *
 * A value is read by a scanner (LiC_lex) and an LR parser (yyparse) that
 * accept the value forms of the batch configuration files: lists of names,
 * numbers and percentages, names with index ranges, group administrators
 * with rights, bracketed [name, share] lists and the USER_SHARES form of
 * fair-share values.  While it reads, the parser records the value's items
 * and the kinds of element it holds (the LIC_VT_ bits of tvq.lckeys.h), so
 * that LiC_checkValue can refuse values of a type the key does not take,
 * items given twice, and items that make no sense with the request.
 *
 * The scanner, the parser and their state are process-wide: one value at
 * a time, not re-entrant.  Nothing here ends the process: every fault of a
 * value, of the scanner's storage or of its input stream is a failed check. */
#ifndef TVQ_LCVALUE_H
#define TVQ_LCVALUE_H

#include <stddef.h>
#include <stdio.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.proto/tvq.jobconf.h"

/* Token codes of LiC_lex.  The characters - ! , ( ) [ ] standing alone come
 * back as their own character codes, and 0 is the end of the input. */
enum {
    LIC_TOK_OTHERS = 257,     /* others */
    LIC_TOK_ALL = 258,        /* all */
    LIC_TOK_ALLREMOTE = 259,  /* allremote */
    LIC_TOK_INTVAL = 260,     /* 0, or 1-9 followed by digits */
    LIC_TOK_FLOATVAL = 261,   /* digits "." digits, or "." digits (either run may be empty) */
    LIC_TOK_USERSHARES = 262, /* USER_SHARES */
    LIC_TOK_EXCLWORD = 263,   /* ! or ~, then a word */
    LIC_TOK_RANGE = 264,      /* digits - digits, blanks allowed around the - */
    LIC_TOK_HOSTRESVAL = 265, /* number/number, signs, fractions and exponents allowed */
    LIC_TOK_NORMALWORD = 266, /* any other word */
    LIC_TOK_GRPADMRS = 267,   /* full or usershares */
    LIC_TOK_PERCENTAGE = 268, /* an integer and % */
    LIC_TOK_STAR = 269,       /* a lone * */
};

/* 1 when the value of keys[row] is valid for the key and the request, 0
 * when not (the reasons added to msg, a LIC_MSG_LEN text, with LiC_msglog);
 * -1 for a null request or table, a row outside the table or a null value. */
int LiC_checkValue(keymap *keys, int row, LiveConfReq *req, char *msg);

/* ---- Scanner ---- */

typedef struct LiC_buffer_state *LiC_BUFFER_STATE;

extern char *LiC_text; /* text of the last token, NUL-terminated */
extern int LiC_leng;   /* its length */
extern FILE *LiC_in;   /* the stream a buffer made on demand reads; stdin when null */
extern FILE *LiC_out;  /* the scanner's output stream; stdout when null */

/* The next token of the current buffer, 0 at its end.  A character that no
 * token can begin or continue marks the value failed and ends the input. */
int LiC_lex(void);

/* A new buffer over a copy of the text or bytes, made current; null when
 * storage runs out. */
LiC_BUFFER_STATE LiC__scan_string(const char *text);
LiC_BUFFER_STATE LiC__scan_bytes(const char *bytes, int len);
/* A buffer over the caller's storage, whose last two bytes must be NUL (the
 * scanner reads the bytes before them), made current; null when they are
 * not or size is below 2. */
LiC_BUFFER_STATE LiC__scan_buffer(char *base, size_t size);
/* A buffer that reads the stream in pieces of size bytes (more when a token
 * is longer), a line at a time from a terminal.  Not made current. */
LiC_BUFFER_STATE LiC__create_buffer(FILE *stream, int size);
void LiC__switch_to_buffer(LiC_BUFFER_STATE buffer);
void LiC__load_buffer_state(void);
/* Drops what the buffer holds; a stream buffer reads on from its stream. */
void LiC__flush_buffer(LiC_BUFFER_STATE buffer);
/* Points the buffer at the stream and empties it. */
void LiC__init_buffer(LiC_BUFFER_STATE buffer, FILE *stream);
/* The current buffer (one is made when there is none) reads the stream. */
void LiC_restart(FILE *stream);
/* Frees the buffer and the storage it owns; the current buffer may be
 * deleted, after which there is none. */
void LiC__delete_buffer(LiC_BUFFER_STATE buffer);

/* ---- Parser ---- */

/* 0 when the current buffer holds a valid value, 1 on a syntax error or
 * when its stack would pass 10000 entries, -1 when a zero share is refused
 * (the key's mask has LIC_VT_NOZERO).  Every failure also marks the value
 * failed, which is what LiC_checkValue reads. */
int yyparse(void);
/* Marks the value failed; prints nothing. */
void yyerror(const char *message);

/* Hooks of the grammar's actions. */
void LiC_addItems(const char *text); /* records an item; empty and null texts are ignored */
void LiC_setFormat2Normal(void);     /* the items come from a plain list */
void LiC_setFormat2Encap(void);      /* the items come from bracketed items */
void LiC_setValType(int bits);       /* adds value-type bits */
int LiC_reqValType(void);            /* the key's value-type mask */
int LiC_syntaxDebug(void);           /* 1 while the rule trace is on */

/* One token text kept for the parser until the value is done. */
struct LiC_parserMemEntry {
    struct LiC_parserMemEntry *forw;
    struct LiC_parserMemEntry *back;
    char *string;
};
/* Frees the entry and its text (the entry must no longer be on a list). */
void LiC_freeParserMemEntry(struct LiC_parserMemEntry *entry);

#endif
