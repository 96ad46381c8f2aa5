/* Reader of one region of a file (from a start offset, optionally up to an
 * end mark) through a buffer of its own, with plain read calls on the
 * stream's descriptor.  Lines, words and raw bytes come from the same
 * buffer.  Zero bytes that pad a file (regions written but never filled)
 * are skipped where blocks begin and end. */
#ifndef TQ_LIB_REGION_H
#define TQ_LIB_REGION_H

#include <stdint.h>
#include <stdio.h>

typedef struct filehandler {
    char *path;    /* copy of the file name */
    FILE *fp;      /* the open stream; its descriptor is read directly */
    int bufsize;   /* size of buf (32768 when 0 was asked) */
    char *buf;     /* read buffer, zeroed before each refill */
    int pos;       /* next byte of buf to deliver */
    int length;    /* valid bytes in buf; pos == length: used up */
    int64_t spos;  /* start position, taken at opening when above 0 */
    int64_t epos;  /* end mark: when 1 or more, nothing at or past it */
    int offset;    /* bytes consumed since opening */
    char *linebuf; /* line storage of _getNextLine3_ */
    int linesize;  /* size of linebuf */
} FILEHANDLER;

/* Null when path or mode is null, bufsize negative, or anything fails. */
struct filehandler *_openfile_(const char *path, const char *mode, int bufsize, int64_t spos, int64_t epos);
void _closefile_(struct filehandler *fh);
/* The next logical line (the rules of the configuration line readers), in
 * storage of the handler valid until the next call.  Null at the end of
 * the file (*eof set to 1 when eof is given) or of the region (*eof left
 * as it was), or with tqerrno 23 when no line storage can be had. */
char *_getNextLine3_(struct filehandler *fh, int *lineNum, int confFormat, int *eof);
/* The next word separated by blanks, tabs or newlines into buf; a word of
 * size - 1 bytes or more comes out in pieces.  Null at the end of the file
 * (with *eof 1) or of the region, or for bad arguments. */
char *getNextWord3_(struct filehandler *fh, char *buf, int size, int *lineNum, int *eof);
/* Copies up to n raw bytes (zero bytes too; the end mark is not looked
 * at); the number copied, 0 with *eof 1 at the end of the file, -1 for bad
 * arguments. */
int read3_(struct filehandler *fh, char *buf, int n, int *lineNum, int *eof);

#endif
