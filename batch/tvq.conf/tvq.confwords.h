/* Word lists of the group machinery and the host-name pattern rewrites.
 *
 * A word list is a heap string of words each followed by one blank (the
 * lists built here end with a blank after the last word); a word array is
 * an owned array of owned strings with its count.  Only the blank
 * character separates words: tabs stay inside words.
 *
 * A host-name pattern is a word holding a '*', or a '[' with a ']' later:
 * prefix "[" items "]" suffix, the items comma-separated numbers or ranges
 * lo "-" hi (':' may stand for '-').  Leading zeros are part of the names
 * (host[001-150] is host001 ... host150). */
#ifndef TVQ_CONFWORDS_H
#define TVQ_CONFWORDS_H

/* Number of words of text, copied into a new array (*array NULL when there
 * are none); 0 with tvqerrno TVQE_NO_MEM when memory runs out. */
int Str2ArrayList(const char *text, char ***array);
/* *holder becomes the non-NULL elements, each followed by a blank (NULL when
 * there are none); the old string is freed.  1, or 0 when memory ran out
 * (the holder is then left as it was). */
int ArrayList2Str(char **holder, char **array, int count);
/* Index of the first element equal to token, or -1.  An element is compared
 * without its host preference ("+..." from its first '+') and without a
 * leading '~'; a leading '~' of the token is ignored.  hostFlag compares
 * as host names that may be aliases. */
int isTokenMatch(char **array, int count, const char *token, int hostFlag);
/* Appends token and a blank unless a word matches it (as isTokenMatch).
 * 1, or 0 for NULL arguments or exhausted memory. */
int addToken2String(char **holder, const char *token, int hostFlag);
/* Removes the first matching word and rebuilds the list (ArrayList2Str).
 * 1, or 0 for NULL arguments or exhausted memory (holder unchanged). */
int removeTokenFromString(char **holder, const char *token, int hostFlag);
/* str (NULL starts a new string) with text appended; on exhausted memory logs
 * under caller's name, sets tvqerrno TVQE_NO_MEM and returns str
 * unchanged. */
char *mycat(char *str, const char *text, const char *caller);

/* 1 for a host-name pattern, else 0. */
int isRegExp(const char *word);
/* 1 when a word of text is exactly "*" / "allremote"; 0 for NULL. */
int searchAsterik(const char *text);
int searchAllRemote(const char *text);

/* " prefix[item]suffix" for every non-empty item of the word's first bracket
 * group, in order (so the text begins with a blank); NULL when the word has
 * no '[' with a ']' after it, or with tvqerrno TVQE_NO_MEM.  itemCount is
 * only a size hint. */
char *expandMultiplePattern(const char *word, int itemCount);
/* Number of comma-separated items (commas in the word plus one); *out gets a
 * blank and the word, or with several items a blank and the
 * expandMultiplePattern text.  On exhausted memory tvqerrno is
 * TVQE_CONF_FATAL and *out is left unset. */
int split_multi_pattern(const char *word, char **out);

/* 1: a single number, or a range whose low end is not zero-padded; 2: a
 * zero-padded low end no longer than the high end; 0 otherwise. */
int parse_range_type(const char *range);
/* Moves out the leading zeros common to the range's two ends (of a single
 * number: the zeros in front of another character); *out gets a new text of
 * the rest, ends joined by '-'.  The number of zeros moved, or -1 with
 * tvqerrno TVQE_NO_MEM (*out unset). */
int extract_leading_zeros(const char *range, char **out);
/* Splits a range whose low end is zero-padded to width w at the width
 * boundary: *low "lo-0[9 x w-1]" (or lo alone), *high "1[0 x w-1]-hi" (or
 * hi alone), both new texts.  0; 1 for a text without separator (outputs
 * untouched); -1 with tvqerrno TVQE_NO_MEM. */
int split_range(const char *range, char **low, char **high);
/* A new word list of simple patterns (one bracket group, no zero-padded
 * range) that stand for the names prefix[range]suffix; NULL with tvqerrno
 * TVQE_NO_MEM. */
char *adjust_reg_exp(const char *prefix, const char *range, const char *suffix);

/* The next blank-separated word after the cursor (getNextWord_), cut just
 * after its first '(' or, without one, just before its first ')' when
 * that is not its first character, so that "EXCLUDE(1 2)" reads as
 * "EXCLUDE(", "1", "2", ")".  The cursor goes back to just after the
 * word's last '(', or onto its last ')': the parentheses between collapse,
 * "A((B" reading as "A(", "B".  getNextWord_'s buffer, valid until its
 * next call; NULL at the end of the text. */
char *a_getNextWord_(char **line);

#endif
