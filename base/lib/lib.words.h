/* Cursor-based word and value readers, the double-quote escaping of event
 * log strings and a few small string helpers.  Each reader takes the address
 * of a character pointer, returns the next piece of the text and moves the
 * pointer past what it consumed.  Results live in storage of the reader
 * (valid until the same reader runs again) unless the reader is an _r form
 * writing into the caller's buffer. */
#ifndef TQ_LIB_WORDS_H
#define TQ_LIB_WORDS_H

#include <stdio.h>

/* Words separated by white space (C-locale isspace). */
char *getNextWord_(char **line);
char *getNextWord_r(char **line, char *buf, int size);
/* Words ending at white space, ',', '[' or ']' (those three not consumed). */
char *getNextWord1_(char **line);
/* Words ending at white space outside [...]; blanks inside brackets dropped. */
char *getNextWord2_(char **line);
char *getNextWord2_r(char **line, char *buf, int size);
/* Like getNextWord_ but the leading white space is kept in the word. */
char *getNextWordNoStrip_(char **line);
/* Words separated by any character of set; the separator is not consumed. */
char *getNextWordSet(char **line, const char *set);
char *getNextWordSet2(char **line, const char *set);
/* Tokens of a small expression syntax: a delimited string or a bare token. */
char *getNextStr_(char **line, const char *set);
/* 1 when any character of set occurs in str. */
int setInStr(const char *set, const char *str);

/* Values that may be quoted between ch1 and ch2. */
char *getNextValueQ_(char **line, char ch1, char ch2);
char *getNextValueQEx_(char **line, char ch1, char ch2);
char *getNextValueQLong_(char **line, char ch1, char ch2);
char *getNextValueQ2_(char **line, char ch1, char ch2);

/* Event log strings: "..." with doubled quotes inside. */
int stripQStr(const char *str, char *out);
int addQStr(FILE *fp, const char *str);

void subNewLine_(char *str);
char *reverse_strstr(const char *str, const char *part);
char *stripBlanksBetweenBrackets(const char *str);

#endif
