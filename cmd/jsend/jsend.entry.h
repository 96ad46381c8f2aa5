/* The entry of jsend: which road one run takes (a JSON or YAML job
 * description first becomes an argument vector; then help, the version
 * banner, the velmot task-line mode, the web portal or the submission
 * driver) and the exit status it ends with. */
#ifndef JSEND_ENTRY_H
#define JSEND_ENTRY_H

/* The argument count and vector as received (unchanged for the run), and
 * the name of the description file when one is used. */
extern int jsendArgc;
extern char **jsendArgv;
extern const char *jsendDescFile;

/* Largest description file read into memory. */
#define JS_DESC_FILE_MAX (64L * 1024 * 1024)
/* The usage text of the help option. */
#define JS_HELP_USAGE "-h[elp] [all] [description] [category_name ...] [-option_name ...]"

/* Runs one jsend and returns its exit status (the -V road ends the process
 * itself). */
int jsendMain(int argc, char **argv);

#endif
