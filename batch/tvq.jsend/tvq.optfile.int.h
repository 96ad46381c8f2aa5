/* The two halves of an option file's reading (not public): the child's,
 * which collects the directive text of the file, and the parent's, which
 * applies the text it was sent. */
#ifndef TVQ_OPTFILE_INT_H
#define TVQ_OPTFILE_INT_H

#include <string>

struct submit;

/* The directive text of the file: the first directive line whole, the
 * options of each later one.  False when the file is unreadable or its
 * directives are longer than OPTFILE_TEXT_MAX characters. */
bool readOptFileText_(const char *fileName, std::string &text);
/* Applies a directive text to the record as parseOptFile_ does: req, or
 * null on any failure (errMsg as for parseOptFile_). */
struct submit *applyOptFileText_(const std::string &text, struct submit *req, char *errMsg);

#endif
