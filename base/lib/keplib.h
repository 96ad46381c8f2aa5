/* Public interface of the base library (the tq_ interface).  Each unit of
 * the library keeps its declarations in its own header; this one gathers
 * them so callers include a single file.  What each one offers:
 *
 *   base/base.h                       common constants, the /etc prefix, FREEUP
 *   base/lib/lib.error.h              tqerrno, the base error numbers, their texts
 *   base/lib/lib.conf.h               key tables, tav.conf and parameter files, start-up
 *   base/lib/lib.log.h                the log (file, standard error, system log), debug classes
 *   base/lib/lib.words.h              word and value readers over a cursor, quoting
 *   base/lib/lib.lines.h              logical lines of configuration and other files
 *   base/lib/lib.i18n.h               multi-byte aware searches, time texts
 *   base/lib/lib.number.h             checks and converters of numbers given as text
 *   base/lib/lib.osal.h               portable signals, sleeps, dynamic libraries
 *   base/lib/lib.string.h             string helpers, key-value lists, Base64, exit texts
 *   base/lib/lib.unit.h               size units and values with unit suffixes
 *   base/lib/lib.clock.h              the program-wide clock (the hook tests use)
 *   base/lib/lib.confparams.h         listings of configuration parameters
 *   base/lib/lib.diag.h               the -V answer, plug-in search, process helpers
 *   kernel/modules/util/lib.dnscache.h  host names and addresses, their caches, the hosts file
 *   kernel/modules/util/zfcutil.h     preferred address ordering of resolved hosts
 *   base/lib/lib.kephdr.h             the message header of every request and reply
 *   base/lib/lib.xdr.h                XDR helpers, framing, the shared record codecs
 *   base/lib/lib.xdrcomplex.h         the self-describing table-driven codec
 *   base/lib/lib.fixio.h              exact reads and writes, waits with time-outs
 *   base/lib/lib.sock.h               sockets: listening, reserved ports
 *   base/lib/lib.channel.h            channels: the connection table and message queues
 *   kernel/modules/util/lib.sockaddr.h  family-independent socket addresses
 *   base/vuk/vukout.h                 the load information protocol (VUK) and its client
 *   base/lib/lib.admin.h              administrators, user switching, host list expansion
 *   base/lib/lib.hostpattern.h        condensed host name patterns (host[01-10])
 *   kernel/modules/util/lib.hostlegacy.h  the older IPv4 host helpers
 *   base/lib/lib.id.h                 user identity and its site plug-in
 *   base/lib/lib.xcred.h              external authentication through xcred
 *   base/lib/lib.xprog.h              runners of the site programs (xsendall, xsend, ...)
 *   base/lib/lib.hooks.h              user ID switches, helper execs, process groups
 *   base/lib/lib.conntbl.h            connections of the remote execution client
 *   base/lib/lib.gaxxdr.h             request and reply bodies of remote execution (GAX)
 *   base/lib/lib.rex.h                the client of the remote execution server
 *   base/lib/lib.krb5.h               forwarding of the user's Kerberos ticket */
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
