/* Temporary declarations of the text and system helpers that the
 * configuration readers call.  Replaced by the headers of the real text,
 * number-unit and system-layer units when those land; this file and
 * standin.textutil.cpp then go away. */
#ifndef TQ_STANDIN_TEXTUTIL_H
#define TQ_STANDIN_TEXTUTIL_H

int osInit_(void);
void zfc_set_shift_jis(int flag);
char *zfc_strchr(const char *s, int c);
char *zfc_strrchr(const char *s, int c);
int getUnifiedUnit(const char *unit);
char *putstr_(const char *s);

#endif
