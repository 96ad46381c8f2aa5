/* The velmot task-line mode of jsend: instead of submitting, one task line
 * for the high-throughput task scheduler is written, carrying the few
 * submission options that make sense for a single task and the task's
 * command.  The batch library is not started. */
#ifndef JSEND_VELMOT_H
#define JSEND_VELMOT_H

/* Every option jsend knows, so that a known but unsupported option is noted
 * as ignored rather than refused. */
#define JS_VELMOT_TEMPLATE                                                                                   \
    "Ep:E:T:ar|app:a:wa:wt:w:jw:f:k:R:mig:m:Jd:J:Lp:L:ul|u:is:i:outdir:oo:o:extsched:ext:eo:e:Zs|ns:n:q:Q:"  \
    "b:"                                                                                                     \
    "tty|t:sla:sp:s:cwd:c:v:pack:p:We:W:F:D:S:C:M:U:P:p|ISp|ISs|Ip|Is|IS|IX|I|rcacctn|rcacct:rnc:rn|r|H|XF|" \
    "x|N|B|hostfile:h|V|G:K|g:jsdl_strict:jsdl:"

/* Writes the task line for argv to the file TVQ_TASKLIST names (appended)
 * or to the standard output.  0 after writing; -1 on an option error or
 * when the output cannot be opened. */
int do_velmot_sub(int argc, char **argv);

#endif
