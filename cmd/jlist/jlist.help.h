/* The listing command's help table (for the command help printer). */
#ifndef CMD_JLIST_HELP_H
#define CMD_JLIST_HELP_H

#include "batch/tvq.jsend/tvq.cmdhelp.h"

#define JLIST_HELP_ROWS 60 /* with the empty end row */
extern const struct tvqCmdHelpRow jlist_help[];

#endif
