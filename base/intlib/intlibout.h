/* Internal helpers: the option reader, wildcard matching, and small text,
 * debug-setting and slot-block utilities. */
#ifndef TQ_INTLIBOUT_H
#define TQ_INTLIBOUT_H

#include <stdio.h>
#include <time.h>

/* Option reader state; after every call also copied into the C library's
 * optind, opterr, optopt and optarg. */
extern int linux_optind;   /* next argument, initially 1 */
extern int linux_opterr;   /* print messages, initially 1 */
extern int linux_optopt;   /* last option character */
extern char *linux_optarg; /* last option argument */

/* Next option character of optstring ("a", "b:" with an argument, "c::"
 * with an optional one); -1 at the end, '?' for an unknown option or a
 * missing argument. */
int linux_getopt(int argc, char **argv, const char *optstring);
/* The next call rescans the last option argument. */
void resetPlace(void);

/* Prefix match with '*' ending the compared part and '[' or '/' ending
 * the name; 1 or 0. */
int matchName(const char *pattern, const char *name);
/* Whole-name match with '*' as a wildcard; 1 or 0. */
int matchNameEx(const char *pattern, const char *name);
/* matchNameEx of both texts cut at their first '['. */
int matchNameExWrap(const char *pattern, const char *name);

/* One blank-delimited word of at most 256 characters read from standard
 * input with echo off; buffer of at least 257 bytes.  0 or -1. */
int readPassword(char *buffer);
/* A new null-ended argument vector: command (when not null) and the words of
 * args, split in place with quotes and backslashes.  The caller frees the
 * array; the words live in args. */
char **parseCommandArgs(char *command, char *args);
/* Closes *fp and clears it. */
int FCLOSEUP(FILE **fp);
void getExeFileName(char *buffer);
/* Boot time from the uptime command; 0 or -1. */
int getBootTime(time_t *bootTime);
/* Seconds since boot from words 3 to 6 of an uptime line; -1 when they
 * do not read as an uptime. */
int uptimeSeconds_(const char *w3, const char *w4, const char *w5, const char *w6);
/* Sum of the bytes of the local host name modulo 256 (50 when unknown). */
int hostValue(void);

/* Text forms of debug settings (replace *text with a new copy). */
void _putMaskLevel(int level, char **text);
void putTimeLevel(int level, char **text);
void putLogClass(int mask, char **text);
/* Empties the DYN_DBG_ variables that are set. */
void cleanDynDbgEnv(void);

/* A new copy of text without any of chars; null when nothing remains. */
char *trimCharInStr(const char *text, const char *chars);

typedef struct PTileEntry {
    char *attr;
    int pTile;
} PTileEntry_T;

/* 1 when a multiple of pTile lies in [slotMin, slotMax]. */
int nBlockExist(int slotMin, int slotMax, int pTile);
int matchNBlock2(int slotMin, int slotMax, int count, PTileEntry_T *entries);

/* Stored-password ciphers: a password becomes a printable cipher text
 * (two characters per cipher byte) for a configuration file, and back.
 * Every function returns a new string that the caller frees, or null when
 * it refuses the input.
 *
 * The keys and the initialisation vector are settings: readAesConf takes
 * TAV_PASSWORD_AES_KEY, TAV_PASSWORD_AES_IV (32 hexadecimal digits each)
 * and TAV_PASSWORD_DES_KEY (16 hexadecimal digits) from the parameter file
 * when they are there, else the built-in defaults stay.  An installation
 * that must read passwords stored earlier keeps the values used then. */
#define PASSWD_AES_KEY_LEN 16
#define PASSWD_DES_KEY_LEN 8
/* Reads the cipher switch (TAV_ENABLE_KEP, TAV_/KEP_EXEC_PASSWORD_CIPHER)
 * and the key settings from confpath/tav.conf; 0, or -1 when it cannot be
 * read. */
int readAesConf(char *confpath);
int isEnableAes(void);
/* Replaces the key settings (null leaves one unchanged); the key block of
 * the keyed helpers starts again from the AES key. */
void setPasswordCipherKeys_(const unsigned char *aesKey, const unsigned char *aesIv,
                            const unsigned char *desKey);
/* Derives the key block of the keyed AES helpers from a key text; null or
 * the empty text leaves it unchanged. */
void updateKeyTAV(char *key);
char *encryptByKey_(char *key, char *plain);
char *decryptByKey_(char *key, char *cipher);
/* AES-128-CBC with the password AES key; characters outside 0x20..0x7F are
 * refused. */
char *encryptPassAES128(char *text);
char *decryptPassAES128(char *text);
/* The same with the current key block. */
char *encryptPassAES128TAV(char *text);
char *decryptPassAES128TAV(char *text);
/* DES with the password DES key; encryptPassSAS takes any byte. */
char *encryptPassTAV(char *plain);
char *encryptPassSAS(char *plain);
char *decryptPassTAV(char *cipher);
/* The process-wide DES schedule (edf 1: encryption) and one block. */
void my_deskey(unsigned char *key, int edf);
void my_descrypt(unsigned char *in, unsigned char *out);

#endif
