/* The three standard descriptors of a command, kept taken.
 *
 * A command started with one of them closed would hand that number to the
 * first socket or file it opens, and what it prints, or reads as its job
 * script, would cross that socket or file instead.  Each closed one is
 * held by /dev/null: the standard input and output opened read-only (so a
 * write to the output fails and is reported, and a read gives the end of
 * the input), the standard error for writing, so that a message nobody
 * can see costs nothing.  When errorCarriesOutput is true the standard
 * error carries what the caller reads from the command (jsend's job ID
 * lines when JSEND_STDERR is set): it is then held read-only like the
 * output, and a line written there fails and is reported instead of being
 * lost.  Called before anything else opens a descriptor. */
#ifndef CMD_STDFDS_H
#define CMD_STDFDS_H

void cmdHoldStandardDescriptors(bool errorCarriesOutput);

#endif
