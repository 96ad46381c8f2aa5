/* Multi-byte (Shift-JIS) aware character searches, time texts, escaped
 * input bytes and the message-catalogue stubs. */
#ifndef TQ_LIB_I18N_H
#define TQ_LIB_I18N_H

#include <stddef.h>
#include <time.h>

/* Non-zero while Shift-JIS input handling is on. */
extern int use_SHIFT_JIS;
/* Set by _i18n_init. */
extern int I18nInitFlag;
/* strftime forms matching the time-format numbers 0..6 of i18n_ctime. */
#define I18N_CT_NFORMATS 7
extern const char *i18n_ct_format[I18N_CT_NFORMATS];

void zfc_set_shift_jis(int flag);
/* Lead byte 0x81-0x9F or 0xE0-0xF5; trail byte 0x40-0x7E or 0x80-0xFC. */
int isSJIS1(unsigned char c);
int isSJIS2(unsigned char c);
/* True when Shift-JIS is on and s begins with a lead and a trail byte. */
int isSHIFT_JIS(const char *s);

/* strchr/strrchr that never match the second byte of a Shift-JIS pair. */
char *zfc_strchr(const char *s, int c);
char *zfc_strrchr(const char *s, int c);

/* Time-format numbers: 0 (and any number outside 0..6) the whole ctime text
 * with its new line; 1 weekday..year; 2 month..year; 3 weekday..seconds;
 * 4 month, day, hours:minutes; 5 mm/dd/yyyy; 6 hh:mm:ss. */
/* Writes into buf, cut to len - 1 bytes; does nothing for a null buf or a
 * len of 1 or less.  Returns buf (null when nothing was written). */
char *i18n_ctime_r(int catalogue, int format, const time_t *t, char *buf, size_t len);
/* The same in a static 80-byte buffer. */
char *i18n_ctime(int catalogue, int format, const time_t *t);

/* When TAV_CONVERT_8BIT_INPUT is "y" or "Y": every "\x" followed by three
 * octal digits 200..377 becomes that byte, in place. */
void tq_convertInput(int argc, char **argv);
/* Replaces each "\u" and four hexadecimal digits by the UTF-8 bytes of the
 * code (0 as 0xC0 0x80), in place. */
void convertToUTF8(char *s);

/* The system is built without message catalogues: these keep the callers of
 * the catalogue interface working with the texts in the code. */
int _i18n_init(int flags);
int _i18n_end(int catalogue);
void _i18n_ctime_init(void);
/* Formats into a static 1024-byte buffer (cut to it) and returns it. */
char *_i18n_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
