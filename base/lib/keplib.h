/* Public interface of the base library (the tq_ interface).  Each unit of
 * the library keeps its declarations in its own header; this one gathers
 * them so callers include a single file. */
#ifndef TQ_KEPLIB_H
#define TQ_KEPLIB_H

#include "base/base.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.words.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.confparams.h"
#include "base/lib/lib.diag.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/zfcutil.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "base/lib/lib.fixio.h"
#include "base/lib/lib.sock.h"
#include "base/lib/lib.channel.h"
#include "kernel/modules/util/lib.sockaddr.h"
#include "base/vuk/vukout.h"
#include "base/lib/lib.admin.h"
#include "base/lib/lib.hostpattern.h"
#include "kernel/modules/util/lib.hostlegacy.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.xcred.h"
#include "base/lib/lib.xprog.h"
#include "base/lib/lib.hooks.h"
#include "base/lib/lib.conntbl.h"
#include "base/lib/lib.gaxxdr.h"
#include "base/lib/lib.rex.h"
#include "base/lib/lib.krb5.h"

#endif
