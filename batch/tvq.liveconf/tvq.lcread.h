/* Reading configuration files into the live-reconfiguration model.
 *
 * The daemon hands every raw line of a file, in file order, to
 * LiC_lineListenerFunc (or lets LiC_readFileByConf walk a conditional
 * reader's tree).  Lines of conditions that are off are kept too, so that
 * they survive when the file is written back; so is every line the model
 * does not understand, as text.  The reader keeps its state between calls;
 * files are read one at a time. */
#ifndef TVQ_LCREAD_H
#define TVQ_LCREAD_H

#include "base/lib/list.h"
#include "batch/tvq.conf/tvq.confhandle.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"

/* One raw line (no newline); flag 1 for an active line, 0 for a line of a
 * condition that is off.  A line exactly "End" closes the open section (a
 * caller may pass it after a file's last line) and is ignored when none is
 * open.  0, or -1 for a null line or when memory runs out. */
int LiC_lineListenerFunc(int fileIdentity, const char *line, int flag);
/* Walks the tree from node (the handle's root node, flag 1) and passes its
 * lines, and the directive lines rebuilt from its conditions, to the line
 * listener; a line counts as active only when every condition around it
 * selects it.  -1 for a null handle or node or a failed line; 0 without
 * doing anything while persistence is off.  After a walk from the root a
 * section left open by the file is kept as text. */
int LiC_readFileByConf(int fileIdentity, struct tqConf *conf, struct confNode *node, int flag);
/* Ends the reading of a file: a pending continued line is taken as it is
 * and a section still open stays as text.  0, or -1 when memory runs out. */
int LiC_endOfFile(int fileIdentity);
/* Cuts a condition at its first '#' and removes trailing white space. */
void LiC_trimCommentsOneCond(char *cond);
void LiC_trimCommentsInConds(struct tqConf *conf);
/* The line entry of one object: L_ITEM, or L_COMMENTS holding the text
 * when it cannot be modelled; null when memory runs out.  rawLines are the
 * section's raw lines (for a horizontal body). */
_lineEntry *LiC_createItemEntry(const char *text, int lineType, _section *section, LIST_T *rawLines,
                                int fileIdentity);
/* Drops the reader's state (pending line and open section). */
void LiC_resetReader(void);

#endif
