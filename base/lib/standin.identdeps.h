/* Temporary declarations of what the descriptor checks use from units that
 * are not merged yet.  Each block names the unit that replaces it; when that
 * unit lands, its header is included instead and the block (and its
 * standin.*.cpp file) goes away. */
#ifndef TQ_STANDIN_IDENTDEPS_H
#define TQ_STANDIN_IDENTDEPS_H

/* The socket pair of the interactive I/O helper (the iowell control unit):
 * standin.fdowners.cpp. */
extern int cli_iowell_fd[2];

#endif
