/* The event records of the analytics service.  The service answers an HTTP
 * request with a block of text lines: "scroll_id=<id>", a
 * "record_number=<n>" line and event record lines.  The next block is
 * asked for with the scroll id of the previous one, until a block starts
 * with "record_number=0".  The line stream below hides the blocks; the
 * record reader parses its lines like a file reader.
 *
 * Connecting (host, port, path, TLS) belongs to the caller: it sets the
 * globals, opens the channel (connPSQ) or names an http(s) URL, and hands
 * the channel number to the functions here.  One stream per process. */
#ifndef TVQ_LOG_PSQSTREAM_H
#define TVQ_LOG_PSQSTREAM_H

#include <stddef.h>

#include "batch/tvq.log/tvq.evrec.h"

/* The query: a JSON text whose second '{' opens the object that receives
 * the scroll id.  Owned by the caller. */
extern char *vistrelReq;
/* The request line and header lines, each ending with "\r\n", without the
 * blank line and without Content-Length. */
#define PSQ_HTTP_HEADER_LEN 1024
extern char httpHeader[PSQ_HTTP_HEADER_LEN];
/* The request: head, body length, body. */
extern const char httpTmpl[];
/* Channel of the open connection to the service, -1 for none. */
extern int vistrelFd;
/* When set, every request and reply is echoed on standard error, with the
 * values of credential header lines masked. */
extern int debugpsq;
/* When set (an http:// or https:// URL), blocks are fetched with libcurl
 * from that URL instead of over the channel: the method comes from the
 * request line of httpHeader, the other header lines are sent as they are.
 * Owned by the caller. */
extern char *vistrelUrl;
/* An installed source of blocks, called instead of sending a request: a
 * heap text (released by the stream) and its capacity in *size, or null
 * for no block.  scrollId is null for the first block of a stream. */
extern char *(*psqGetDataFunc)(int *size, const char *scrollId);

/* Largest reply body taken from the service. */
#define PSQ_MAX_BODY (256 * 1024 * 1024)

/* A copy of vistrelReq with "\n\t\t\"scroll_id\":\t\"<id>\"," inserted right
 * after its second '{', in a static buffer that the next call replaces.
 * Null for a null id, a query with fewer than two '{', or no memory. */
char *inScroll_id(const char *scrollId);
/* The next block for scrollId (null: the plain query): a heap text that
 * the caller frees, with its capacity in *size; null when none came. */
char *getBlockFromPSQ(int ch, int *size, const char *scrollId);
/* One HTTP reply read from the channel's socket: its body as a heap text
 * that the caller frees (capacity in *size), an empty text when the first
 * receive failed, or null for a reply whose status is not 200, a reply
 * without a usable Content-Length, or no memory.  When the service closes
 * the connection before sending anything the process exits with -1. */
char *readBlockFromPSQ(int ch, int *size);
/* The same; a refused reply whose head asks to close the connection closes
 * the channel and sets *ch to -1. */
char *readBlockFromPSQ_(int *ch, int *size);
/* The next record line of the stream, fetching blocks as needed; valid
 * until the next call.  Null at the end of the stream (the next call
 * starts a new one with the last scroll id) or when no block came. */
char *getNextLinePSQ(int ch);
/* The next record of the stream, like tvq_geteventrec_ex: *lineNum counts
 * the calls, '#' lines are passed over, rawLine (when given, large enough
 * for the line) receives the line.  A static record, valid until the next
 * call, or null with tvqerrno TVQE_EOF at the end of the stream, or the parse
 * error of the line. */
struct logRec *tvq_geteventrecPSQ(int ch, int *lineNum, char *rawLine);
/* The same with the size of rawLine: a longer line is cut to fit. */
struct logRec *tvq_geteventrecPSQ_n(int ch, int *lineNum, char *rawLine, size_t rawLineSize);

#endif
