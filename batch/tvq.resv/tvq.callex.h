/* The scanner shared by the job-array index, calendar and time-event
 * grammars.  It reads a NUL-terminated string in memory (yybuff), returns
 * small integer token codes and leaves the text of numbers, names and
 * quoted strings in token.  The three grammars share its error reporter
 * format ("[error N] <position> <message>" in yyerr) and an allocation
 * chain each, so that a failed parse frees everything it built.
 *
 * All state is process-wide: one parse (or name check) at a time.
 *
 * Token codes: 0 end of input; 1 integer; 2 decimal; 4-28 weekday, month
 * and keyword names; 29 "||"; 30 "&&"; 31 "<="; 32 ">="; 33 "=="; 34 "..";
 * 35 "h"; 36 "m"; 37 quoted string; 38 other name; 39 "range"; 40 "dates";
 * 41 "zzzz"; any other single character comes back as its value as a
 * signed char, so "!", a lone '"', "$", "%", "&", "'", "(" and ")" share
 * codes 33 to 41 and bytes 0x80-0xff are negative. */
#ifndef TVQ_CALLEX_H
#define TVQ_CALLEX_H

#define YYLMAX 200 /* longest match, and the push-back stack */

/* Token codes of the scanner's own rules. */
enum {
    CALTOK_END = 0,
    CALTOK_INTEGER = 1,
    CALTOK_DECIMAL = 2,
    CALTOK_MON = 4,
    CALTOK_SUN = 10,
    CALTOK_JAN = 11,
    CALTOK_DEC = 22,
    CALTOK_YY = 23,
    CALTOK_OR = 29,
    CALTOK_AND = 30,
    CALTOK_LE = 31,
    CALTOK_GE = 32,
    CALTOK_EQ = 33,
    CALTOK_DOTDOT = 34,
    CALTOK_HOUR = 35,
    CALTOK_MINUTE = 36,
    CALTOK_STRING = 37,
    CALTOK_NAME = 38,
    CALTOK_RANGE = 39,
    CALTOK_DATES = 40,
    CALTOK_ZZZZ = 41,
};

/* One allocation of a parse, on the parse's chain. */
struct mallocList {
    void *space;
    struct mallocList *next;
};

/* An input stream; only the one initial, empty stream ever exists. */
struct Stream {
    char *buf;
    char *bp;
    struct Stream *prev;
};

/* One reserved word and its token code. */
struct rwEntry {
    char rw_name[40];
    int rw_yylex;
};

extern char *yybuff;            /* read cursor; the caller sets it */
extern char yysbuf[YYLMAX];     /* push-back stack */
extern char *yysptr;            /* its top; yysbuf when empty */
extern char yytext[YYLMAX + 1]; /* text of the last match */
extern int yyleng;
extern int yylineno;    /* starts at 1 */
extern char *token;     /* 1024 bytes, allocated on first use */
extern char yyerr[512]; /* message of the last reported error */
extern int idxnerrs, calnerrs, timnerrs;
extern struct mallocList *idxAllocHead, *calAllocHead, *timAllocHead;
extern int calerrno;
extern struct Stream *in;
extern struct rwEntry rwtable[48];

int yylex(void);
int yywrap(void);
int yyinput(void);
void yyunput(int c);
void yyoutput(int c);
int yyback(int *rules, int number);
struct rwEntry *END(struct rwEntry *table);
void set_lower(char *s);

/* Position text of the current token (" line N  near "...": "); returns
 * yylineno.  dst needs 216 bytes. */
int yywhere(char *dst);
/* The error reporters of the three grammars: fill yyerr, empty the
 * push-back stack, reset yylineno and free the parser's chain; the
 * calendar and time reporters also set calerrno to 5. */
void idxerror(const char *message);
void calerror(const char *message);
void timerror(const char *message);

/* A zeroed block recorded on *chain; NULL (nothing left allocated) when
 * out of memory. */
void *yyalloc(struct mallocList **chain, int size);
/* Frees p and clears its chain record. */
void yyfree(struct mallocList **chain, void *p);
/* After a successful parse: drops the records, keeps the blocks. */
void yparseSucc(struct mallocList **chain);
/* After a failed one: frees every block and record. */
void yparseFail(struct mallocList **chain);

/* 1 when name is a valid calendar name ("name" or "name@user"), else 0;
 * *message points at the scanner's 1024-byte message buffer, empty when
 * valid, until the next call. */
int checkNameSpec(const char *name, char **message);

#endif
