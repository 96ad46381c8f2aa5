#include "base/lib/lib.error.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

int tqerrno = 0;
int masterVukDown = 0;

namespace {
struct ErrRow {
    int num;
    const char *text;
};
constexpr ErrRow errRows[] = {
    {TQE_NO_ERR, "Error 0"},
    {TQE_BAD_XDR, "XDR operation error"},
    {TQE_MSG_SYS, "Failed in sending/receiving a message"},
    {TQE_BAD_ARGS, "Bad arguments"},
    {TQE_MASTR_UNKNW, "Cannot locate master VUK now, try later"},
    {TQE_VUK_DOWN, "VUK is down; try later"},
    {TQE_VUK_PROTOC, "VUK protocol error"},
    {TQE_SOCK_SYS, "A socket operation has failed"},
    {TQE_ACCEPT_SYS, "Failed in an accept system call"},
    {TQE_BAD_TASKF, "Bad TAV task configuration file format"},
    {TQE_NO_HOST, "Not enough host(s) currently eligible"},
    {TQE_NO_ELHOST, "No host is eligible"},
    {TQE_TIME_OUT, "Communication time out"},
    {TQE_NIOS_DOWN, "Iowell has not been started"},
    {TQE_VUK_DENIED, "Operation permission denied by VUK"},
    {TQE_VUK_IGNORE, "Operation ignored by VUK"},
    {TQE_BAD_HOST, "Host name not recognizable by VUK"},
    {TQE_LOCKED, "Host already locked"},
    {TQE_NOT_LOCKED, "Host was not locked"},
    {TQE_BAD_HMODEL, "Unknown host model"},
    {TQE_SIG_SYS, "A signal related system call failed"},
    {TQE_BAD_EXP, "Bad resource requirement syntax"},
    {TQE_NORCHILD, "No remote child"},
    {TQE_MALLOC, "Memory allocation failed"},
    {TQE_TAV_CONF, "Unable to open file tav.conf"},
    {TQE_BAD_ENV, "Bad configuration environment, something missing in tav.conf?"},
    {TQE_VUK_NREG, "Vuk is not a registered service"},
    {TQE_GAX_NREG, "Gax is not a registered service"},
    {TQE_GAX_TOOMANY, "GAX is serving too many connections"},
    {TQE_BADUSER, "Bad user ID"},
    {TQE_GAX_ROOTREJ, "Root user rejected"},
    {TQE_DENIED, "User permission denied"},
    {TQE_BAD_OPCODE, "Bad operation code"},
    {TQE_PROTOC_GAX, "Protocol error with GAX"},
    {TQE_GAX_CALLBACK, "GAX callback fails; see GAX error log for more details"},
    {TQE_GAX_NOMEM, "GAX malloc fails"},
    {TQE_GAX_FATAL, "Fatal error in GAX; check GAX error log for more details"},
    {TQE_GAX_PTY, "GAX cannot alloc pty"},
    {TQE_GAX_SOCKETPAIR, "GAX cannot allocate socketpair as stdin/stdout/stderr for task"},
    {TQE_GAX_FORK, "GAX fork fails"},
    {TQE_RUNOUT_PRIV, "Running out of privileged socks"},
    {TQE_GETWD, "getwd failed"},
    {TQE_LOSTCON, "Connection is lost"},
    {TQE_NO_RCHILD, "No such remote child"},
    {TQE_PERMISSION, "Permission denied"},
    {TQE_PTY_MODE, "Ptymode inconsistency on tq_rtask"},
    {TQE_BAD_HOSTNAME, "Bad host name"},
    {TQE_IOWELL_PROTOC, "IOWELL protocol error"},
    {TQE_WAIT_SYS, "A wait system call failed"},
    {TQE_SETSTDIN_PARAM, "Bad parameters for setstdin"},
    {TQE_RPIDLISTLEN, "Insufficient list length for returned rpids"},
    {TQE_BAD_CLUSTER, "Invalid cluster name"},
    {TQE_TTY_VERSION, "Incompatible versions of tty params"},
    {TQE_EXECV_SYS, "Failed in a execv() system call"},
    {TQE_NO_DIR, "No such directory"},
    {TQE_DIR_ACCESS, "Directory may not be accessible"},
    {TQE_BAD_SERVID, "Invalid service Id"},
    {TQE_NON_TAV_HOST, "Request from a non-TAV host rejected"},
    {TQE_UNKWN_RESNAME, "Unknown resource name"},
    {TQE_UNKWN_RESVALUE, "Unknown resource value"},
    {TQE_TASKEXIST, "Task already exists"},
    {TQE_BAD_TID, "Task does not exist"},
    {TQE_TOOMANYTASK, "Task table is full"},
    {TQE_LIMIT_SYS, "A resource limit system call failed"},
    {TQE_BAD_NAMELIST, "Bad index name list"},
    {TQE_VUK_NOMEM, "VUK malloc failed"},
    {TQE_IOWELL_NOINIT, "IOWELL not initialized"},
    {TQE_CONF_SYNTAX, "Bad syntax in tav.conf"},
    {TQE_FILE_SYS, "File operation failed"},
    {TQE_CONN_SYS, "A connect sys call failed"},
    {TQE_SELECT_SYS, "A select system call failed"},
    {TQE_EOF, "End of file"},
    {TQE_ACCT_FORMAT, "Bad tav accounting record format"},
    {TQE_BAD_TIME, "Bad time specification"},
    {TQE_FORK, "Unable to fork child"},
    {TQE_PIPE, "Failed to setup pipe"},
    {TQE_XSEND, "Unable to access xsend/xprep file"},
    {TQE_DCE_EXEC, "Failed to execute DCE task"},
    {TQE_EXTERNAL_AUTH, "External authentication failed"},
    {TQE_NO_FILE, "Cannot open file"},
    {TQE_NO_CHAN, "Out of communication channels"},
    {TQE_BAD_CHAN, "Bad communication channel"},
    {TQE_INTERNAL, "Internal library error"},
    {TQE_PROTOCOL, "Protocol error with server"},
    {TQE_THRD_SYS, "A thread system call failed"},
    {TQE_MISC_SYS, "A system call failed"},
    {TQE_LOGON_FAIL, "Failed to logon user"},
    {TQE_RES_RUSAGE, "Failed to get rusage"},
    {TQE_NO_RESOURCE, "No shared resources"},
    {TQE_BAD_RESOURCE, "Bad resource name"},
    {TQE_GAX_PARENT, "Failed to contact GAX parent"},
    {TQE_NO_PASSWD, "Failed to get user password. Use the tqcred command to register user password"},
    {TQE_SUDOERS_CONF, "Unable to open tav.sudoers"},
    {TQE_SUDOERS_ROOT, "tav.sudoers must only be readable by root"},
    {TQE_I18N_SETLC, "i18n setlocale failed"},
    {TQE_I18N_CATOPEN, "i18n catopen failed"},
    {TQE_I18N_NOMEM, "i18n malloc failed"},
    {TQE_NO_MEM, "Cannot allocate memory"},
    {TQE_REGISTRY_SYS, "A registry system call failed"},
    {TQE_FILE_CLOSE, "Close a NULL-FILE pointer"},
    {TQE_VUKCONF_NOTRDY, "Server host VUK configuration is not ready yet"},
    {TQE_MASTER_VUK_DOWN, "Master VUK is down; try later"},
    {TQE_MLS_INVALID, "Requested label is not valid"},
    {TQE_MLS_CLEARANCE, "Requested label is above your allowed range"},
    {TQE_MLS_RHOST, "Request label rejected by /etc/rhost.conf"},
    {TQE_MLS_DOMINATE, "Request label doesn't dominate current label"},
    {TQE_NO_CAL,
     "The TAV file server cannot accept any new connections because there are no more CALs. We suggest that "
     "you license Windows NT Server on a \"per seat\" basis, instead of \"per server\""},
    {TQE_NO_NETWORK, "The network location cannot be reached. For information about network troubleshooting, "
                     "see Windows Help"},
    {TQE_GETCONF_FAILED, "Failed to get configuration information from hosts specified by the "
                         "TAV_SERVER_HOSTS parameter in tav.conf"},
    {TQE_TSSINIT, "Failed to initialize terminal service session."},
    {TQE_DYNM_DENIED, "Dynamic addHost denied."},
    {TQE_KEP_CONF, "Unable to open file kep.conf"},
    {TQE_BAD_KEP_ENV, "There is either a configuration error in kep.conf or some mandatory parameters are "
                      "missing in kep.conf or in one or more environment variables."},
    {TQE_KEP_CONF_SYNTAX, "Bad syntax in kep.conf"},
    {TQE_KEP_GETCONF_FAILED, "Failed to get configuration information from hosts specified by the "
                             "KEP_MASTER_LIST parameter in kep.conf"},
    {TQE_NS_LOOKUP, "Failed to lookup hostname from Name server"},
    {TQE_BAD_PASSWD, "User password incorrect."},
    {TQE_UNKNOWN_USER, "User name is not in password database."},
    {TQE_NOT_WINHOST, "The host is not a Windows host."},
    {TQE_NOT_MASTERCAND, "The host is not a master candidate host."},
    {TQE_HOST_UNAUTH,
     "Permission denied. This command must be issued from a master, master candidate or local host."},
    {TQE_UNRESOLVALBE_HOST,
     "KEP_DISABLE_UNRESOLVABLE_HOST is configured, master will ingore unresolvable host."},
    {TQE_RESOURCE_NOT_CONSUMABLE, "Resource is not consumable."},
    {TQE_HOST_EXITING, "Host is in exiting loop for rejected by clusters."},
    {TQE_BAD_STRING, "Bad string syntax."},
    {TQE_LIVE_PERSIST, "Fail to persist live reconfig in master VUK."},
    {TQE_LIVE_FAIL, "Live reconfig operation is failed in VUK."},
    {TQE_UNKNOWN_HOSTTYPE,
     "The host type can not be recognized. Please check TAV_WINDOWS_HOST_TYPES, and assure the host types "
     "defined by TAV_WINDOWS_HOST_TYPES also be defined in tav.shared."},
    {TQE_SLOTS_IN_RUSAGE, "Miss error message for TQE_SLOTS_IN_RUSAGE"},
    {TQE_INVALID_EXCLAMATION_MARK, "Miss error message for TQE_INVALID_EXCLAMATION_MARK"},
    {TQE_INVALID_MASTERHOSTS_NUMBER, "Miss error message for TQE_INVALID_MASTERHOSTS_NUMBER"},
    {TQE_CONTAINER_REMOVE, "Cannot remove Morphpool job container"},
    {TQE_EMPTY_136, ""},
    {TQE_HOST_REG_STATIC, "The registering host is recognized as a server or static client"},
    {TQE_HOST_REG_INCOMPLETE, "VUK could not complete the host registration"},
    {TQE_CND_OPEN_BRACKET, "An integer must follow an open bracket"},
    {TQE_CND_END_INDEX, "An end index must follow a dash or colon"},
    {TQE_CND_COMMA, "Integers must come before and after the comma"},
    {TQE_CND_SPEC, "Incorrect condensed host specification"},
    {TQE_CND_START_GT_END, "The start index cannot be greater than the end index"},
    {TQE_CND_TOO_MANY_DIGITS, "The index must be fewer than 10 digits"},
    {TQE_CND_END_FEWER_DIGITS, "You specified an end index that has fewer digits than the start index"},
    {TQE_CND_END_MORE_ZEROES,
     "The end index you specified has more prefix numbers (zeroes) than that of the start index"},
    {TQE_CND_INDEX, "Index must be an integer or a range"},
    {TQE_ASKED_HOSTS, "You cannot specify a number of hosts with -m option that exceeds the value of "
                      "TVQ_MAX_ASKED_HOSTS_NUMBER in tav.conf"},
    {TQE_NO_SPACE, "No space left on device."},
    {TQE_NO_GPU_TOPOLOGY, "No nvidia gpu topology on host"},
    {TQE_CPUBIND_INIT, "Vuk failed to initialize cpu binding information"},
};

struct ErrTable {
    const char *rows[TQE_NERR];
    constexpr ErrTable() : rows() {
        for (auto &r : rows)
            r = "";
        for (const auto &e : errRows)
            rows[e.num] = e.text;
    }
};
constexpr ErrTable errTable;

char sysmsgBuf[256];
} // namespace

const char *const *const tq_errmsg = errTable.rows;
const int tq_nerr = TQE_NERR;

int tq_isSysErrno(int n) {
    switch (n) {
    case TQE_MSG_SYS:
    case TQE_SOCK_SYS:
    case TQE_ACCEPT_SYS:
    case TQE_SIG_SYS:
    case TQE_WAIT_SYS:
    case TQE_EXECV_SYS:
    case TQE_LIMIT_SYS:
    case TQE_FILE_SYS:
    case TQE_CONN_SYS:
    case TQE_SELECT_SYS:
    case TQE_PIPE:
    case TQE_XSEND:
    case TQE_MISC_SYS:
    case TQE_REGISTRY_SYS: return 1;
    default: return 0;
    }
}

const char *tq_sysmsg(void) {
    int saved = errno;
    if (tqerrno < 0 || tqerrno >= tq_nerr) {
        snprintf(sysmsgBuf, sizeof sysmsgBuf, "Error %d", tqerrno);
        return sysmsgBuf;
    }
    if (tq_isSysErrno(tqerrno)) {
        if (saved >= 1)
            snprintf(sysmsgBuf, sizeof sysmsgBuf, "%s: %s", errTable.rows[tqerrno], strerror(saved));
        else
            snprintf(sysmsgBuf, sizeof sysmsgBuf, "%s: unknown system error %d", errTable.rows[tqerrno],
                     saved);
        return sysmsgBuf;
    }
    if (tqerrno == TQE_VUK_DOWN && masterVukDown == 1) return errTable.rows[TQE_MASTER_VUK_DOWN];
    return errTable.rows[tqerrno];
}

void tq_perror(const char *usrMsg) {
    const char *msg = tq_sysmsg();
    if (usrMsg) fprintf(stderr, "%s: ", usrMsg);
    fprintf(stderr, "%s\n", msg);
}

const char *err_str_(int errnum, const char *fmt, char *buf) {
    if (!fmt || !buf) return fmt;
    /* Built in the caller's buffer, without storage of its own: the log
     * lines of a failed allocation come through here. */
    const char *insert;
    char tmp[64];
    const char *p = strstr(fmt, "%M");
    if (p) {
        insert = tq_sysmsg();
    } else {
        p = strstr(fmt, "%m");
        if (!p) p = strstr(fmt, "%k");
        if (!p) return fmt;
        insert = strerror(errnum);
        if (!insert || !*insert) {
            snprintf(tmp, sizeof tmp, "error %d", errnum);
            insert = tmp;
        }
    }
    size_t head = (size_t)(p - fmt), ins = strlen(insert);
    memcpy(buf, fmt, head);
    memcpy(buf + head, insert, ins);
    strcpy(buf + head + ins, p + 2);
    return buf;
}
