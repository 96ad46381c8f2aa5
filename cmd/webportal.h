/* The web-portal client of both commands (desktop-client mode).
 *
 * Instead of talking to the cluster's daemons, a command in desktop-client
 * mode rebuilds its command line as one shell command text, uploads the
 * local files that line names (input files, job description and host
 * files, the files of -f transfers, a job script redirected into standard
 * input) and the environment to the web portal, has the portal run the text
 * on the cluster side in a directory of its own, and prints the answer.
 *
 * The portal's address, the user name and the access token are those the
 * portal's logon command writes into $HOME/TAVClient/server,
 * $HOME/TAVClient/user and $HOME/.qofpass.  The token is a secret of the
 * user: it goes only over HTTPS to a server whose certificate and name
 * are verified (against the authorities of cacert.pem in the current
 * directory when there is such a file, else the system's certificate
 * store), and it is never printed.  A cacert.pem that is not a regular
 * file, not the user's own (or the system's) or that others may write is
 * refused with a message, and nothing is sent.  A token file without a
 * token, or larger than any token file, is refused likewise.
 * Every file the user's environment names is opened as the real user. */
#ifndef CMD_WEBPORTAL_H
#define CMD_WEBPORTAL_H

#include <stddef.h>

/* Runs argv through the portal; the status the command exits with: 0, -1
 * (not logged on, a refused word, a failed request), 301 (the environment
 * could not be uploaded), 302 and 303 (its cache file could not be opened
 * or written), 305 (no memory for it), or the exit code the portal reports
 * for the command. */
int call_QOF(int argc, char **argv);

/* Prints the portal's answer to a command (len bytes of text) and gives
 * the command's status: a message object {"message":"..."} prints its
 * message and a line feed (0); "<code>~<output>" prints the output and
 * gives the code; anything else is printed as it is (0). */
int qofPrintReply(const char *text, size_t len);

/* Uploads the file at path into the portal directory
 * "desktopclient/<workName>" of server, authorised by token and user.  The
 * first word of the portal's reply as a new string (empty when the reply
 * was), or null when the file cannot be read or the upload failed.  The
 * certificate-authority file caFile (null for the system's store) is used
 * when secure is set; the token is never sent without it.  A client that
 * cannot be started or a token the client refuses ends the process with
 * status -1 after a message. */
char *curl_file_upload(const char *path, const char *workName, const char *server, const char *token,
                       const char *user, const char *caFile, int secure);

/* Write callback of the HTTP client that keeps a reply in an open file
 * (stream, a FILE *): the items of data written, 0 without data or
 * file. */
size_t write_data(void *data, size_t size, size_t nmemb, void *stream);

#endif
