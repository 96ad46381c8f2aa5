/* Section helpers of the configuration readers.
 *
 * A configuration file is a sequence of sections, each opened by a line
 * "Begin <name>" and closed by "End <name>" (the two words in any case).
 * A horizontal section holds "key = value" lines; a vertical one a header
 * line of keywords and then one row of values per line.  The helpers find
 * Begin lines, recognise End lines, skip and check sections, and fill
 * keyword tables (keymap); the readers of each file decide what the
 * sections mean.
 *
 * Two flavours share the grammar: the file flavour reads an open FILE with
 * the base library's logical-line reader (comments outside double quotes
 * cut), the handle flavour (the _conf names) reads a tqConf handle.  In
 * both the line counter holds the file line number of the line just read.
 * Faults are logged at error level and the reading goes on.  Returned lines
 * and values live in the storage of the line and value readers until their
 * next call. */
#ifndef TVQ_CONFSECT_H
#define TVQ_CONFSECT_H

#include <stdio.h>

#include "base/lib/lib.confsect.h"
#include "batch/tvq.conf/tvq.confhandle.h"

/* ---- Section lines, handle flavour ---- */

/* As getBeginLine over a handle; each line before the Begin line is
 * reported and counted in *ignored (set to 0 first).  NULL at the end of
 * the file and for a NULL handle. */
char *getBeginLine_conf(struct tqConf *conf, int *lineNum, int *ignored);
/* doSkipSection over a handle; a NULL handle is ignored. */
void doSkipSection_conf(struct tqConf *conf, int *lineNum, const char *fname, const char *sectionName);

#ifdef __cplusplus
#include <string>
namespace tvqconf {
/* The walk over a file's sections: the first word of the next Begin line
 * into *name and its file into *file.  A Begin line without a name is
 * reported under reader and its section skipped; lines ignored before a
 * Begin line, and a nameless section, set tvqerrno TVQE_CONF_WARNING.
 * False at the end of the file (and when memory runs out, with
 * TVQE_NO_MEM). */
bool nextSectionName(struct tqConf *conf, int *lineNum, const char *reader, std::string *name,
                     const char **file);
using tqconf::HLine;
using tqconf::horizontalLine;
using enum tqconf::HLine;
} // namespace tvqconf
#endif

#endif
