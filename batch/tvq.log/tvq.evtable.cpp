/* The body table (see tvq.evtable.h). */
#include "batch/tvq.log/tvq.evtable.h"

#include <string.h>

#include "batch/tvq.log/tvq.evadmin.h"
#include "batch/tvq.log/tvq.evattr.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evctrl.h"
#include "batch/tvq.log/tvq.evforce.h"
#include "batch/tvq.log/tvq.evmsg.h"
#include "batch/tvq.log/tvq.evprov.h"
#include "batch/tvq.log/tvq.evresize.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// How cpTableLogRec treats a record's member. The choice must agree with what the member owns: a
// Flat copy duplicates any pointer bit for bit, so a member with a release function must not use
// it, or two records would release the same storage. The Flat rows below all have a null release.
enum class Copy {
    No,         /* the copy fails with -1 */
    Flat,       /* the member owns nothing and is copied as it is */
    // The copy reports success although the member's fields were not carried over, so a caller
    // must not take them for the source's. Nothing here clears the member; it is zero because dst
    // must arrive zeroed.
    HeaderOnly, /* version, type and time; the member stays zeroed */
    Deep,       /* through the row's copier */
};

// Everything the four public functions need to know about one record type. rowOf fills the whole
// row at once, which keeps the reader, writer, release and copier of a type on the same union
// member; pairing functions of different members would reinterpret the union's bytes.
struct Row {
    int (*read)(const char *body, struct logRec *rec);
    // Takes the member as non-const because a writer may change it while writing.
    EventBodyWriter write;
    void (*release)(union eventLog *m); /* null: the member owns nothing */
    Copy copy;
    // Set exactly in the rows whose copy is Deep, and null in the others. cpTableLogRec calls it
    // without a null test, so a new Deep row must supply it.
    int (*deep)(union eventLog *dst, const union eventLog *src);
};

// These four macros wrap a typed function in a lambda without captures, which converts to the
// plain function pointer that Row stores. Naming the member lets the compiler check that fn
// accepts that member's type. A reader wrapped this way gets the text and the member alone, so it
// cannot see the record's type or time.
#define READ(member, fn) [](const char *b, struct logRec *r) { return fn(b, &r->eventLog.member); }
#define WRITE(member, fn) [](FILE *f, union eventLog *m) { return fn(f, &m->member); }
// Any result of fn is dropped, since Row's release returns nothing.
#define RELEASE(member, fn) [](union eventLog *m) { fn(&m->member); }
#define DEEP(member, fn) [](union eventLog *d, const union eventLog *s) { return fn(&d->member, &s->member); }

/* The row of a type; false for a type that has none here. */
bool rowOf(int type, Row *row) {
    // Row is assigned only in a matching case; on false it stays uninitialized, so callers must
    // test the result before they touch it. A new type needs its case here to be read, written,
    // released and copied through this table.
    switch (type) {
    case EVENT_JOB_SIGNAL:
        *row = {READ(signalLog, readJobSignal), WRITE(signalLog, writeJobSignal),
                RELEASE(signalLog, free_signalLog), Copy::Deep, DEEP(signalLog, cp_signalLog)};
        return true;
    case EVENT_JOB_SIGACT:
        *row = {READ(sigactLog, readJobSigAct), WRITE(sigactLog, writeJobSigAct),
                RELEASE(sigactLog, free_sigactLog), Copy::Deep, DEEP(sigactLog, cp_sigactLog)};
        return true;
    case EVENT_MIG:
        *row = {READ(migJobLog, readMig), WRITE(migJobLog, writeMig), RELEASE(migJobLog, free_migJobLog),
                Copy::Deep, DEEP(migJobLog, cp_migJobLog)};
        return true;
    // This member owns nothing: there is no release, and the copy is a plain assignment of the
    // union.
    case EVENT_JOB_REQUEUE:
        *row = {READ(jobRequeueLog, readJobRequeue), WRITE(jobRequeueLog, writeJobRequeue), nullptr,
                Copy::Flat, nullptr};
        return true;
    case EVENT_CHKPNT:
        *row = {READ(chkpntLog, readChkpnt), WRITE(chkpntLog, writeChkpnt),
                RELEASE(chkpntLog, free_chkpntLog), Copy::Deep, DEEP(chkpntLog, cp_chkpntLog)};
        return true;
    case EVENT_JOB_SWITCH:
        *row = {READ(jobSwitchLog, readJobSwitch), WRITE(jobSwitchLog, writeJobSwitch),
                RELEASE(jobSwitchLog, free_jobSwitchLog), Copy::Deep, DEEP(jobSwitchLog, cp_jobSwitchLog)};
        return true;
    case EVENT_JOB_SWITCH2:
        *row = {READ(jobSwitch2Log, readJobSwitch2), WRITE(jobSwitch2Log, writeJobSwitch2),
                RELEASE(jobSwitch2Log, free_jobSwitch2Log), Copy::Deep,
                DEEP(jobSwitch2Log, cp_jobSwitch2Log)};
        return true;
    case EVENT_JOB_MOVE:
        *row = {READ(jobMoveLog, readJobMove), WRITE(jobMoveLog, writeJobMove),
                RELEASE(jobMoveLog, free_jobMoveLog), Copy::Deep, DEEP(jobMoveLog, cp_jobMoveLog)};
        return true;

    case EVENT_JOB_MSG:
        *row = {READ(jobMsgLog, readJobMsg), WRITE(jobMsgLog, writeJobMsg),
                RELEASE(jobMsgLog, free_jobMsgLog), Copy::Deep, DEEP(jobMsgLog, cp_jobMsgLog)};
        return true;
    // The acknowledgement has its own union member and its own reader, but shares the writer,
    // release and copier of EVENT_JOB_MSG. A change to any of those three affects both record
    // types.
    case EVENT_JOB_MSG_ACK:
        *row = {READ(jobMsgAckLog, readJobMsgAck), WRITE(jobMsgAckLog, writeJobMsg),
                RELEASE(jobMsgAckLog, free_jobMsgLog), Copy::Deep, DEEP(jobMsgAckLog, cp_jobMsgLog)};
        return true;
    case EVENT_JOB_EXT_MSG:
        *row = {READ(jobExternalMsgLog, readJobExternalMsg), WRITE(jobExternalMsgLog, writeJobExternalMsg),
                RELEASE(jobExternalMsgLog, free_jobExternalMsgLog), Copy::Deep,
                DEEP(jobExternalMsgLog, cp_jobExternalMsgLog)};
        return true;
    case EVENT_JOB_ATTA_DATA:
        *row = {READ(jobAttaDataLog, readJobAttaData), WRITE(jobAttaDataLog, writeJobAttaData),
                RELEASE(jobAttaDataLog, free_jobAttaDataLog), Copy::Deep,
                DEEP(jobAttaDataLog, cp_jobAttaDataLog)};
        return true;
    case EVENT_JOB_OCCUPY_REQ:
        *row = {READ(jobOccupyReqLog, readJobOccupyReq), WRITE(jobOccupyReqLog, writeJobOccupyReq),
                RELEASE(jobOccupyReqLog, free_jobOccupyReqLog), Copy::Deep,
                DEEP(jobOccupyReqLog, cp_jobOccupyReqLog)};
        return true;
    case EVENT_JOB_VACATED:
        *row = {READ(jobVacatedLog, readJobVacated), WRITE(jobVacatedLog, writeJobVacated), nullptr,
                Copy::Flat, nullptr};
        return true;

    // The control records from here to the CPU profile can be read and written but mostly not
    // copied: with Copy::No, cpTableLogRec returns -1 for them. EVENT_LOAD_INDEX is the exception
    // and has a deep copier.
    case EVENT_QUEUE_CTRL:
        *row = {READ(queueCtrlLog, readQueueCtrl), WRITE(queueCtrlLog, writeQueueCtrl), nullptr, Copy::No,
                nullptr};
        return true;
    case EVENT_HOST_CTRL:
        *row = {READ(hostCtrlLog, readHostCtrl), WRITE(hostCtrlLog, writeHostCtrl), nullptr, Copy::No,
                nullptr};
        return true;
    case EVENT_HGHOST_CTRL:
        *row = {READ(hgHostCtrlLog, readHgHostCtrl), WRITE(hgHostCtrlLog, writeHgHostCtrl), nullptr, Copy::No,
                nullptr};
        return true;
    case EVENT_HUB_START:
        *row = {READ(hubStartLog, readHubStart), WRITE(hubStartLog, writeHubStart), nullptr, Copy::No,
                nullptr};
        return true;
    case EVENT_HUB_DIE:
        *row = {READ(hubDieLog, readHubDie), WRITE(hubDieLog, writeHubDie), nullptr, Copy::No, nullptr};
        return true;
    case EVENT_LOAD_INDEX:
        *row = {READ(loadIndexLog, readLoadIndex), WRITE(loadIndexLog, writeLoadIndex),
                RELEASE(loadIndexLog, free_loadIndexLog), Copy::Deep, DEEP(loadIndexLog, cp_loadIndexLog)};
        return true;
    case EVENT_UNFULFILL:
        *row = {READ(unfulfillLog, readUnfulfill), WRITE(unfulfillLog, writeUnfulfill), nullptr, Copy::No,
                nullptr};
        return true;
    // The four calendar types share one member and one set of functions. The reader is not told
    // which of them it is parsing; that distinction stays in rec->type. The member owns storage,
    // so it has a release even though it is not copied.
    case EVENT_CAL_NEW:
    case EVENT_CAL_MODIFY:
    case EVENT_CAL_DELETE:
    case EVENT_CAL_UNDELETE:
        *row = {READ(calendarLog, readCalendar), WRITE(calendarLog, writeCalendar),
                RELEASE(calendarLog, free_calendarLog), Copy::No, nullptr};
        return true;
    case EVENT_HOST_POWER_STATUS:
        *row = {READ(hostPowerStatusLog, readHostPowerStatusLog),
                WRITE(hostPowerStatusLog, writeHostPowerStatusLog),
                RELEASE(hostPowerStatusLog, free_hostPowerStatusLog), Copy::No, nullptr};
        return true;
    case EVENT_HOST_CLOSURE_LOCK_ID_CTRL:
        *row = {READ(host_closure_lock_id_log, readHclosureLockIdCtrl),
                WRITE(host_closure_lock_id_log, writeHclosureLockIdCtrl),
                RELEASE(host_closure_lock_id_log, free_host_closure_lock_id_fields), Copy::No, nullptr};
        return true;
    case EVENT_CPUPROFILE_STATUS:
        *row = {READ(cpuProfileLog, readCpuProfile), WRITE(cpuProfileLog, writeCpuProfile), nullptr, Copy::No,
                nullptr};
        return true;

    case EVENT_ADRSV_FINISH:
        *row = {READ(rsvFinishLog, readRsvFinish), WRITE(rsvFinishLog, writeRsvFinish),
                RELEASE(rsvFinishLog, freeRsvFinishLog), Copy::No, nullptr};
        return true;
    case EVENT_ATTR_CREATE:
        /* The creation time is the record's own time, not a field. */
        *row = {[](const char *b, struct logRec *r) {
                    // READ would not do here, because the reader needs a value from outside the
                    // member. The record's eventTime must therefore be set before readTableBody is
                    // called; otherwise the entry would take a stale creation time.
                    r->eventLog.attrInfoEntry.createTime = (time_t)r->eventTime;
                    return readAttrInfoEntry(b, &r->eventLog.attrInfoEntry);
                },
                WRITE(attrInfoEntry, logAttrInfoEntry), RELEASE(attrInfoEntry, freeAttrInfoEntry), Copy::No,
                nullptr};
        return true;
    // Uses the same member and functions as EVENT_ATTR_CREATE, but through the plain READ, so the
    // record's time is not put into createTime here.
    case EVENT_ATTR_DELETE:
        *row = {READ(attrInfoEntry, readAttrInfoEntry), WRITE(attrInfoEntry, logAttrInfoEntry),
                RELEASE(attrInfoEntry, freeAttrInfoEntry), Copy::No, nullptr};
        return true;
    case EVENT_ATTR_INFO:
        *row = {READ(attrInfoLog, readAttrInfoLog), WRITE(attrInfoLog, writeAttrInfoLog),
                RELEASE(attrInfoLog, freeAttrInfoLog), Copy::No, nullptr};
        return true;

    case EVENT_JOB_RESIZE_NOTIFY_START:
        *row = {READ(jobResizeNotifyStartLog, readJobResizeNotifyStart),
                WRITE(jobResizeNotifyStartLog, writeJobResizeNotifyStart),
                RELEASE(jobResizeNotifyStartLog, free_jobResizeNotifyStartLog), Copy::Deep,
                DEEP(jobResizeNotifyStartLog, cp_jobResizeNotifyStartLog)};
        return true;
    // Accept and done are the two resize records that own nothing, hence the Flat copy and null
    // release; the other resize types here own storage and are copied deep.
    case EVENT_JOB_RESIZE_NOTIFY_ACCEPT:
        *row = {READ(jobResizeNotifyAcceptLog, readJobResizeNotifyAccept),
                WRITE(jobResizeNotifyAcceptLog, writeJobResizeNotifyAccept), nullptr, Copy::Flat, nullptr};
        return true;
    case EVENT_JOB_RESIZE_NOTIFY_DONE:
        *row = {READ(jobResizeNotifyDoneLog, readJobResizeNotifyDone),
                WRITE(jobResizeNotifyDoneLog, writeJobResizeNotifyDone), nullptr, Copy::Flat, nullptr};
        return true;
    case EVENT_JOB_RESIZE_REQUEST:
        *row = {READ(jobResizeRequestLog, readJobResizeRequest),
                WRITE(jobResizeRequestLog, writeJobResizeRequest),
                RELEASE(jobResizeRequestLog, free_jobResizeRequestLog), Copy::Deep,
                DEEP(jobResizeRequestLog, cp_jobResizeRequestLog)};
        return true;
    case EVENT_JOB_RESIZE_RELEASE:
        *row = {READ(jobResizeReleaseLog, readJobResizeRelease),
                WRITE(jobResizeReleaseLog, writeJobResizeRelease),
                RELEASE(jobResizeReleaseLog, free_jobResizeReleaseLog), Copy::Deep,
                DEEP(jobResizeReleaseLog, cp_jobResizeReleaseLog)};
        return true;
    case EVENT_JOB_RESIZE_CANCEL:
        *row = {READ(jobResizeCancelLog, readJobResizeCancel),
                WRITE(jobResizeCancelLog, writeJobResizeCancel),
                RELEASE(jobResizeCancelLog, free_jobResizeCancelLog), Copy::Deep,
                DEEP(jobResizeCancelLog, cp_jobResizeCancelLog)};
        return true;
    case EVENT_JOB_RESIZE:
        *row = {READ(jobResizeLog, readJobResize), WRITE(jobResizeLog, writeJobResize),
                RELEASE(jobResizeLog, free_jobResizeLog), Copy::Deep, DEEP(jobResizeLog, cp_jobResizeLog)};
        return true;

    // For the three provisioning types a copy keeps the header alone. It returns 0, unlike the
    // Copy::No rows, so the result does not tell the caller that the member was left out.
    case EVENT_JOB_PROVISION_START:
        *row = {READ(jobProvisionStartLog, readJobProvisionStart),
                WRITE(jobProvisionStartLog, writeJobProvisionStart),
                RELEASE(jobProvisionStartLog, free_jobProvisionStartLog), Copy::HeaderOnly, nullptr};
        return true;
    case EVENT_JOB_PROVISION_END:
        *row = {READ(jobProvisionEndLog, readJobProvisionEnd),
                WRITE(jobProvisionEndLog, writeJobProvisionEnd),
                RELEASE(jobProvisionEndLog, free_jobProvisionEndLog), Copy::HeaderOnly, nullptr};
        return true;
    case EVENT_JOB_PROV_HOST:
        *row = {READ(jobProvHostLog, readJobProvHostLog), WRITE(jobProvHostLog, writeJobProvHostLog),
                RELEASE(jobProvHostLog, free_jobProvHostLog), Copy::HeaderOnly, nullptr};
        return true;

    case EVENT_JOB_FORCE:
        *row = {READ(jobForceLog, readJobForce), WRITE(jobForceLog, writeJobForce),
                RELEASE(jobForceLog, free_jobForceLog), Copy::Deep, DEEP(jobForceLog, cp_jobForceLog)};
        return true;
    // Released but never copied, while the data stage record below is copied by header alone.
    case EVENT_JOB_CHUNK:
        *row = {READ(jobChunkLog, readJobChunk), WRITE(jobChunkLog, writeJobChunk),
                RELEASE(jobChunkLog, free_jobChunkLog), Copy::No, nullptr};
        return true;
    case EVENT_JOB_DATA_STAGE:
        *row = {READ(jobDataStageLog, readJobDataStage), WRITE(jobDataStageLog, writeJobDataStage),
                RELEASE(jobDataStageLog, freeJobDataStageLog), Copy::HeaderOnly, nullptr};
        return true;
    case EVENT_JOB_FORWARD:
        *row = {READ(jobForwardLog, readJobForward), WRITE(jobForwardLog, writeJobForward),
                RELEASE(jobForwardLog, free_jobForwardLog), Copy::Deep,
                DEEP(jobForwardLog, cp_jobForwardLog)};
        return true;
    // Each caller turns this into its own answer: the reader into TVQE_UNKNOWN_EVENT, the writer
    // lookup into null, and release and copy into -1.
    default: return false;
    }
}

} // namespace

// Works from rec->type, which the caller must have set from the record's header beforehand. A null
// rec gives TVQE_EVENT_FORMAT; body is handed to the type's reader unchecked, and that reader's
// result is returned as it is.
int readTableBody(const char *body, struct logRec *rec) {
    Row row;
    if (rec == nullptr) return TVQE_EVENT_FORMAT;
    if (!rowOf(rec->type, &row)) {
        tvqlog::appendDetail(": no reader for this record type");
        return TVQE_UNKNOWN_EVENT;
    }
    return row.read(body, rec);
}

// The returned pointer stays valid after the local row is gone, since it points to a function and
// not into the row. The caller must pass it the union of a record of that same type.
EventBodyWriter tableBodyWriter(int type) {
    Row row;
    return rowOf(type, &row) ? row.write : nullptr;
}

// The release is picked by rec->type, so the type must not change between reading and releasing,
// or the wrong member would be freed. The record itself is not freed.
int freeTableLogRec(struct logRec *rec) {
    Row row;
    if (rec == nullptr || !rowOf(rec->type, &row)) return -1;
    // A member that owns nothing still counts as released, so the result is 0; -1 is kept for a
    // null record or a type without a row.
    if (row.release != nullptr) row.release(&rec->eventLog);
    return 0;
}

// The row comes from src's type; whatever type dst held is overwritten. Storage that dst's member
// already owned would be lost, which is why dst must be zeroed.
int cpTableLogRec(struct logRec *dst, const struct logRec *src) {
    Row row;
    // All refusals happen before the first write, so dst is untouched whenever this line returns
    // -1.
    if (dst == nullptr || src == nullptr || !rowOf(src->type, &row) || row.copy == Copy::No) return -1;
    memcpy(dst->version, src->version, sizeof dst->version);
    // Set before the member is copied, so after a failed deep copy dst already names the row that
    // freeTableLogRec would use for it.
    dst->type = src->type;
    dst->eventTime = src->eventTime;
    switch (row.copy) {
    // Assigns the whole union, whichever member is in use.
    case Copy::Flat: dst->eventLog = src->eventLog; return 0;
    case Copy::Deep: return row.deep(&dst->eventLog, &src->eventLog);
    // Reached by HeaderOnly: the header above is the whole copy. Copy::No has already returned.
    default: return 0;
    }
}
