/* Host attributes: named attributes users attach to hosts for a time.
 * Requests to the master batch daemon that create, delete or show them,
 * the checks and tidying of a request before it is sent, and the free
 * functions of every attribute record (also of the daemon-side tables
 * that only the daemon builds).
 *
 * Free functions come in pairs: the record function takes the address of
 * a record pointer, frees the record with its fields and clears the
 * pointer; the fields function frees only the fields, zeroing counts and
 * times.  All of them accept null. */
#ifndef TVQ_REQUIRE_HOSTATTR_H
#define TVQ_REQUIRE_HOSTATTR_H

#include "kernel/modules/util/lib.table.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "batch/tvq.proto/tvq.svcrec.h"

/* attrInfoReq actions */
#define ATTR_ACTION_CREATE 0
#define ATTR_ACTION_DELETE 1
#define ATTR_ACTION_SHOW 2

#define ATTR_HOSTNAME_MAX 1024 /* characters of a host name */
#define ATTR_NAME_MAX 39       /* characters of an attribute name */
#define ATTR_DESC_MAX 511      /* characters of a description */
#define ATTR_ERRTEXT_LEN 4096  /* bytes of the error text */

/* Daemon side: one user's hosts carrying an attribute (the table's
 * entries are names owned elsewhere), and the users of one attribute. */
struct attrUserHub {
    char *name;
    hTab hostTab;
};
struct attrInfoHub {
    int num;
    hTab userTab; /* user name -> struct attrUserHub * */
};

/* Creates or deletes attributes.  0, or -1 with tvqerrno set.  *errText
 * gets a new ATTR_ERRTEXT_LEN-byte text (an earlier one is freed) holding
 * the reason when the request is refused before sending or the daemon
 * names what it refused; it stays empty otherwise.  The request's lists
 * may be replaced by tidied ones and its description trimmed. */
int tvq_attrReq(struct _attrInfoReq *req, char **errText);
/* Asks for the attributes known.  0 with a new reply in *reply (an earlier
 * one there is freed first), or -1 with tvqerrno set. */
int tvq_attrInfo(struct _attrInfoReq *req, struct _attrInfoReply **reply);

/* "create", "delete", "show", or "unknown". */
const char *getActionName(int action);
/* Validate one name, trimming it in place: 0, or -1 with the reason in
 * errText (ATTR_ERRTEXT_LEN bytes) and tvqerrno TVQE_BAD_HOST_NAME (host) or
 * TVQE_ATTR_BAD_NAME (attribute); TVQE_BAD_ARG for null arguments. */
int checkHostName(char *name, char *errText);
int checkAttrName(char *name, char *errText);
/* Validates every name of a heap list with checker and drops empty and
 * repeated names; with allAllowed a list naming "all" becomes just "all".
 * 0 (the list possibly replaced), or -1. */
int validateAndRefineList(char ***list, int *count, char *errText, int (*checker)(char *, char *),
                          int allAllowed);
/* True when tvqerrno is one whose reply carries an attrErrReply. */
int isAttrErrInfoNo(void);

void freeAttrUserHostInfoFields(struct _attrUserHostInfo *info);
void freeAttrUserHostInfo(struct _attrUserHostInfo **info);
void freeAttrInfoFields(struct _attrInfo *info);
void freeAttrInfo(struct _attrInfo **info);
void freeAttrInfoReqFields(struct _attrInfoReq *req);
void freeAttrInfoReq(struct _attrInfoReq **req);
void freeAttrErrReplyFields(struct _attrErrReply *reply);
void freeAttrErrReply(struct _attrErrReply **reply);
void freeAttrInfoReplyFields(struct _attrInfoReply *reply);
void freeAttrInfoReply(struct _attrInfoReply **reply);
void freeHostAttrInfoFields(struct hostAttrInfo *info);
void freeHostAttrInfo(struct hostAttrInfo **info);
void freeAttrUserHubFields(struct attrUserHub *hub);
void freeAttrUserHub(struct attrUserHub **hub);
void freeAttrInfoHubFields(struct attrInfoHub *hub);
void freeAttrInfoHub(struct attrInfoHub **hub);
/* Release function of a user table: frees one struct attrUserHub. */
void freeAttrUserHub4HData(void *data);

#endif
