/* What the body writers share: the field encoder and the option mask. */
#ifndef TVQ_EVWRITE_INT_H
#define TVQ_EVWRITE_INT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct logRec;

namespace tvqlog {

/* The writers' option mask (TVQ_HPC_SHORT_EVENTFILE and others). */
int hpcExtension();

/* The record's line without its version and time: the quoted type keyword
 * and the body, as tvq_puteventrec writes them.  0, or -1 with tvqerrno;
 * *keywordFailed, when given, tells whether the keyword itself could not be
 * written. */
int putKeywordAndBody(FILE *fp, struct logRec *rec, bool *keywordFailed = nullptr);

/* Writes a blank and text in double quotes, at most max characters of it:
 * double quotes doubled, newlines and carriage returns written as blanks.
 * -1 for a null text or a failed write, else 0. */
int putQuoted(FILE *fp, const char *text, size_t max = (size_t)-1);

/* One body on its way to the file.  Each field goes out after a blank;
 * the first failure is kept and every later field is skipped, so end()
 * tells the result of the whole body. */
class Out {
  public:
    explicit Out(FILE *fp) : fp_(fp) {}

    Out &i32(int v) { return print(" %d", v); }
    Out &i64(long long v) { return print(" %lld", v); }
    /* A time as the low 32 bits of its count of seconds. */
    Out &time32(int64_t t) { return i32((int)(uint32_t)(uint64_t)t); }
    /* A quoted text; a null one fails the body. */
    Out &str(const char *s);
    /* A quoted inline array of size bytes, which need not hold a NUL. */
    Out &fixed(const char *s, size_t size);
    /* A host list, compressed when the option mask asks for it. */
    Out &hosts(int num, char **names);
    /* The result of a nested writer: anything but 0 fails the body with
     * that number. */
    Out &sub(int rc);
    Out &print(const char *fmt, ...) __attribute__((format(printf, 2, 3)));

    /* Writes the newline; 0, or the first failure (TVQE_SYS_CALL for a
     * write). */
    int end();
    int err() const { return err_; }
    FILE *file() const { return fp_; }

  private:
    FILE *fp_;
    int err_ = 0;
};

} // namespace tvqlog

#endif
