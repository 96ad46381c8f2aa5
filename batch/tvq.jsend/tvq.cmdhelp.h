/* The command help printer: a help table is an array of rows of option
 * names ("|"-separated), categories (","-separated), a one-line summary
 * and a full text, ended by a row whose names, categories and text are all
 * empty.  Row 0 holds the synopsis; a category row has no option names. */
#ifndef TVQ_CMDHELP_H
#define TVQ_CMDHELP_H

struct tvqCmdHelpRow {
    const char *options;
    const char *categories;
    const char *brief;
    const char *text;
};

/* The submission command's table. */
extern const struct tvqCmdHelpRow jsend_help[];

/* Prints to the standard error: the synopsis (null word), a category with
 * its options, every option ("all") or the rows of one option.  1 when
 * something was printed for the word; 0 when the word is not known to the
 * table (after "-help: unknown option ..."), or on an allocation failure
 * (TVQE_NO_MEM). */
int tvqPrintCommandHelpMsg(const char *commandName, const char *word, const struct tvqCmdHelpRow *table);
/* 0 when word equals one of the categories, 1 when not, -1 on an
 * allocation failure (TVQE_NO_MEM). */
int tvqCmdCategoryStrCmp(const char *categories, const char *word);

/* Prints the submission command's usage and ends the process with status
 * 255 at once; with quiet set does nothing. */
void subUsage_(int modeWord, int quiet);

#endif
