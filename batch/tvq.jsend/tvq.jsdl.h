/* JSDL job descriptions (`jsend -jsdl file`, `jsend -jsdl_strict file`):
 * a JSDL 1.0 document with the POSIX application extension and, for -jsdl
 * only, this system's own extension elements, translated into option
 * words of the submission command and applied as one masked pass of the
 * option parser, so that options already set on the command line win.
 * The document's executable and arguments become the job's command.
 *
 * The document is untrusted input: it is read as the real user, with no
 * network access, no DTD and no entity expansion; elements the batch
 * system cannot honour are refused with "path:line:Parsing error:text". */
#ifndef TVQ_JSDL_H
#define TVQ_JSDL_H

#include "batch/tvq.submit/tvq.submit.h"

/* Namespaces an element is recognised in, together with its local name. */
#define JSDL_NS "http://schemas.ggf.org/jsdl/2005/11/jsdl"
#define JSDL_POSIX_NS "http://schemas.ggf.org/jsdl/2005/11/jsdl-posix"
#define JSDL_TAV_NS "urn:tav:jsdl:extension:1.0"

/* The option vocabulary used when the caller passes "DEFAULT" as template. */
#define JSDL_DEFAULT_TEMPLATE                                                                                \
    "E:T:app:a:wa:wt:w:f:k:R:m:J:Lp:L:u:is:i:oo:o:extsched:ext:eo:e:Zs|n:q:b:t:sla:sp:s:c:v:p:W:F:D:S:C:M:"  \
    "O:"                                                                                                     \
    "U:P:Ip|Is|I|r|H|x|N|B|h|V|G:X:K|g:jsdl_strict:jsdl:"

/* Largest document read. */
#define JSDL_FILE_MAX (16L * 1024 * 1024)

/* Reads req->jsdlDoc (req->jsdlFlag 1: extensions allowed, else strict)
 * and applies it to req with the option template tmpl (or "DEFAULT").
 * When the document names an executable, the command text becomes it.
 * 0; 1 after a parsing or setting error (message on the standard error, no
 * line end); 2 after an allocation or option-parser failure. */
int tvq_jsdl2submit(struct submit *req, const char *tmpl);

#endif
