/* Public interface of the batch library (the tvq_ interface).  Each unit
 * keeps its declarations in its own header; this one gathers them (and the
 * base library's, base/lib/keplib.h).  What each one offers, under batch/:
 *
 *   tvq.proto/tvq.error.h        tvqerrno, the batch error numbers, their texts
 *   tvq.jsend/tvq.except.h       named exception handlers, called by name
 *   tvq.proto/tvq.init.h         tvq_init: the batch key table and its settings
 *   tvq.proto/tvq.signal.h       job control actions, termination reason names
 *   tvq.proto/tvq.util.h         job ID forms, limit scaling, small conversions
 *   tvq.proto/tvq.ext.h          extension lists: keyed strings, key-value arrays
 *   tvq.proto/tvq.jobrec.h       small job-side records nested in bigger ones
 *   tvq.proto/tvq.copy.h         deep copies and frees of job-side records
 *   tvq.proto/tvq.params.h       the cluster's batch parameters and their query
 *   tvq.proto/tvq.xdrshared.h    codecs of the small records job records share
 *   tvq.proto/tvq.xdr.h          the submission request and reply records, codecs
 *   tvq.objects/tvq.xdrobj.h     batch object codecs and their version gating
 *   tvq.proto/tvq.jobreq.h       the classic and the column job query requests
 *   tvq.proto/tvq.jobhead.h      the head of a job query reply
 *   tvq.proto/tvq.jobnested.h    records nested in job records (GPU, affinity, ...)
 *   tvq.proto/tvq.conn.h         the connection to a batch daemon, request and reply
 *   tvq.proto/tvq.master.h       finding the master batch daemon's host
 *   tvq.submit/tvq.mcache.h      the master-name cache file of submissions
 *   tvq.proto/tvq.auth.h         the authentication record of every request
 *   tvq.proto/tvq.callmaster.h   the road of every request to the master
 *   tvq.submit/tvq.subsend.h     tvq_submit: one submission, record to job ID
 *   tvq.proto/tvq.jobinfo.h      the job record of a query reply, and its columns
 *   tvq.query/tvq.jobquery.h     the job query: open, read one record, close
 *   tvq.query/tvq.reasons.h      pending and suspending reasons as texts
 *   tvq.query/tvq.jobid.h        the text form of job IDs
 *   tvq.query/tvq.idxlist.h      job IDs and array index lists as users write them
 *   tvq.query/tvq.queryerr.h     why a job query found nothing, in words
 *   tvq.query/tvq.hostpat.h      host name patterns and index expressions of names
 *   tvq.query/tvq.pendsum.h      copies and releases of pending reason records
 *   tvq.submit/tvq.submit.h      the submission record and its option bits
 *   tvq.submit/tvq.subcommon.h   the common part of a submission request
 *   tvq.proto/tvq.strutil.h      small text, path and host helpers
 *   tvq.submit/tvq.xsendmod.h    the files through which xsend changes a submission
 *   tvq.submit/tvq.xsendsel.h    preparing the xsend runs, the -a list
 *   tvq.submit/tvq.subenv.h      the environment a job receives (-env)
 *   tvq.submit/tvq.subjob.h      the job file, .tavhosts, interactive hand-off
 *   tvq.require/tvq.extsched.h   external scheduler option texts (-ext)
 *   tvq.require/tvq.gpureq.h     GPU requirement texts (-gpu)
 *   tvq.require/tvq.jobaff.h     job affinity requirements (-jobaff)
 *   tvq.require/tvq.affalloc.h   CPU and memory affinity allocations
 *   tvq.require/tvq.fanout.h     fan-out records of parallel jobs
 *   tvq.require/tvq.gpudata.h    GPU data of hosts and jobs
 *   tvq.require/tvq.gpualloc.h   GPU allocations as log texts
 *   tvq.require/tvq.netreq.h     network requirement texts (-network)
 *   tvq.require/tvq.stagereq.h   stage requirement texts (-stage)
 *   tvq.require/tvq.vakreq.h     VAK requirement texts of queues
 *   tvq.jsend/tvq.jsscript.h     job scripts, #JSEND directives, pack-file lines
 *   tvq.jsend/tvq.subopt.h       the submission option parser and request filler
 *   tvq.jsend/tvq.jsdl.h         JSDL job descriptions
 *   tvq.liveconf/tvq.lcreq.h     live reconfiguration requests
 *   tvq.liveconf/tvq.lckeys.h    keyword tables of live reconfiguration
 *   tvq.liveconf/tvq.lcvalue.h   the value grammar of live reconfiguration
 *   tvq.resv/tvq.rsvreq.h        advance reservations and reservation policies */
#ifndef TVQ_H
#define TVQ_H

#include "base/lib/keplib.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.signal.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.params.h"
#include "batch/tvq.proto/tvq.xdrshared.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobreq.h"
#include "batch/tvq.proto/tvq.jobhead.h"
#include "batch/tvq.proto/tvq.jobnested.h"
#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.reasons.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.idxlist.h"
#include "batch/tvq.query/tvq.queryerr.h"
#include "batch/tvq.query/tvq.hostpat.h"
#include "batch/tvq.query/tvq.pendsum.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.submit/tvq.subcommon.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.jobaff.h"
#include "batch/tvq.require/tvq.affalloc.h"
#include "batch/tvq.require/tvq.fanout.h"
#include "batch/tvq.require/tvq.gpudata.h"
#include "batch/tvq.require/tvq.gpualloc.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.require/tvq.vakreq.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.jsend/tvq.jsdl.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.liveconf/tvq.lckeys.h"
#include "batch/tvq.liveconf/tvq.lcvalue.h"
#include "batch/tvq.resv/tvq.rsvreq.h"

#endif
