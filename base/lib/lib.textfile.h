/* Text files that a user, the environment or the configuration names.
 * Such a name may lead anywhere: to a FIFO that no one writes, a terminal,
 * a device that never ends, a directory.  Every reader of such a file
 * opens it here: the open never waits, and only a regular file is handed
 * back.  The line readers end a line at TQ_TEXT_LINE_MAX bytes. */
#ifndef TQ_LIB_TEXTFILE_H
#define TQ_LIB_TEXTFILE_H

#include <stddef.h>
#include <stdio.h>

/* Longest line the line readers take (1 MiB): a line of a real
 * configuration, host, option or description file is a few kilobytes at
 * most.  A longer line ends the reading of its file, with a message that
 * names the file and the line (the parameter files' reader has a bound of
 * its own, and refuses a longer line and reads on); a longer comment is
 * skipped, with a message too. */
constexpr size_t TQ_TEXT_LINE_MAX = (size_t)1 << 20;

/* Whose rights open the file. */
enum { TQ_TEXT_AS_PROCESS = 0, TQ_TEXT_AS_REAL_USER = 1 };

/* A descriptor of path open for reading (close-on-exec, blocking), or -1
 * with errno: that of the open, or, for a file that is not a regular one,
 * EISDIR (a directory) or EINVAL (any other kind), with *notRegular set to
 * 1 (notRegular may be null). */
int tqOpenTextFd(const char *path, int how, int *notRegular);
/* The same as a stream, whose name the line readers then give in their
 * messages. */
FILE *tqOpenText(const char *path, int how, int *notRegular);
/* A stream over a descriptor already checked, named for the line readers;
 * null with errno, the descriptor closed, when none can be had. */
FILE *tqTextStream(int fd, const char *path);

/* Checks a descriptor opened elsewhere: 0 for a regular file (made
 * blocking), else -1 with errno and *notRegular as above (the descriptor
 * stays open). */
int tqRegularTextFd(int fd, int *notRegular);

/* "<path> is not a regular file." on the standard error, followed by
 * " tail." when tail is given: the refusal every command prints. */
void tqPrintNotRegular(const char *path, const char *tail);

/* The name the line readers give fp in their messages (path null: none). */
void tqTextName(FILE *fp, const char *path);
/* The name of the file read through fp, as kept by tqTextName, else as the
 * system tells it; never null. */
const char *tqTextNameOf(FILE *fp, char *buf, size_t size);
/* The same for a descriptor. */
const char *tqTextNameOfFd(int fd, char *buf, size_t size);

/* A message for the site's administrator about a file the command reads:
 * to the log when one takes errors, else to the standard error, where a
 * command's user and administrator see it. */
void tqAdminMsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* The same, given only the first time its text comes up in the process: a
 * command reads some files more than once (tav.conf for the library's keys
 * and again for its own, the hosts file for each look-up road), and what
 * is wrong with a file is told once. */
void tqAdminMsgOnce(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
