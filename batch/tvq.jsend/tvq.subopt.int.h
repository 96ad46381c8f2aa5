/* The working parts of the submission option parser, shared by the table
 * and driver (tvq.subopt.cpp) and the files of option handlers grouped by
 * what the options are about (tvq.subopt.<group>.cpp). */
#ifndef TVQ_SUBOPT_INT_H
#define TVQ_SUBOPT_INT_H

#include <stddef.h>

#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.subopt.h"

namespace subopt {

/* Process-wide state that outlives one call. */
/* The -f array of the record being filled, and its room; a record that
 * does not hold it yet (a new record, a new pack line) gets a new one and
 * the old one stays with the record that holds it. */
extern xFile *xfArray;
extern int xfRoom;
/* -a was given outside pack mode (its value is in additionXsendInfo). */
extern bool rawXsendSeen;

/* The state of one call of the parser. */
struct Ctx {
    int argc;
    char **argv;
    struct submit *req;
    unsigned mask[6];
    char *errMsg;
    const char *name;
    char *value;
    bool modify;
    /* per-call state */
    int interactive;
    int jsdlSeen;
    int xfCount;
    bool sawN, sawNn, sawNe;
    bool sawOut, sawErr;
    int weForms; /* -We, -We+ and -Wep given in this call */
    bool resReqThisPass;
    bool firstPass;
    /* Merge of several -R of this pass: the accumulated text of each
     * section (when present), its first-merge flag and the counts. */
    bool accHas[RESREQ_NSECTIONS];
    std::string acc[RESREQ_NSECTIONS];
    int accFlag[RESREQ_NSECTIONS];
    int accCount[RESREQ_NSECTIONS];
    bool compound, multiPhase, severalR;
    /* The alternatives of the merged rusage section, joined by "||".  They
     * belong to this call like the sections: kept from an earlier record
     * they would be joined into this one's requirement.  While rusageJoined
     * is set, the section's accumulated text is these alternatives joined
     * (and trimmed), left unbuilt in acc: joining them again at every -R
     * would copy all that was merged before.  rusageJoinLen is the length
     * of that join before its trim. */
    std::vector<std::string> rusageAlts;
    size_t rusageJoinLen;
    bool rusageJoined;
};

/* ---- messages: to the caller's buffer when there is one, else to the
 * standard error stream; each returns -1 ---- */
__attribute__((format(printf, 2, 3))) int say(Ctx &c, const char *fmt, ...);
/* always to the standard error stream */
__attribute__((format(printf, 2, 3))) int sayStderr(Ctx &c, const char *fmt, ...);
/* A refusal reported through the batch error. */
int batchErr(Ctx &c, int err, const char *text);
int usage(Ctx &c);

/* ---- option words 1 to 6 of the record ---- */
unsigned word(const submit *r, int w);
int setBits(submit *r, int w, unsigned bits);
/* Whether the caller's mask lets the option's bit through. */
bool gateOpen(const Ctx &c, int w, unsigned bit);
int setExt(Ctx &c, int key, const char *value);

/* ---- the option table ---- */

struct OptRow;
typedef int (*Handler)(Ctx &c, const OptRow &r);

/* One option name.  word/bit: the bit the option sets (its gate unless
 * gated is false); marker: the marker bit of options2; field: offset of a
 * text field; limit: the limit index for the limit handlers; extKey: the
 * extension key of a stored value; maxLen/why: a length check and its
 * message; packRefused: the option is refused in a -pack file. */
/* The name is held in the row and the handler and message are named by
 * number, so that the table needs no relocation at start and stays
 * read-only; a name too long for its field, or a handler or message
 * missing from its list, does not compile. */
struct OptRow {
    char name[16];
    unsigned char fn;
    unsigned char why = 0; /* 0: no message */
    int word = 0;
    unsigned bit = 0;
    bool gated = false;
    unsigned marker = 0;
    ptrdiff_t field = -1;
    int limit = -1;
    int extKey = 0;
    size_t maxLen = 0;
    bool packRefused = false;
};

const OptRow *findRow(const char *name);
/* The message of a row's value check. */
const char *tooLongOf(const OptRow &r);

inline char *&textField(submit *r, ptrdiff_t off) {
    return *reinterpret_cast<char **>(reinterpret_cast<char *>(r) + off);
}

/* ---- shared by several groups ---- */
/* Blank-separated words into a new array (freeWords frees it). */
int splitWords(const char *text, char ***out, int *count);
void freeWords(char **arr, int n);
/* The sections of several -R of this pass, merged into the record. */
int mergeSections(Ctx &c);
/* Modify mode: a reset form, or an option after its own reset form. */
bool handleReset(Ctx &c, int *rc);

/* ---- the handlers, by group ---- */
/* plain values (tvq.subopt.values.cpp) */
int hText(Ctx &c, const OptRow &r);
int hFlag(Ctx &c, const OptRow &r);
int hExt(Ctx &c, const OptRow &r);
int hExtOnce(Ctx &c, const OptRow &r);
int hExtChoice(Ctx &c, const OptRow &r);
int hCnMem(Ctx &c, const OptRow &r);
int hSmt(Ctx &c, const OptRow &r);
/* identity, notification and the command's own options (tvq.subopt.identity.cpp) */
int hProject(Ctx &c, const OptRow &r);
int hUserGroup(Ctx &c, const OptRow &r);
int hJobGroup(Ctx &c, const OptRow &r);
int hPriority(Ctx &c, const OptRow &r);
int hXsend(Ctx &c, const OptRow &r);
int hNotifyN(Ctx &c, const OptRow &r);
int hNotifyNe(Ctx &c, const OptRow &r);
int hNotify(Ctx &c, const OptRow &r);
int hOptFile(Ctx &c, const OptRow &r);
int hVersion(Ctx &c, const OptRow &r);
int hHelp(Ctx &c, const OptRow &r);
int hPack(Ctx &c, const OptRow &r);
int hJsdl(Ctx &c, const OptRow &r);
/* life cycle (tvq.subopt.lifecycle.cpp) */
int hTime(Ctx &c, const OptRow &r);
int hWarnTime(Ctx &c, const OptRow &r);
int hWarnAction(Ctx &c, const OptRow &r);
int hTi(Ctx &c, const OptRow &r);
int hCheckpoint(Ctx &c, const OptRow &r);
int hMig(Ctx &c, const OptRow &r);
int hRequeue(Ctx &c, const OptRow &r);
int hRerun(Ctx &c, const OptRow &r);
int hNoRerun(Ctx &c, const OptRow &r);
int hSignal(Ctx &c, const OptRow &r);
int hExcept(Ctx &c, const OptRow &r);
/* requirement and placement (tvq.subopt.placement.cpp) */
int hResReq(Ctx &c, const OptRow &r);
int hHosts(Ctx &c, const OptRow &r);
int hTasks(Ctx &c, const OptRow &r);
int hHostFile(Ctx &c, const OptRow &r);
int hClusters(Ctx &c, const OptRow &r);
int hExtsched(Ctx &c, const OptRow &r);
/* limits (tvq.subopt.limits.cpp) */
int hMemLimit(Ctx &c, const OptRow &r);
int hCountLimit(Ctx &c, const OptRow &r);
int hTimeLimit(Ctx &c, const OptRow &r);
int hRunEstimate(Ctx &c, const OptRow &r);
/* files and terminal (tvq.subopt.files.cpp) */
int hInFile(Ctx &c, const OptRow &r);
int hOutFile(Ctx &c, const OptRow &r);
int hSpoolCmd(Ctx &c, const OptRow &r);
int hNewCmd(Ctx &c, const OptRow &r);
int hFileTransfer(Ctx &c, const OptRow &r);
int hInteractive(Ctx &c, const OptRow &r);
int hBlock(Ctx &c, const OptRow &r);
int hXForward(Ctx &c, const OptRow &r);
/* further requests (tvq.subopt.resources.cpp) */
int hDataGrp(Ctx &c, const OptRow &r);
int hData(Ctx &c, const OptRow &r);
int hStage(Ctx &c, const OptRow &r);
int hNetwork(Ctx &c, const OptRow &r);
int hJobAff(Ctx &c, const OptRow &r);
int hGpu(Ctx &c, const OptRow &r);
int hFreq(Ctx &c, const OptRow &r);
int hPendLimit(Ctx &c, const OptRow &r);
int hZqTmpl(Ctx &c, const OptRow &r);
int hZqMtype(Ctx &c, const OptRow &r);
int hZqLiveMig(Ctx &c, const OptRow &r);
/* reset forms (tvq.subopt.reset.cpp) */
int hReset(Ctx &c, const OptRow &r);

} // namespace subopt

#endif
