/* The cursor that every body reader walks a record line with.  It never
 * steps past the end of the text, trusts no count it reads (a negative
 * count, or one above what the rest of the line can hold, fails the
 * record), and on a failure appends its detail to tvqEventErrMsg in the
 * forms
 *
 *     "<detail> offset[<column>:<converted + 1>]: <names>"  (numbers)
 *     "<detail> offset[<column>:<converted + 1>] <names>"   (bare labels,
 *                                        or names with a leading blank)
 *     "<detail> offset[<column>:1]: <string field>"
 *     "<detail>: <first field>"                 (the reader got no text)
 *
 * Columns are 1-based from the start of the line being parsed.  A number
 * is taken with the one character after it (its separator), so a failing
 * field reports the column where it starts.  For a string the column is
 * where the search for its opening quote began; when the line has already
 * ended there, it is the length of the line; a string refused for its
 * length reports the column after it and its separator. */
#ifndef TVQ_EVBODY_INT_H
#define TVQ_EVBODY_INT_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <new>
#include <string>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.proto/tvq.error.h"

namespace tvqlog {

/* The line the header parser works on, for the positions of the details.
 * Only compared with, never read: the line may be gone by the time a body
 * reader runs on a text of its own. */
extern const char *lineStart;
extern size_t lineLength;

/* Runs a reader; storage that runs out inside it is its error TVQE_NO_MEM,
 * never an exception out of the library. */
template <typename F> int guarded(F &&f) {
    try {
        return f();
    } catch (const std::bad_alloc &) {
        return TVQE_NO_MEM;
    }
}

/* Sets tvqEventErrMsg to text (cut to fit). */
void setDetail(const char *text);
/* Appends to tvqEventErrMsg, building the text in a buffer of its own. */
void appendDetail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Reads one quoted header field at *p (skipping up to its opening quote,
 * doubled quotes undoubled) and moves *p past it; false for a missing or
 * unterminated string. */
bool headerString(const char **p, std::string *out);

/* 0 or -1 with *out set to a fresh copy (tvqerrno untouched). */
int dupText(char **out, const std::string &text);

/* The names of a field group in a detail text.  Most follow the offset
 * with a colon; some record formats have none, which bare() says. */
struct Label {
    const char *text;
    bool colon = true;
    Label(const char *t) : text(t ? t : "") {}
};
inline Label bare(const char *t) {
    Label l(t);
    l.colon = false;
    return l;
}

class Body {
  public:
    /* stepAfterQuote: every quoted field is taken with the character after
     * its closing quote, as fixed-size fields always are. */
    explicit Body(const char *text, bool stepAfterQuote = false);

    /* The next decimal integer after blanks; false (TVQE_EVENT_FORMAT, detail
     * with the names and the number of values scanned so far) when there is
     * none. */
    bool i32(int *v, Label names, int scanned = 0);
    bool i64(int64_t *v, Label names, int scanned = 0);
    bool u64(uint64_t *v, Label names, int scanned = 0);
    bool time32(time_t *v, Label names, int scanned = 0);
    bool f32(float *v, Label names, int scanned = 0);
    bool f64(double *v, Label names, int scanned = 0);
    /* The text up to the next blank, after blanks; false (TVQE_EVENT_FORMAT)
     * when the line has ended or the word is longer than max characters. */
    bool word(std::string *out, size_t max, Label names, int scanned = 0);
    /* Steps over n characters a reader of its own has consumed. */
    void skip(size_t n) { cur_ += strnlen(cur_, n); }
    /* A failure of a field group read outside the cursor: the detail
     * names it at the current position. */
    bool failAt(int scanned, Label names) { return badNumber(cur_, scanned, names); }
    /* Steps over the character that separates the next field, when the
     * line has not ended. */
    void stepSeparator() {
        if (*cur_ != '\0') cur_++;
    }
    /* Several integers read as one scan: a failure names them all, at the
     * position where the scan started. */
    bool ints(std::initializer_list<int *> vs, Label names);
    /* Between these, failures report the position where the scan began. */
    void startScan() { groupStart_ = cur_; }
    void endScan() { groupStart_ = nullptr; }
    /* A quoted string into out (quotes undoubled); the character after it
     * is stepped over as well when step or the body's stepAfterQuote says
     * so. */
    bool str(std::string *out, const char *name, bool step = false);
    /* The same into a new heap copy (TVQE_NO_MEM when memory runs out). */
    bool dup(char **out, const char *name);
    /* Into an inline array of size bytes: longer texts fail with
     * TVQE_EVENT_FORMAT, and so does an empty one when nonEmpty is set. */
    bool fixed(char *out, size_t size, const char *name, bool nonEmpty = false);
    /* A count of list elements: negative, or more than the rest of the line
     * can hold at minElem characters an element, fails with TVQE_EVENT_FORMAT
     * at the place after it; so does 0 when minCount is 1.  scanned is
     * the number of values of its group read before it. */
    bool count(int *v, Label names, int minElem, int minCount = 0, int scanned = 0);
    /* An array of n zeroed elements, or false with TVQE_NO_MEM. */
    template <typename T> bool array(T **out, int n) {
        *out = nullptr;
        if (n <= 0) return true;
        *out = static_cast<T *>(calloc((size_t)n, sizeof(T)));
        if (*out == nullptr) return fail(TVQE_NO_MEM);
        return true;
    }

    bool fail(int err) {
        if (err_ == 0) err_ = err;
        return false;
    }
    int err() const { return err_; }
    bool atEnd() const { return *cur_ == '\0'; }
    /* The text not read yet. */
    const char *rest() const { return cur_; }
    /* Its length, counting the separator a number just read was taken
     * with: the room a list that follows the number has. */
    size_t left() const { return strlen(numEnd_ != nullptr && numEnd_ + 1 == cur_ ? numEnd_ : cur_); }
    /* The 1-based position of the text not read yet, as the details give
     * it. */
    int offset() const { return position(cur_); }

  private:
    bool number(Label names, int scanned, char **end, bool isFloat);
    int position(const char *at) const;
    bool badNumber(const char *start, int scanned, Label names);
    bool badString(int column, const char *name);
    /* Moves past a number ending at end, and its separator. */
    void tookNumber(const char *end);

    const char *text_;
    const char *base_;
    const char *cur_;
    const char *groupStart_ = nullptr;
    const char *numEnd_ = nullptr;
    int err_ = 0;
    bool noText_;
    bool stepAfterQuote_;
};

/* A number that may be missing: false, with tvqEventErrMsg as it was. */
bool optionalInt(Body &b, int *v);

} // namespace tvqlog

#endif
