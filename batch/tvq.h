/* Public interface of the batch library (the tvq_ interface).  Each unit
 * keeps its declarations in its own header; this one gathers them. */
#ifndef TVQ_H
#define TVQ_H

#include "base/lib/keplib.h"
#include "batch/tvq.error.h"
#include "batch/tvq.except.h"
#include "batch/tvq.init.h"
#include "batch/tvq.signal.h"
#include "batch/tvq.util.h"
#include "batch/tvq.ext.h"
#include "batch/tvq.jobrec.h"
#include "batch/tvq.copy.h"
#include "batch/tvq.xdrshared.h"
#include "batch/tvq.xdr.h"
#include "batch/tvq.xdrobj.h"
#include "batch/tvq.jobreq.h"
#include "batch/tvq.jobhead.h"
#include "batch/tvq.jobnested.h"
#include "batch/tvq.conn.h"
#include "batch/tvq.master.h"
#include "batch/tvq.mcache.h"
#include "batch/tvq.auth.h"
#include "batch/tvq.callmaster.h"
#include "batch/tvq.subsend.h"
#include "batch/tvq.jobinfo.h"
#include "batch/tvq.jobquery.h"
#include "batch/tvq.submit.h"
#include "batch/tvq.subcommon.h"
#include "batch/tvq.strutil.h"
#include "batch/tvq.xsendmod.h"
#include "batch/tvq.xsendsel.h"
#include "batch/tvq.subenv.h"
#include "batch/tvq.subjob.h"
#include "batch/tvq.extsched.h"
#include "batch/tvq.jsscript.h"

#endif
