/* The batch error numbers: one row per number, from 0 up without a gap, each
 * with its name and its message text.  The replies of the master batch
 * daemon carry the same numbers.  This file has no include guard: it is read
 * with TVQ_ERROR(name, number, text) defined: for the names (tvq.error.h)
 * and for the message and catalogue tables (tvq.errmsg.cpp), so a number,
 * its name and its text are written in one place only.
 *
 * Rows named TVQE_ERROR_n, TVQE_UNKNOWN_n, TVQE_RESERVED_n and TVQE_BLANK_n
 * are numbers without a text of their own; the TVQE_UNKNOWN_n ones (never
 * given out by this system) carry the text a number outside the table
 * gets. */
TVQ_ERROR(TVQE_NO_ERROR, 0, "No error")
TVQ_ERROR(TVQE_NO_JOB, 1, "No matching job found")
TVQ_ERROR(TVQE_NOT_STARTED, 2, "Job has not started yet")
TVQ_ERROR(TVQE_STARTED, 3, "Job has already started")
TVQ_ERROR(TVQE_FINISHED, 4, "Job has already finished")
TVQ_ERROR(TVQE_ERROR_5, 5, "Error 5")
TVQ_ERROR(TVQE_DEPEND_SYNTAX, 6, "Dependency condition syntax error")
TVQ_ERROR(TVQE_QUEUE_NO_EXCLUSIVE, 7, "Queue does not accept EXCLUSIVE jobs")
TVQ_ERROR(TVQE_ROOT_SUBMIT_DISABLED, 8, "Root job submission is disabled")
TVQ_ERROR(TVQE_MIGRATING, 9, "Job is already being migrated")
TVQ_ERROR(TVQE_NOT_CHKPNTABLE, 10, "Job is not checkpointable")
TVQ_ERROR(TVQE_NO_OUTPUT, 11, "No output so far")
TVQ_ERROR(TVQE_NO_JOBID, 12, "No job Id can be used now")
TVQ_ERROR(TVQE_ONLY_INTERACTIVE, 13, "Queue only accepts interactive jobs")
TVQ_ERROR(TVQE_NO_INTERACTIVE, 14, "Queue does not accept interactive jobs")
TVQ_ERROR(TVQE_NO_USERS_DEFINED, 15, "No user is defined in the tvq.users file")
TVQ_ERROR(TVQE_BAD_USER, 16, "Unknown user")
TVQ_ERROR(TVQE_PERMISSION, 17, "User permission denied")
TVQ_ERROR(TVQE_BAD_QUEUE, 18, "No such queue")
TVQ_ERROR(TVQE_QUEUE_NAME_NEEDED, 19, "Queue name must be specified")
TVQ_ERROR(TVQE_QUEUE_CLOSED, 20, "Queue has been closed")
TVQ_ERROR(TVQE_QUEUE_WINDOW_CLOSED, 21, "Not activated because queue windows are closed")
TVQ_ERROR(TVQE_QUEUE_USER_REFUSED, 22, "User cannot use the queue")
TVQ_ERROR(TVQE_BAD_HOST, 23, "Bad host name, host group name or cluster name")
TVQ_ERROR(TVQE_TOO_MANY_PROCS, 24, "Too many processors requested")
TVQ_ERROR(TVQE_NO_HPARTS, 25, "No host partition defined in the system")
TVQ_ERROR(TVQE_BAD_HPART, 26, "No such host partition")
TVQ_ERROR(TVQE_NO_GROUPS, 27, "No user/host group defined in the system")
TVQ_ERROR(TVQE_BAD_GROUP, 28, "No such user/host group or cluster name")
TVQ_ERROR(TVQE_HOST_NOT_IN_QUEUE, 29, "Host or host group is not used by the queue")
TVQ_ERROR(TVQE_USER_JOB_SLOTS, 30, "Queue does not have enough per-user job slots")
TVQ_ERROR(TVQE_HOST_MORE_SUITABLE, 31, "Current host is more suitable at this time")
TVQ_ERROR(TVQE_BAD_CHKLOG, 32, "Checkpoint log is not found or is corrupted")
TVQ_ERROR(TVQE_PROC_JOB_SLOTS, 33, "Queue does not have enough per-processor job slots")
TVQ_ERROR(TVQE_NON_TAV_HOST, 34, "Request from non-TAV host rejected")
TVQ_ERROR(TVQE_BAD_ARG, 35, "Bad argument")
TVQ_ERROR(TVQE_BAD_TIME, 36, "Bad time specification")
TVQ_ERROR(TVQE_START_AFTER_TERM, 37, "Start time is later than termination time")
TVQ_ERROR(TVQE_BAD_CPULIMIT, 38, "Bad CPU limit specification")
TVQ_ERROR(TVQE_QUEUE_HARD_LIMIT, 39, "Cannot exceed queue's hard limit(s)")
TVQ_ERROR(TVQE_EMPTY_JOB, 40, "Empty job")
TVQ_ERROR(TVQE_BAD_SIGNAL, 41, "Signal not supported")
TVQ_ERROR(TVQE_BAD_JOB_NAME, 42, "Bad job name")
TVQ_ERROR(TVQE_QUEUE_JOB_LIMIT, 43, "The destination queue has reached its job limit")
TVQ_ERROR(TVQE_TERM_TIME_PAST, 44, "Job termination time cannot be in the past")
/* Event log: a type keyword or number without a record. */
TVQ_ERROR(TVQE_UNKNOWN_EVENT, 45, "Unknown event")
/* Event log: a malformed record line. */
TVQ_ERROR(TVQE_EVENT_FORMAT, 46, "Bad event format")
TVQ_ERROR(TVQE_EOF, 47, "End of file")
TVQ_ERROR(TVQE_ERROR_48, 48, "Error 48")
TVQ_ERROR(TVQE_ERROR_49, 49, "Error 49")
TVQ_ERROR(TVQE_HUB_INTERNAL, 50, "Master batch daemon internal error")
TVQ_ERROR(TVQE_SPOKE_INTERNAL, 51, "Server batch daemon internal error")
TVQ_ERROR(TVQE_INTERNAL, 52, "Batch library internal error")
/* A base library call failed: the reason is in tqerrno. */
TVQ_ERROR(TVQE_TQ_CALL, 53, "Failed in an TAV library call")
/* A system call failed: the reason is in errno. */
TVQ_ERROR(TVQE_SYS_CALL, 54, "System call failed")
TVQ_ERROR(TVQE_NO_MEM, 55, "Cannot allocate memory")
TVQ_ERROR(TVQE_SERVICE_NOT_REG, 56, "Batch service not registered")
TVQ_ERROR(TVQE_NO_SHAREDIR, 57, "TVQ_SHAREDIR not defined")
TVQ_ERROR(TVQE_CHKPNT_CALL, 58, "Checkpoint system call failed")
TVQ_ERROR(TVQE_DAEMON_FORK, 59, "Batch daemon cannot fork")
TVQ_ERROR(TVQE_PROTOCOL, 60, "Batch protocol error")
TVQ_ERROR(TVQE_XDR, 61, "XDR encode/decode error")
TVQ_ERROR(TVQE_PORT_BIND, 62, "Fail to bind to an appropriate port number")
TVQ_ERROR(TVQE_COMM_TIMEOUT, 63, "Contacting batch daemon: Communication timeout")
TVQ_ERROR(TVQE_CONNECT_TIMEOUT, 64, "Timeout on connect call to server")
TVQ_ERROR(TVQE_CONNECT_REFUSED, 65, "Connection refused by server")
TVQ_ERROR(TVQE_ALREADY_CONNECTED, 66, "Server connection already exists")
TVQ_ERROR(TVQE_NOT_CONNECTED, 67, "Server is not connected")
TVQ_ERROR(TVQE_EXEC_HOST_UNREACHABLE, 68, "Unable to contact execution host")
TVQ_ERROR(TVQE_IN_PROGRESS, 69, "Operation is in progress")
TVQ_ERROR(TVQE_USER_SLOTS, 70, "User or one of user's groups does not have enough job slots")
TVQ_ERROR(TVQE_ERROR_71, 71, "Error 71")
TVQ_ERROR(TVQE_BAD_NQS_SPEC, 72, "Bad specification for an NQS job")
TVQ_ERROR(TVQE_UNKNOWN_73, 73, "Unknown batch system error number 73")
TVQ_ERROR(TVQE_BAD_CALENDAR, 74, "Bad calendar name")
TVQ_ERROR(TVQE_NO_CALENDAR_MATCH, 75, "No matching calendar found")
TVQ_ERROR(TVQE_NO_CALENDARS, 76, "No calendar defined in the system")
TVQ_ERROR(TVQE_BAD_TIME_EXPR, 77, "Bad time expression")
TVQ_ERROR(TVQE_CALENDAR_EXISTS, 78, "Calendar already exists")
TVQ_ERROR(TVQE_CALENDAR_DISABLED, 79, "Calendar feature disabled")
TVQ_ERROR(TVQE_RUNNING_JOB_OPTIONS, 80, "Cannot change job options for a running job")
TVQ_ERROR(TVQE_MODIFY_NOT_USED, 81, "Modified parameters have not been used")
TVQ_ERROR(TVQE_RUN_ONCE, 82, "Job cannot be run more than once")
TVQ_ERROR(TVQE_BAD_CLUSTER, 83, "Unknown cluster name or cluster master")
TVQ_ERROR(TVQE_REPETITIVE_PENDING, 84, "Job is repetitive; No action on pending job")
TVQ_ERROR(TVQE_REPETITIVE_RUNNING, 85, "Job is repetitive; Current running turn is being terminated")
TVQ_ERROR(TVQE_MODIFY_IN_USE, 86, "Modified parameters are being used")
TVQ_ERROR(TVQE_AFS_TOKENS, 87, "Fail to get new AFS tokens on server")
TVQ_ERROR(TVQE_BAD_EVENT, 88, "No such event")
TVQ_ERROR(TVQE_NO_EVENT_MATCH, 89, "No matching event found")
TVQ_ERROR(TVQE_NO_EVENTS, 90, "No event defined in the system")
TVQ_ERROR(TVQE_HOST_JOB_SLOTS, 91, "Queue does not have enough per-host job slots")
TVQ_ERROR(TVQE_ERROR_92, 92, "Error 92")
TVQ_ERROR(TVQE_ERROR_93, 93, "Error 93")
TVQ_ERROR(TVQE_ERROR_94, 94, "Error 94")
TVQ_ERROR(TVQE_BAD_RESREQ, 95, "Bad resource requirement syntax")
TVQ_ERROR(TVQE_NO_ELIGIBLE_HOST, 96, "Not enough host(s) currently eligible")
/* Configuration readers: the reader returns no result. */
TVQ_ERROR(TVQE_CONF_FATAL, 97, "Error 97")
/* Configuration readers: something was ignored; the read goes on. */
TVQ_ERROR(TVQE_CONF_WARNING, 98, "Error 98")
TVQ_ERROR(TVQE_CALENDAR_IN_CONF, 99, "Calendar used by configuration files cannot be modified")
TVQ_ERROR(TVQE_CALENDAR_BY_JOB, 100, "Calendar created by job cannot be modified")
TVQ_ERROR(TVQE_MOVE_TOP_POLICY, 101, "Can only move to top under FAIRSHARE or HOST PARTITION policy")
TVQ_ERROR(TVQE_NO_RESOURCES, 102, "No resource defined")
TVQ_ERROR(TVQE_BAD_RESOURCE, 103, "Bad resource name")
TVQ_ERROR(TVQE_REPETITIVE_INTERACTIVE, 104, "Repetitive job cannot be interactive")
TVQ_ERROR(TVQE_INTERACTIVE_RERUN, 105, "Interactive job cannot be rerunnable")
TVQ_ERROR(TVQE_PTY_INFILE, 106, "Input file not allowed with pseudo-terminal")
TVQ_ERROR(TVQE_UNKNOWN_107, 107, "Unknown batch system error number 107")
TVQ_ERROR(TVQE_NO_SUBMIT_HOST, 108,
          "Cannot find restarted or newly submitted job's submission host and host type")
TVQ_ERROR(TVQE_ERROR_109, 109, "Error 109")
TVQ_ERROR(TVQE_NOT_IN_UGROUP, 110, "User not in the specified user group")
TVQ_ERROR(TVQE_NORVASK_OP, 111, "Operation not supported for a Norvask job")
TVQ_ERROR(TVQE_NORVASK_PERMISSION, 112, "Permission denied for a Norvask job")
TVQ_ERROR(TVQE_SYS_CALENDAR_EXISTS, 113, "System reserved calendar already exists")
TVQ_ERROR(TVQE_QUEUE_RESERVE_LIMIT, 114, "Cannot exceed queue's resource reservation")
TVQ_ERROR(TVQE_BAD_HOST_SPEC, 115, "Bad host specification")
TVQ_ERROR(TVQE_CALENDAR_SPEC, 116, "Calendar specification error")
TVQ_ERROR(TVQE_CALENDAR_VOID, 117, "Calendar in use, changing state to 'void'.")
TVQ_ERROR(TVQE_CALENDAR_CYCLE, 118, "Cyclic calendar dependency, not modified")
TVQ_ERROR(TVQE_BAD_UGROUP, 119, "Bad user group name")
TVQ_ERROR(TVQE_XSEND_ABORTED, 120, "Request aborted by xsend")
TVQ_ERROR(TVQE_BAD_EXCEPTION_HANDLER, 121, "Bad exception handler syntax")
TVQ_ERROR(TVQE_BAD_EXCEPTION_COND, 122, "Bad exception condition specification")
TVQ_ERROR(TVQE_BAD_ACTION, 123, "Bad or invalid action specification")
TVQ_ERROR(TVQE_HAS_DEPENDENTS, 124, "Has dependent jobs")
TVQ_ERROR(TVQE_GROUP_EXISTS, 125, "Group exists")
TVQ_ERROR(TVQE_NO_JGRP, 126, "Job group does not exist")
TVQ_ERROR(TVQE_JGRP_HAS_JOBS, 127, "Job group contains jobs")
TVQ_ERROR(TVQE_JGRP_BAD_SIGNAL, 128, "Unknown job group control signal")
TVQ_ERROR(TVQE_BAD_JGRP, 129, "Bad or empty job group name")
TVQ_ERROR(TVQE_ON_JOB_ARRAY, 130, "Cannot operate on job array")
TVQ_ERROR(TVQE_SUSPENDED_JOB, 131, "Operation not supported for a suspended job")
TVQ_ERROR(TVQE_FORWARDED_JOB, 132, "Operation not supported for a forwarded job")
TVQ_ERROR(TVQE_JGRP_HOLD, 133, "Group is in HOLD")
TVQ_ERROR(TVQE_BAD_ARRAY_INDEX, 134, "Job array index error")
TVQ_ERROR(TVQE_ARRAY_INDEX_LARGE, 135, "Job array index too large")
TVQ_ERROR(TVQE_NO_ARRAY, 136, "Job array does not exist")
TVQ_ERROR(TVQE_CALENDAR_VOID_MODIFY, 137, "Void calendar cannot be modified")
TVQ_ERROR(TVQE_JOB_EXISTS, 138, "Job exists")
TVQ_ERROR(TVQE_ELEMENT_JOB, 139, "Cannot operate on element job")
TVQ_ERROR(TVQE_BAD_JOBID, 140, "Bad jobId")
TVQ_ERROR(TVQE_ARRAY_RENAME, 141, "Change job name is not allowed for job array")
TVQ_ERROR(TVQE_BAD_FRAME_EXPR, 142, "Bad frame expression")
TVQ_ERROR(TVQE_FRAME_INDEX_LONG, 143, "Frame index too long")
TVQ_ERROR(TVQE_FRAME_INDEX_SYNTAX, 144, "Frame index syntax error")
TVQ_ERROR(TVQE_CHILD_DIED, 145, "Child process died")
TVQ_ERROR(TVQE_NOT_IN_PROJECT, 146, "Invoker is not in specified project group")
TVQ_ERROR(TVQE_NO_HOST_GROUPS, 147, "No host group defined in the system")
TVQ_ERROR(TVQE_NO_USER_GROUPS, 148, "No user group defined in the system")
TVQ_ERROR(TVQE_BAD_JOBID_INDEX, 149, "Unknown jobid index file format")
TVQ_ERROR(TVQE_SPOOL_NO_SOURCE, 150, "Source file for spooling does not exist")
TVQ_ERROR(TVQE_SPOOL_HOSTS_MAX, 151, "Number of failed spool hosts reached max")
TVQ_ERROR(TVQE_SPOOL_COPY, 152, "Spool copy failed for this host")
TVQ_ERROR(TVQE_SPOOL_FORK, 153, "Fork for spooling failed")
TVQ_ERROR(TVQE_SPOOL_STATUS, 154, "Status of spool child is not available")
TVQ_ERROR(TVQE_SPOOL_CHILD_FAILED, 155, "Spool child terminated with failure")
TVQ_ERROR(TVQE_SPOOL_NO_HOST, 156, "Unable to find a host for spooling")
TVQ_ERROR(TVQE_SPOOL_NO_DIR, 157, "Cannot get $JOB_SPOOL_DIR for this host")
TVQ_ERROR(TVQE_SPOOL_DELETE, 158, "Cannot delete spool file for this host")
TVQ_ERROR(TVQE_BAD_USER_PRIORITY, 159, "Bad user priority")
TVQ_ERROR(TVQE_NO_PRIORITY_CONTROL, 160, "Job priority control undefined")
TVQ_ERROR(TVQE_REQUEUED, 161, "Job has already been requeued")
TVQ_ERROR(TVQE_REMOTE_KILL_REQUEUE, 162, "Remote job cannot be kill-requeued from the execution cluster")
TVQ_ERROR(TVQE_ARRAY_NQS, 163, "Array job cannot be submitted to a NQS queue")
TVQ_ERROR(TVQE_NO_MESSAGE, 164, "No message available")
TVQ_ERROR(TVQE_NOT_REGULAR_FILE, 165, "Not a regular file")
TVQ_ERROR(TVQE_HUB_CREATE_FILES, 166, "HUB fail to create files in the directory")
TVQ_ERROR(TVQE_DATA_TRANSFER, 167, "Fail to transfer data")
TVQ_ERROR(TVQE_MSG_DATA_LIMIT, 168, "Exceed the limit on data transferring of a msg")
TVQ_ERROR(TVQE_CHUNK_JOB_OP, 169, "Cannot perform this operation on a running/waiting chunk job")
TVQ_ERROR(TVQE_JSCRIBED_CONNECTED, 170, "Another jscribed is already connected")
TVQ_ERROR(TVQE_MULTI_FIRST_HOSTS, 171, "Multiple first execution hosts specified")
TVQ_ERROR(TVQE_FIRST_HOST_ALL, 172,
          "Host group with only \"all\" or \"allremote\" specified as first execution host")
TVQ_ERROR(TVQE_FIRST_HOST_HPART, 173, "Host partition specified as first execution host")
TVQ_ERROR(TVQE_FIRST_HOST_OTHERS, 174, "\"others\" specified as first execution host")
TVQ_ERROR(TVQE_REMOTE_QUEUE_HOST, 175, "Cannot specify execution host to a remote only queue")
TVQ_ERROR(TVQE_REMOTE_QUEUE_REPETITIVE, 176, "Cannot submit a repetitive job to a remote only queue")
TVQ_ERROR(TVQE_REMOTE_QUEUE_CHKPNT, 177, "Cannot submit a chkpnt job to a remote only queue")
TVQ_ERROR(TVQE_REMOTE_QUEUE_EXCEPTION, 178, "Cannot submit a job with exceptions to a remote only queue")
TVQ_ERROR(TVQE_REMOTE_QUEUE_TIME_EVENT, 179, "Cannot submit a job with time events to a remote only queue")
TVQ_ERROR(TVQE_TOO_FEW_PROCS, 180, "Too few processors requested")
TVQ_ERROR(TVQE_RUNNING_JOB_PARAMS, 181,
          "Only the following parameters can be used to modify a running job: -c, -M, -W, -o, -e, -r, -We, "
          "-We+, -Wep, -rnc, -v, -oo, -eo, -Jd")
TVQ_ERROR(TVQE_REMOTE_RUNNING_MODIFY, 182, "Cannot modify the parameters of a remote running job")
TVQ_ERROR(TVQE_RUNNING_CPULIMIT, 183,
          "You must set TVQ_JOB_CPULIMIT in tav.conf to modify the CPU limit of a running job")
TVQ_ERROR(TVQE_RUNNING_MEMLIMIT, 184,
          "You must set TVQ_JOB_MEMLIMIT in tav.conf to modify the memory limit of a running job")
TVQ_ERROR(TVQE_ERRFILE_RENAME, 185,
          "No error file specified before job dispatch. Error file does not exist, so error file name cannot "
          "be changed")
TVQ_ERROR(TVQE_HOST_LOCKED, 186, "The host is locked by master VUK")
TVQ_ERROR(TVQE_BAD_WARNING_TIME, 187, "The action warning time is not valid")
TVQ_ERROR(TVQE_WARNING_BOTH, 188, "You must specify both a warning action and an action warning time")
TVQ_ERROR(TVQE_ARRAY_DEPEND_SIZE, 189, "Dependent job arrays must be the same size")
TVQ_ERROR(TVQE_RSV_NOT_ENOUGH_SLOTS, 190, "Not enough slots in the specified time window")
TVQ_ERROR(TVQE_BAD_RSVID, 191, "Reservation ID is not valid")
TVQ_ERROR(TVQE_RSVID_LIMIT, 192,
          "The maximum number of reservation IDs for the 'system' or the specified user or group has been "
          "reached. The TAV administrator must delete some of the reservation IDs")
TVQ_ERROR(TVQE_NO_HOSTS_EXPORTED, 193, "No hosts exported")
TVQ_ERROR(TVQE_OP_PERMISSION, 194, "You do not have permission to do this operation")
TVQ_ERROR(TVQE_HOST_CLOSED_REMOTE_ADMIN, 195,
          "The host was closed by the a cluster administrator or a remote host group administrator. The host "
          "can only be re-opened by the remote cluster administrator or remote host group administrator.")
TVQ_ERROR(TVQE_SUSPENDED_BY_USER, 196, "Suspended by the user")
TVQ_ERROR(TVQE_SUSPENDED_BY_ADMIN, 197, "Suspended by the administrator")
TVQ_ERROR(TVQE_NOT_LOCAL_HOST, 198, "Not a local host")
TVQ_ERROR(TVQE_LEASE_INACTIVE, 199, "The host's lease is not active")
TVQ_ERROR(TVQE_RESERVE_HOSTS_QUEUE, 200,
          "The resource reservation specifies hosts that are not accessible from this queue")
TVQ_ERROR(TVQE_NONE_EXPORTED, 201, "None of the specified hosts are exported")
TVQ_ERROR(TVQE_RSV_HOSTS_NOT_IN, 202,
          "Specified hosts or host groups do not belong to the advance reservation")
TVQ_ERROR(TVQE_REMOTE_NO_CONNECTION, 203,
          "Operation failed because there is no connection to the remote cluster")
TVQ_ERROR(TVQE_GENERAL_LIMIT, 204, "The operation could exceed configured general resource limits")
TVQ_ERROR(TVQE_TOPOLOGY_PREEMPTIVE, 205,
          "Cannot submit a job with special topology requirement to a preemptive queue")
TVQ_ERROR(TVQE_TOPOLOGY_SLOT_RESERVE, 206,
          "Cannot submit a job with special topology requirement to a queue with slot reservation")
TVQ_ERROR(TVQE_TOPOLOGY_BACKFILL, 207,
          "Cannot submit a job with special topology requirement to a queue with backfill")
TVQ_ERROR(TVQE_RSV_NO_POLICY, 208, "The specified reservation policy does not exist")
TVQ_ERROR(TVQE_RSV_ADMIN_ONLY, 209, "Only root and TAV administrator can create advance reservations")
TVQ_ERROR(TVQE_RSV_NO_PERMISSION, 210, "You do not have permission to create reservations")
TVQ_ERROR(TVQE_RSV_HOST_PERMISSION, 211,
          "You do not have permission to create reservations on the hosts you specified")
TVQ_ERROR(TVQE_RSV_WINDOW_PERMISSION, 212,
          "You do not have permission to create advance reservations for the time window you specified")
TVQ_ERROR(TVQE_RSV_FEATURE_PERMISSION, 213,
          "You do not have permission to create advance reservations for the feature is disabled.")
TVQ_ERROR(TVQE_NO_GENERAL_LIMIT, 214, "There no general limit defined in tvq.resources")
TVQ_ERROR(TVQE_NO_RESOURCE_USAGE, 215, "There no resource usage")
TVQ_ERROR(TVQE_LIMIT_CONVERT, 216, "Convert limit data error")
TVQ_ERROR(TVQE_NO_HOST_FOR_RESREQ, 217, "No host meets the requested resource requirements")
TVQ_ERROR(TVQE_ARRAY_ELEMENT_JGRP, 218, "Cannot modify job group on element of job array")
TVQ_ERROR(TVQE_JGRP_SLA_COMBINE, 219, "Cannot combine modify job group or service class option with others")
TVQ_ERROR(TVQE_NO_SLA, 220, "Service class does not exist")
TVQ_ERROR(TVQE_SLA_JGRP_MODIFY, 221, "Modify job group for job in service class is not supported")
TVQ_ERROR(TVQE_SLA_NOT_MEMBER, 222, "User or user group is not a member of the specified service class")
TVQ_ERROR(TVQE_NO_EXCEPTIONAL_HOST, 223, "There is no exceptional host found")
TVQ_ERROR(TVQE_BAD_WARNING_ACTION, 224, "The warning action (signal) is not valid")
TVQ_ERROR(TVQE_EXTSCHED_SYNTAX, 225, "Extsched option syntax error")
TVQ_ERROR(TVQE_REMOTE_QUEUE_SLA, 226, "Remote only queues don't accept SLA submission")
TVQ_ERROR(TVQE_ARRAY_ELEMENT_SLA, 227, "Cannot modify service class on element of job array")
TVQ_ERROR(TVQE_JGRP_SLA_MODIFY, 228, "Modify service class for job in job group is not supported")
TVQ_ERROR(TVQE_PEND_JOB_THRESHOLD, 229, "Pending job threshold reached")
TVQ_ERROR(TVQE_JOB_QUERY_LIMIT, 230, "System concurrent job query exceeded. Try again later.")
TVQ_ERROR(TVQE_FEATURE_DISABLED, 231, "Feature not enabled")
TVQ_ERROR(TVQE_HOST_IN_GROUP, 232, "Host is already a member of group.")
TVQ_ERROR(TVQE_NOT_DYNAMIC_HOST, 233, "Host is not a dynamic host.")
TVQ_ERROR(TVQE_NOT_HGHOSTADD, 234, "Host was not added with jcontrol hghostadd.")
TVQ_ERROR(TVQE_JOB_INFO_FILE, 235, "Cannot create job info file")
TVQ_ERROR(TVQE_RUSAGE_OR_DISPATCHED, 236,
          "Cannot change rusage to a new || (or) expression after the job was dispatched")
TVQ_ERROR(TVQE_BAD_HOST_GROUP, 237, "Bad host group name")
TVQ_ERROR(TVQE_BAD_HOST_NAME, 238, "Bad host name")
TVQ_ERROR(TVQE_DESKTOP_CLUSTER, 239, "Operation not supported for desktop cluster")
TVQ_ERROR(TVQE_CANTREL_STATUS, 240,
          "The status of its parent cantrel job or cantrel job group or trov status is not normal")
TVQ_ERROR(TVQE_PARTITION_NO_CPU, 241, "Partition has no cpu allocated")
TVQ_ERROR(TVQE_PARTITION_ONLINE, 242,
          "You cannot submit an online job to this partition. You can only submit online jobs to an ONLINE "
          "type partition")
TVQ_ERROR(TVQE_PARTITION_BATCH, 243,
          "You cannot submit a batch job to this partition. You can only submit batch jobs to a BATCH type "
          "partition")
TVQ_ERROR(TVQE_UNKNOWN_244, 244, "Unknown batch system error number 244")
TVQ_ERROR(TVQE_UNKNOWN_245, 245, "Unknown batch system error number 245")
TVQ_ERROR(TVQE_CANTREL_JOB, 246, "Operation is not allowed for Cantrel job")
TVQ_ERROR(TVQE_BEGIN_PAST, 247, "The begin time is not later than current time")
TVQ_ERROR(TVQE_END_PAST, 248, "The end time is not later than current time")
/* A host pattern that no regular expression stands for. */
TVQ_ERROR(TVQE_BAD_REGEXP, 249, "Bad regular expression")
TVQ_ERROR(TVQE_HGROUP_REGEXP, 250,
          "Cannot add/delete host dynamically to a host group having regular expression")
TVQ_ERROR(TVQE_HGROUP_NO_MEMBER, 251, "Host group has no member")
TVQ_ERROR(TVQE_NO_APP, 252, "No such application profile")
TVQ_ERROR(TVQE_APP_PROC_REJECT, 253, "Processor request rejected by application profile")
TVQ_ERROR(TVQE_APP_PROCLIMIT_QUEUE, 254, "Application profile proclimit rejected by queue")
TVQ_ERROR(TVQE_APP_NAME_LONG, 255, "Application profile name is too long")
TVQ_ERROR(TVQE_APP_QUEUE_HARD_LIMIT, 256,
          "Application profile level limits cannot exceed queue's hard limit(s)")
TVQ_ERROR(TVQE_APP_DEFAULT_REMOVE, 257, "Cannot remove default application profile")
TVQ_ERROR(TVQE_NO_WORK_RUNNING, 258,
          "There is currently no work running. This host will open when workload is submitted")
TVQ_ERROR(TVQE_REMOTE_HOST_LOCAL_GROUP, 259,
          "Host is a remote host. Remote hosts cannot be added to a local host group.")
TVQ_ERROR(TVQE_SLA_EXCLUSIVE_ONLY, 260, "Exclusive SLA only accepts exclusive job")
TVQ_ERROR(TVQE_SLA_NON_EXCLUSIVE_ONLY, 261, "Specified SLA only accepts non-exclusive job")
TVQ_ERROR(TVQE_SAMPLING_STARTED, 262,
          "Performance metric sampling has already been started. Use setperiod to reset sampling period, or "
          "use stop to stop it.")
TVQ_ERROR(TVQE_SAMPLING_NOT_STARTED, 263, "Performance metric sampling has not been started.")
TVQ_ERROR(TVQE_SAMPLING_PERIOD_SET, 264,
          "Current sampling period has already been set to %%s,seconds. Ignored...")
TVQ_ERROR(TVQE_SPOOL_DIR_DISABLED, 265, "Default Spool Directory is disabled")
TVQ_ERROR(TVQE_APS_QUEUE_MOVE, 266, "Job is in an absolute priority enabled queue.  Cannot jfront/jrear.")
TVQ_ERROR(TVQE_NOT_APS_QUEUE, 267, "Job is not in an absolute priority enabled queue")
TVQ_ERROR(TVQE_BAD_APS_VALUE, 268, "Incorrect absolute priority value string")
TVQ_ERROR(TVQE_APS_UNDEFINED, 269, "Either system APS priority or ADMIN factor must be defined for this job")
TVQ_ERROR(TVQE_SLA_APS_FS, 270, "Jobs cannot belong to both an SLA and an APS queue for which FS is a factor")
TVQ_ERROR(TVQE_APS_COMBINE, 271, "Cannot combine -aps with other options")
TVQ_ERROR(TVQE_APS_RANGE, 272, "The ADMIN factor or system APS value specified is out of range")
TVQ_ERROR(TVQE_APS_ZERO, 273, "ADMIN factors and system APS values cannot be set to zero")
TVQ_ERROR(TVQE_GAX_PORT, 274, "GAX port number unknown")
TVQ_ERROR(TVQE_GAX_TIMEOUT, 275, "GAX time out")
TVQ_ERROR(TVQE_GAX_IO, 276, "GAX I/O error")
TVQ_ERROR(TVQE_GAX_INTERNAL, 277, "GAX internal failure")
TVQ_ERROR(TVQE_OUTSIDE_TAV, 278, "Cannot run outside TAV")
TVQ_ERROR(TVQE_VALIDATE_JOBID, 279, "Validation failed due to incorrect job ID or job index")
TVQ_ERROR(TVQE_VALIDATE_HOST, 280, "Validation failed due to incorrect host selection")
TVQ_ERROR(TVQE_VALIDATE_USER, 281, "Validation failed due to incorrect user")
TVQ_ERROR(TVQE_TASK_EXEC, 282, "Failed while executing tasks")
TVQ_ERROR(TVQE_TASK_WAIT, 283, "Failed while waiting for tasks to finish")
TVQ_ERROR(TVQE_UNKNOWN_284, 284, "Unknown batch system error number 284")
TVQ_ERROR(TVQE_CMD_INTEGRITY, 285, "Integrity check of submitted command failed")
TVQ_ERROR(TVQE_DAF_DISABLED, 286, "Distributed Application Framework disabled")
TVQ_ERROR(TVQE_BAD_RUNTIME, 287, "Bad runtime specification")
TVQ_ERROR(TVQE_RUNLIMIT_RATIO, 288, "RUNLIMIT: Cannot exceed RUNTIME*JOB_RUNLIMIT_RATIO")
TVQ_ERROR(TVQE_RUNTIME_QUEUE_LIMIT, 289, "RUNTIME: Cannot exceed the hard runtime limit in the queue")
TVQ_ERROR(TVQE_RUNLIMIT_NOT_SET, 290, "RUNLIMIT: Is not set by command line")
TVQ_ERROR(TVQE_CWD_TOO_LONG, 291, "Current working directory name too long")
TVQ_ERROR(TVQE_JGRP_LIMIT_PARENT, 292,
          "Job group limit must be less or equal to the limit of the parent group")
TVQ_ERROR(TVQE_JGRP_LIMIT_CHILD, 293,
          "Cannot set job group limit because there is at least one child group that has higher limit, or "
          "has no limit at all")
TVQ_ERROR(TVQE_ARRAY_END_INDEX, 294, "You must specify a job array end index")
TVQ_ERROR(TVQE_MOD_ALL_JOBS, 295,
          "You must set TVQ_MOD_ALL_JOBS=y in tav.conf to modify the run time of a running job")
TVQ_ERROR(TVQE_SUCCESS_EXIT_RANGE, 296, "TVQ_SUCCESS_EXIT_VALUES value should be an integer between 0-255")
TVQ_ERROR(TVQE_SUCCESS_EXIT_REPEATED, 297, "TVQ_SUCCESS_EXIT_VALUES value is repeated")
TVQ_ERROR(TVQE_SUCCESS_EXIT_NONE, 298, "TVQ_SUCCESS_EXIT_VALUES has no valid values")
TVQ_ERROR(TVQE_REQUEUE_NOT_INT, 299, "Requeue exit value is not an integer between 0-255")
TVQ_ERROR(TVQE_REQUEUE_REPEATED, 300, "Requeue exit value is repeated")
TVQ_ERROR(TVQE_REQUEUE_WITH_ALL, 301, "Requeue exit value with \"all\"")
TVQ_ERROR(TVQE_REQUEUE_WITHOUT_ALL, 302, "Requeue exit value without \"all\"")
TVQ_ERROR(TVQE_REQUEUE_NO_VALID, 303, "No valid requeue exit values")
TVQ_ERROR(TVQE_NO_JGRP_MATCH, 304, "No matching job group found")
TVQ_ERROR(TVQE_RUSAGE_NON_CONSUMABLE, 305, "Non-consumable resource in the RUSAGE section")
TVQ_ERROR(TVQE_RSV_EXEC_SYNTAX, 306, "Bad syntax in Advance Reservation -exec option string")
TVQ_ERROR(TVQE_RSV_EVENT_TYPE, 307, "Unknown Advance Reservation event type")
TVQ_ERROR(TVQE_RSV_CMD_OFFSET, 308, "Pre- and Post-Advance Reservation commands cannot have postive offsets")
TVQ_ERROR(TVQE_RSV_PRE_CMD_START, 309,
          "In user created Advance Reservations, a pre- command cannot start before the Advance Reservation "
          "start time")
TVQ_ERROR(TVQE_RSV_CMD_COUNT, 310,
          "At most one pre- command and one post- command is permitted for an Advance Reservation")
TVQ_ERROR(TVQE_RSV_BAD_ID, 311, "Advance reservation ID is not valid")
TVQ_ERROR(TVQE_RSV_NOT_RECURRING, 312, "Only recurring advance reservations can be disabled")
TVQ_ERROR(TVQE_RSV_ACTIVE_MODIFY, 313, "Cannot modify an active advance reservation")
TVQ_ERROR(TVQE_NO_HOST_SLOTS, 314, "Host slots are not available")
TVQ_ERROR(TVQE_RSV_WINDOW_RESOURCES, 315, "Not enough resources are available to modify the time window")
TVQ_ERROR(TVQE_RSV_RES_WITHOUT_COUNT, 316,
          "When using a resource requirement string (-R) to add resources to an advance reservation, you "
          "must also specify the number of resources required (-n)")
TVQ_ERROR(TVQE_RSV_NO_SLOT_LEFT, 317,
          "An advance reservation must have at least one slot. Cannot remove requested slots.")
TVQ_ERROR(TVQE_RSV_RECURRING_SWITCH, 318, "Cannot switch between recurring and non-recurring reservations")
TVQ_ERROR(TVQE_RSV_SYSTEM_N, 319, "Cannot specify -n for a system advance reservation")
TVQ_ERROR(TVQE_RSV_BAD_DISABLE, 320, "The disable string specified by -td is not valid")
TVQ_ERROR(TVQE_RSV_NAME_EXISTS, 321, "The specified reservation name exists in the system")
TVQ_ERROR(TVQE_RSV_BAD_NAME, 322, "The specified reservation name is not valid")
TVQ_ERROR(TVQE_RSV_ACTIVE_BEGIN, 323, "Cannot change the start time of an active reservation")
TVQ_ERROR(TVQE_RSV_NAME_REFERENCED, 324, "The specified reservation name is referenced by a job")
TVQ_ERROR(TVQE_RSV_ALREADY_DISABLED, 325, "The reservation is already disabled for the specified period")
TVQ_ERROR(TVQE_RSV_ACTIVE_DISABLE, 326, "A recurring reservation cannot be disabled while it is active")
TVQ_ERROR(
    TVQE_RSV_NONE_OF_HOSTS, 327,
    "None of the specified hosts or host groups belongs to the reservation. Cannot modify the reservation.")
TVQ_ERROR(TVQE_RESREQ_VALID, 328, "Resource requirement string is valid")
TVQ_ERROR(TVQE_RESREQ_INVALID, 329, "Resource requirement string is invalid")
TVQ_ERROR(TVQE_RSV_SLOTS_OCCUPIED, 330,
          "Jobs are occupying slots of the advance reservation. Cannot remove requested slots.")
TVQ_ERROR(TVQE_CHKPNTDIR_LONG, 331,
          "The checkpoint directory including CHKPNTDIR and jobid is longer than 4094 bytes, the job will be "
          "rejected")
TVQ_ERROR(TVQE_RSV_REMOTE_MODIFY, 332, "You cannot modify advance reservations in remote clusters")
TVQ_ERROR(TVQE_REQUEUE_EXCLUDE_PAREN, 333,
          "Requeue exit value must be enclosed in parenthesis following the keyword EXCLUDE")
TVQ_ERROR(TVQE_RSV_DISABLE_PAST, 334, "A reservation cannot be disabled for a date in the past")
TVQ_ERROR(TVQE_RSV_UN_COMBINE, 335,
          "Cannot combine -Un with other options when removing a job from an open advance reservation")
TVQ_ERROR(TVQE_RSV_REMOVE_STARTED, 336,
          "Cannot remove a started job from an open advance reservation while the reservation is active")
TVQ_ERROR(TVQE_TIME_DAY_BOTH, 337, "Invalid time expression: must specify day for both start and end time")
TVQ_ERROR(TVQE_RUSAGE_JOB_QUEUE, 338,
          "Error in rusage section: Job-level resource requirement values must satisfy limits set by the "
          "queue-level resource requirement values")
TVQ_ERROR(TVQE_RUSAGE_APP_QUEUE, 339,
          "Error in rusage section: Application-level resource requirement values must satisfy limits set by "
          "the queue-level resource requirement values")
TVQ_ERROR(TVQE_HOSTS_NOT_IN_QUEUE, 340, "All hosts specified in -m are not used by the queue")
TVQ_ERROR(TVQE_CONDENSED_OPEN_BRACKET, 341, "An integer must follow an open bracket")
TVQ_ERROR(TVQE_CONDENSED_END_INDEX, 342, "An end index must follow a dash or colon")
TVQ_ERROR(TVQE_CONDENSED_COMMA, 343, "Integers must come before and after the comma")
TVQ_ERROR(TVQE_CONDENSED_HOST_SPEC, 344, "Incorrect condensed host specification")
TVQ_ERROR(TVQE_CONDENSED_START_END, 345, "The start index cannot be greater than the end index")
TVQ_ERROR(TVQE_CONDENSED_DIGITS, 346, "The index must be fewer than 10 digits")
TVQ_ERROR(TVQE_CONDENSED_END_DIGITS, 347,
          "You specified an end index that has fewer digits than the start index")
TVQ_ERROR(TVQE_CONDENSED_END_ZEROES, 348,
          "The end index you specified has more prefix numbers (zeroes) than that of the start index")
TVQ_ERROR(TVQE_CONDENSED_INDEX, 349, "Index must be an integer or a range")
TVQ_ERROR(TVQE_HOST_COMMENT_NEEDED, 350,
          "When you open or close a host as a host group administrator, you must use the option -C to add a "
          "comment that indicates why you are opening or closing the host.")
TVQ_ERROR(TVQE_FIRST_HOSTS_NOT_IN_QUEUE, 351,
          "The first execution hosts specified by -m are not used by the queue")
TVQ_ERROR(TVQE_RUNTIME_NOT_STARTED, 352, "Job has not started yet")
TVQ_ERROR(TVQE_NO_ACCUMULATED_RUNTIME, 353, "Accumulated run time of the job is not available")
TVQ_ERROR(TVQE_SSH_INTERACTIVE_ONLY, 354, "SSH feature can only be used for interactive job")
TVQ_ERROR(TVQE_RUNTIME_BELOW_ACCUMULATED, 355, "Run time specification is less than the accumulated run time")
TVQ_ERROR(TVQE_NOTIFY_CMD_LONG, 356, "Job notify command must be less than 4096")
TVQ_ERROR(TVQE_NOT_RESIZABLE, 357, "Job is not resizable")
TVQ_ERROR(TVQE_RESIZE_BAD_HOST, 358, "Incorrect host specified for release")
TVQ_ERROR(TVQE_ERROR_359, 359, "Error 343")
TVQ_ERROR(TVQE_RESIZE_FIRST_HOST, 360, "Cannot release all slots from the first execution host")
TVQ_ERROR(TVQE_RESIZE_IN_PROGRESS, 361, "Request rejected. There is a resize request in progress")
TVQ_ERROR(TVQE_RESIZE_SLOT_COUNT, 362, "Incorrect number of slots specified")
TVQ_ERROR(TVQE_RESIZE_NONE_PENDING, 363, "No pending resize request")
TVQ_ERROR(TVQE_RESIZE_HOSTS_NOT_ALLOC, 364, "Specified hosts not part of the job's allocation")
TVQ_ERROR(TVQE_RESIZE_NO_SLOTS_RELEASED, 365, "No slots released")
TVQ_ERROR(TVQE_RESIZE_JFORCE, 366, "Cannot resize a jforce job")
TVQ_ERROR(TVQE_RESIZE_KEP_SLA, 367, "Resizable job feature is disabled in KEP-enabled SLA")
TVQ_ERROR(TVQE_RESIZE_HOST_UNSUPPORTED, 368, "Job's execution host does not support the resizable feature")
TVQ_ERROR(TVQE_RESIZE_APP_DENIED, 369, "Application profile does not allow resizable job")
TVQ_ERROR(TVQE_LOST_FOUND_HOSTS, 370, "Cannot add/remove \"lost and found\" hosts")
TVQ_ERROR(TVQE_RESIZE_LOST_FOUND, 371, "Cannot resize job while first host is \"lost and found\"")
TVQ_ERROR(TVQE_INVALID_HOST_NAME, 372, "Invalid host name")
TVQ_ERROR(TVQE_AUTORESIZE_APP, 373, "A proper application profile is required by an auto-resizable job")
TVQ_ERROR(TVQE_RESIZE_PENDING_REQUEST, 374, "Cannot resize job because there is a pending resize request")
TVQ_ERROR(TVQE_ASKED_HOSTS_MAX, 375,
          "You cannot specify a number of hosts with -m option that exceeds the value of "
          "TVQ_MAX_ASKED_HOSTS_NUMBER in tav.conf")
TVQ_ERROR(TVQE_HOST_INTERSECTION, 376,
          "ENABLE_HOST_INTERSECTION has been enabled but there is no valid intersection among advance "
          "reservation, user-specified hosts (jsend -m), and queue-specified hosts")
TVQ_ERROR(TVQE_FIRST_HOSTS_NOT_IN_RSV, 377,
          "The first execution hosts specified by -m are not used by advance reservation")
TVQ_ERROR(TVQE_JDEALER_INTERNAL, 378, "Jdealer internal error")
TVQ_ERROR(TVQE_JDEALER_DB_LIB, 379, "Jdealer database library internal error")
TVQ_ERROR(TVQE_JDEALER_DB_ACCESS, 380, "Jdealer could not access the database")
TVQ_ERROR(TVQE_JDEALER_HUB_ACCESS, 381, "Jdealer could not access the jhubd")
TVQ_ERROR(TVQE_BES_SERVER, 382, "The BES server returned an error")
TVQ_ERROR(TVQE_BES_JOB, 383, "This operation is not supported for BES jobs")
TVQ_ERROR(TVQE_BAD_PROJECT_NAME, 384, "You requested feature with an error in the project name")
TVQ_ERROR(TVQE_END_BEFORE_BEGIN, 385, "The end time is not later than start time")
TVQ_ERROR(TVQE_HPART_OVERLAP, 386,
          "The host already belongs to a host group. Host groups generated by a host partition cannot have "
          "overlapping hosts.")
TVQ_ERROR(TVQE_APP_COMPOUND_SLOTS, 387,
          "The application level compound resource requirement causes slot requirements conflict")
TVQ_ERROR(TVQE_QUEUE_COMPOUND_SLOTS, 388,
          "The queue level compound resource requirement causes slot requirements conflict")
TVQ_ERROR(TVQE_RESIZE_COMPOUND, 389,
          "Resizable job cannot have compound or alternative resource requirements")
TVQ_ERROR(TVQE_CU_OVERLAP, 390, "Compute units cannot have overlapping hosts")
TVQ_ERROR(TVQE_CU_CONTAINS_CU, 391, "The compute unit cannot contain other compute units")
TVQ_ERROR(TVQE_CU_CONTAINS_HOST, 392, "The compute unit cannot contain a host or host group as a member")
TVQ_ERROR(TVQE_CU_LOWEST_HOSTS, 393,
          "Only the lowest level compute units are allowed to add hosts as a member")
TVQ_ERROR(TVQE_CU_RUNNING_MODIFY, 394,
          "You cannot modify a compute unit resource requirement when a job is already running")
TVQ_ERROR(TVQE_CU_AUTORESIZE, 395,
          "A compute unit resource requirement cannot be specified for auto resizable jobs")
TVQ_ERROR(TVQE_NO_CU_TYPES, 396, "No COMPUTE_UNIT_TYPES are specified in tvq.params")
TVQ_ERROR(TVQE_NO_CU, 397, "No compute unit defined in tvq.hosts")
TVQ_ERROR(TVQE_BAD_CU, 398, "No such compute unit defined in tvq.hosts")
TVQ_ERROR(TVQE_CU_EXCLUSIVE_QUEUE, 399,
          "The queue must have EXCLUSIVE=CU configured to accept exclusive compute unit jobs")
TVQ_ERROR(TVQE_CU_EXCLUSIVE_LEVEL, 400,
          "The queue is not configured to accept this level of exclusive compute unit jobs in parameter "
          "EXCLUSIVE (tvq.queues)")
TVQ_ERROR(TVQE_CU_EXCLUSIVE_SWITCH, 401,
          "Job cannot be switched due to the exclusive compute unit requirement")
TVQ_ERROR(TVQE_JOB_COMPOUND_SLOTS, 402,
          "Job level compound resource requirement causes slot requirements conflict")
TVQ_ERROR(TVQE_RUSAGE_OR_COMPOUND, 403,
          "\"||\" is used in rusage[] for the queue resource requirement. It is in conflict with the job or "
          "application level compound resource requirement")
TVQ_ERROR(TVQE_CU_BALANCE_MIN_TASK, 404,
          "balance and min_task_per_cu cannot both be used in a compute unit resource requirement")
TVQ_ERROR(TVQE_TS_APP_COMPOUND, 405, "TS jobs cannot use compound resource requirement (application level)")
TVQ_ERROR(TVQE_TS_QUEUE_COMPOUND, 406, "TS jobs cannot use compound resource requirement (queue level)")
TVQ_ERROR(TVQE_DEPEND_NAME_LIMIT, 407,
          "Job dependency conditions using a job name or job name wild-card exceed limitation set by "
          "MAX_JOB_NAME_DEP in tvq.params")
TVQ_ERROR(TVQE_REMOTE_SYNC_WAIT, 408,
          "is waiting for the remote cluster to synchronize. This could take approximately 3 minutes.")
TVQ_ERROR(TVQE_RUSAGE_RESRSV_LIMIT, 409,
          "Error in rusage section: The merged job-level and application-level rusage value is outside the "
          "range set by RESRSV_LIMIT defined in tvq.queues")
TVQ_ERROR(TVQE_DESCRIPTION_LONG, 410, "Job description too long")
TVQ_ERROR(TVQE_SIM_NOT_SIM_MODE, 411,
          "-sim simulation submission options cannot be used in non-simulation mode")
TVQ_ERROR(TVQE_SIM_RUNTIME, 412, "The value of runtime simulation job submission option is incorrect")
TVQ_ERROR(TVQE_SIM_CPUTIME, 413, "The value of cputime simulation job submission option is incorrect")
TVQ_ERROR(TVQE_SIM_MAXMEM, 414, "The value of maxmem simulation job submission option is incorrect")
TVQ_ERROR(TVQE_SIM_EXITSTATUS, 415, "The value of exitstatus simulation job submission option is incorrect")
TVQ_ERROR(TVQE_SIM_SYNTAX, 416, "Incorrect syntax in -sim simulation job submission options")
TVQ_ERROR(TVQE_SIM_REQUIRED, 417, "The -sim option is required to submit a job in simulation mode")
TVQ_ERROR(TVQE_SLOT_POOL_SLOTS, 418, "Slot pool queue does not have enough job slots")
TVQ_ERROR(TVQE_NO_GUAR_POOL, 419, "Guaranteed resource pool does not exist")
TVQ_ERROR(TVQE_GUAR_SLA_USER, 420, "Guarantee SLA and user mismatch")
TVQ_ERROR(TVQE_GUAR_SLA_QUEUE, 421, "Guarantee SLA and queue mismatch")
TVQ_ERROR(TVQE_GUAR_SLA_APP, 422, "Guarantee SLA and application profile mismatch")
TVQ_ERROR(TVQE_GUAR_SLA_PROJECT, 423, "Guarantee SLA and project mismatch")
TVQ_ERROR(TVQE_GUAR_SLA_FS_GROUP, 424, "Guarantee SLA and user fairshare group mismatch")
TVQ_ERROR(TVQE_GUAR_SLA_QUEUE_FS, 425,
          "Guarantee SLA cannot access queue due to queue and user fairshare mismatch")
TVQ_ERROR(TVQE_NOT_GUAR_SLA, 426, "SLA is not a guarantee type SLA")
TVQ_ERROR(TVQE_GUAR_SLA_ACCESS, 427, "Job cannot access guarantee SLA")
TVQ_ERROR(TVQE_GUAR_SLA_STARTED, 428,
          "This operation requires changing the attached guarantee type SLA. This is not permitted once the "
          "job has started")
TVQ_ERROR(TVQE_GUAR_SLA_OP, 429, "This operation is not allowed for guarantee type SLAs")
/* Live reconfiguration: some changes were made, some refused. */
TVQ_ERROR(TVQE_LIC_PARTIAL, 430, "jretune request partially succeeded")
/* Live reconfiguration: nothing was changed. */
TVQ_ERROR(TVQE_LIC_REJECTED, 431, "jretune request rejected")
/* Live reconfiguration: accepted, with a text to show. */
TVQ_ERROR(TVQE_LIC_INFO, 432, "")
TVQ_ERROR(TVQE_PACK_JOBS_MAX, 433,
          "The number of job requests in one pack exceeds the limitation set by TVQ_MAX_PACK_JOBS")
TVQ_ERROR(TVQE_PACK_DISABLED, 434, "Pack submission disabled by TVQ_MAX_PACK_JOBS in tav.conf")
TVQ_ERROR(TVQE_GUAR_SLA_LIC_PROJECT, 435, "Guarantee SLA and license project mismatch")
TVQ_ERROR(TVQE_QUOTARCH_PROJECT_CLUSTER, 436,
          "Job requests both project mode and cluster mode Quotarch resources")
TVQ_ERROR(TVQE_METRICS_LOG_ENABLED, 437, "Performance metrics logging is already enabled")
TVQ_ERROR(TVQE_RESERVED_438, 438, "reserved")
TVQ_ERROR(TVQE_QZ_EXEC_CLUSTER, 439, "Operation not supported for TAV/QZ execution cluster")
TVQ_ERROR(TVQE_DEST_QUEUE_CLUSTER, 440,
          "The destination queue does not include cluster where job is forwarded")
TVQ_ERROR(TVQE_HOST_MULTI_CLUSTER, 441, "The hostname exists in more than one cluster")
TVQ_ERROR(TVQE_HOST_SPEC_MULTI_CLUSTER, 442,
          "Bad host specification: The hostname exists in more than one cluster")
TVQ_ERROR(TVQE_JOB_BEING_FORCED, 443,
          "Job is being forced to run or forward, job control commands are disabled for now")
TVQ_ERROR(TVQE_QZ_LEASED_FORCE, 444, "Cannot force job to run on leased host in TAV/QZ mode")
TVQ_ERROR(TVQE_JFORCE_SAME_CLUSTER, 445, "The specified hosts in jforce must all belong to the same cluster")
TVQ_ERROR(TVQE_HOST_SPEC_LOCAL_CLUSTER, 446, "Bad host specification: local cluster name cannot be specified")
TVQ_ERROR(TVQE_OTHERS_NEED_HOST, 447,
          "Keyword others must be specified with at least one local (or leased) host name or host group")
TVQ_ERROR(TVQE_HOST_NOT_CLUSTER, 448,
          "You must specify a host name or a host group name. You cannot specify a cluster name")
TVQ_ERROR(TVQE_FWD_EXEC_CLUSTER, 449, "Execution cluster cannot be changed for a forwarded job")
TVQ_ERROR(TVQE_UNKNOWN_450, 450, "Unknown batch system error number 450")
TVQ_ERROR(TVQE_FIRST_HOST_CLUSTER, 451, "Cluster name specified as first execution host")
TVQ_ERROR(TVQE_BAD_HOST_FORMAT, 452, "Bad host format")
/* Live reconfiguration: the master is restarting. */
TVQ_ERROR(TVQE_LIC_RESTARTING, 453, "jhubd is restarting. Cannot process reconfig command")
TVQ_ERROR(TVQE_HUB_DUP_EVENT_LOG, 454, "jhubd is using duplicate event log. Cannot support parallel restart")
/* A byte-range reader met the end of its range. */
TVQ_ERROR(TVQE_READ_BOUNDARY, 455, "Encounter file reading boundary")
TVQ_ERROR(TVQE_PARALLEL_RESTART_WINDOWS, 456, "Do not support parallel jhubd restart on windows")
TVQ_ERROR(TVQE_HOST_NOT_FOR_QUEUE, 457, "Host, host group, or cluster cannot be used by this queue")
TVQ_ERROR(TVQE_FWD_PROC_MODIFY, 458, "Cannot modify the number of processors for a forwarded job")
TVQ_ERROR(TVQE_BAD_HOST_OR_GROUP, 459, "Host name or host group name is not valid")
TVQ_ERROR(TVQE_JLANES_REMOTE_HOST, 460, "Remote host or hostgroup cannot be used in jlanes -m option")
TVQ_ERROR(TVQE_FORWARDED_ALREADY, 461, "Job has already been forwarded to this cluster")
TVQ_ERROR(TVQE_CLUSTER_M_COMBINE, 462, "Cannot combine -m <cluster_name> with other options")
/* Unlike TVQE_NO_JOB, the answer still carries a record. */
TVQ_ERROR(TVQE_NO_MATCH, 463, "No matching job found")
TVQ_ERROR(TVQE_QUEUE_NO_FORWARD, 464, "Queue is not configured to forward jobs to this cluster")
TVQ_ERROR(TVQE_HOSTS_NOT_IN_CLUSTER, 465, "Hosts requested do not belong to the cluster")
TVQ_ERROR(TVQE_RETURNING_FROM_REMOTE, 466, "Job is being returned from the remote cluster.")
TVQ_ERROR(
    TVQE_JFORCE_REMOTE_COMPOUND, 467,
    "Using jforce to run a job with compound resource requirements on a remote cluster is not supported.")
TVQ_ERROR(TVQE_BEING_REQUEUED, 468, "Job is being requeued.")
TVQ_ERROR(TVQE_CLUSTER_WITH_NAMES, 469, "Cannot use a cluster name with other names.")
TVQ_ERROR(TVQE_DIAG_LOG_DIR, 470,
          "The specified log directory for query diagnosis does not exist or has no write permission.")
TVQ_ERROR(TVQE_DIAG_DURATION, 471, "The specified duration for query diagnosis is not valid.")
TVQ_ERROR(TVQE_BEING_KILLED, 472, "Job is being killed.")
/* Command refused inside a job forwarded by the grid broker. */
TVQ_ERROR(TVQE_EMBED_CMD, 473, "This command cannot be embedded within jsend.")
TVQ_ERROR(TVQE_QUERY_HUB_NEW_JOB, 474, "Create new job data failed in query jhubd")
TVQ_ERROR(TVQE_NEW_JOB_REFRESH, 475, "New job refresh is not enabled")
TVQ_ERROR(TVQE_REMOTE_HOST_UNSUPPORTED, 476, "Remote host is not supported")
TVQ_ERROR(TVQE_MORPH_COMPOUND, 477, "Morphpool job cannot use compound or alternatve resource requirement")
TVQ_ERROR(TVQE_MORPH_MULTIPHASE_MEM, 478, "Morphpool job cannot use multiphase memory reservation")
TVQ_ERROR(TVQE_MORPH_MEM_DURATION, 479, "Morphpool job cannot use duration in memory reservation")
TVQ_ERROR(TVQE_NO_SUCH_HOST, 480, "The host you specified does not exist")
TVQ_ERROR(TVQE_NO_CLUSTER_HOSTS, 481, "No hosts in the cluster")
TVQ_ERROR(TVQE_BAD_PROV_ID, 482, "Incorrect provision ID")
TVQ_ERROR(TVQE_BAD_PROV_JOBID, 483, "Incorrect provision Job ID")
TVQ_ERROR(TVQE_NO_PROV_REQUESTS, 484, "No provision requests in the cluster")
TVQ_ERROR(TVQE_PROV_NO_HOSTS, 485, "No hosts in the cluster")
TVQ_ERROR(TVQE_NO_SUCH_VM, 486, "The virtual machine you specified does not exist")
TVQ_ERROR(TVQE_NO_TEMPLATE_REQUESTS, 487, "No Morphpool template requests found")
TVQ_ERROR(TVQE_NO_TEMPLATES, 488, "No Morphpool templates found in the cluster")
TVQ_ERROR(TVQE_NO_SUCH_TEMPLATE, 489, "The Morphpool template you specified does not exist")
TVQ_ERROR(TVQE_BAD_PARAMETER, 490, "Incorrect parameter")
TVQ_ERROR(TVQE_HOST_PROVISIONING, 491, "Cannot operate on hosts in the Provisioning state")
TVQ_ERROR(TVQE_HOST_SAVED, 492, "Cannot operate on hosts in the Saved state")
TVQ_ERROR(TVQE_HOST_WAIT_SPOKE, 493,
          "Cannot operate on hosts waiting for the server batch daemon to start up")
TVQ_ERROR(TVQE_MORPH_RESIZABLE, 494, "Morphpool jobs cannot be resizable jobs")
TVQ_ERROR(TVQE_VM_SPECIFIED, 495, "Cannot specify virtual machines")
TVQ_ERROR(TVQE_MORPH_CHUNK, 496, "Morphpool jobs cannot be chunk jobs")
TVQ_ERROR(TVQE_MORPH_VMACTION_PM, 497, "Cannot combine zq_vmaction with Morphpool physical machine jobs")
TVQ_ERROR(TVQE_MORPH_ON_VM_MODIFY, 498,
          "Cannot modify the Morphpool job because it is running on a virtual machine")
TVQ_ERROR(TVQE_MORPH_VM_RESTORE_MODIFY, 499,
          "Cannot modify the Morphpool jobs because the job is waiting for a virtual machine to be restored")
TVQ_ERROR(TVQE_MORPH_TO_PLAIN_MODIFY, 500,
          "Cannot modify the Morphpool job to be a non-Morphpool job after the job is running")
TVQ_ERROR(TVQE_RUSAGE_JOB_MEM_ROUNDUP, 501,
          "Error in the rusage section: The job-level resource requirement (mem) round-up value exceeds the "
          "limit set by the queue-level resource requirement (mem) value")
TVQ_ERROR(TVQE_RUSAGE_APP_MEM_ROUNDUP, 502,
          "Error in the rusage section: The application-level resource requirement (mem) round-up value "
          "exceeds the limit set by the queue-level resource requirement (mem) value")
TVQ_ERROR(TVQE_DEFAULT_MEM_RANGE, 503,
          "The default memory requirement value (ZQ_DEFAULT_JOB_MEMSIZE) is outside the range set by "
          "RESRSV_LIMIT defined in tvq.queues")
TVQ_ERROR(TVQE_RUSAGE_JOB_MEM_VM, 504,
          "Error in the rusage section: The job-level resource requirement (mem) value exceeds the largest "
          "memory size in ZQ_VM_MEMSIZE_DEFINED")
TVQ_ERROR(TVQE_RUSAGE_APP_MEM_VM, 505,
          "Error in the rusage section: The application-level resource requirement (mem) value exceeds the "
          "largest memory size in ZQ_VM_MEMSIZE_DEFINED")
TVQ_ERROR(TVQE_RUSAGE_QUEUE_MEM_VM, 506,
          "Error in the rusage section: The queue-level resource requirement (mem) value exceeds the largest "
          "memory size in ZQ_VM_MEMSIZE_DEFINED")
TVQ_ERROR(TVQE_NOT_MORPH_JOB, 507, "Not a Morphpool job")
TVQ_ERROR(TVQE_NO_TEMPLATE, 508, "No template specified")
TVQ_ERROR(TVQE_PLAIN_TO_MORPH_MODIFY, 509,
          "Cannot modify the non-Morphpool job to be a Morphpool job after the job is running")
TVQ_ERROR(TVQE_MORPH_RUNNING_MODIFY, 510, "Cannot modify Morphpool job options after the job is running")
TVQ_ERROR(TVQE_TEMPLATE_NOT_REQUESTED, 511, "Morphpool template name was not requested at the job level")
TVQ_ERROR(TVQE_NOT_MORPH_VM_JOB, 512, "Not a Morphpool VM job")
TVQ_ERROR(TVQE_MORPH_DISABLED, 513, "Morphpool is not enabled")
TVQ_ERROR(TVQE_VM_WITH_OTHERS, 514, "The virtual machines cannot be specified with other machine types")
TVQ_ERROR(TVQE_HYPERVISOR_WITH_OTHERS, 515,
          "The pure hypervisors cannot be specified with other machine types")
TVQ_ERROR(TVQE_JOB_SAVED_IMAGE, 516,
          "Cannot operate on the job because it is already saved into a disk image")
TVQ_ERROR(TVQE_NON_MORPH_HOSTS, 517, "Cannot operate on non-Morphpool hosts")
TVQ_ERROR(TVQE_VM_RESTORE_NON_HV, 518, "Cannot restore the virtual machine on a non-hypervisor host")
TVQ_ERROR(TVQE_VM_RESTORE_RGROUP, 519, "Cannot restore the virtual machine due to different resource group")
TVQ_ERROR(TVQE_VM_RESTORE_RESOURCES, 520,
          "Cannot restore the virtual machine due to insufficient memory or number of CPUs")
TVQ_ERROR(TVQE_VM_RESTORE_NOT_FOUND, 521,
          "Cannot restore the virtual machine because the virtual machine is not found")
TVQ_ERROR(TVQE_VM_RESTORE, 522, "Unable to restore the virtual machine")
TVQ_ERROR(TVQE_VM_OTHER_WORKLOAD, 523, "Other workload is on the virtual machine")
TVQ_ERROR(TVQE_PURE_HYPERVISOR, 524, "Cannot specify a pure hypervisor")
TVQ_ERROR(TVQE_PROVISION_FAILED, 525, "Unable to provision the physical or virtual machine")
TVQ_ERROR(TVQE_MORPH_MIXED_HOSTS, 526, "Cannot specify Morphpool hosts together with non-Morphpool hosts")
TVQ_ERROR(TVQE_QUERY_HUB_XCRED, 527, "Xcred is invalid for query jhubd, wait new query jhubd startup")
TVQ_ERROR(TVQE_RECALL_NOT_FORWARDED, 528,
          "Job is not forwarded pending job. Use jrecycle -p only to recall forwarded pending jobs.")
TVQ_ERROR(TVQE_NORVASK_CHKPNT_OPTION, 529, "This option cannot be used for a Norvask checkpointable job.")
TVQ_ERROR(TVQE_VM_PREEMPT_SYNTAX, 530, "Incorrect virtual machine preemption action syntax")
TVQ_ERROR(TVQE_MORPH_SWITCH_MIGRATING, 531, "Morphpool jobs cannot be switched while being migrated")
TVQ_ERROR(TVQE_QZ_FWD_COMPOUND, 532,
          "Cannot change a resource requirement for a forwarded job in TAV/QZ to a compound or alternative "
          "resource requirement")
TVQ_ERROR(TVQE_JOB_ALTERNATIVE_SLOTS, 533,
          "Job level alternative resource requirement causes slots requirements conflict")
TVQ_ERROR(TVQE_APP_ALTERNATIVE_SLOTS, 534,
          "The application level alternative resource requirement causes slots requirements conflict")
TVQ_ERROR(TVQE_QUEUE_ALTERNATIVE_SLOTS, 535,
          "The queue level alternative resource requirement causes slots requirements conflict")
TVQ_ERROR(TVQE_TS_APP_ALTERNATIVE, 536,
          "TS jobs cannot use alternative resource requirement (application level)")
TVQ_ERROR(TVQE_TS_QUEUE_ALTERNATIVE, 537, "TS jobs cannot use alternative resource requirement (queue level)")
TVQ_ERROR(TVQE_RUSAGE_OR_ALTERNATIVE, 538,
          "\"||\" is used in rusage[] for the queue resource requirement. It is in conflict with the job or "
          "application level alternative resource requirement")
TVQ_ERROR(
    TVQE_JFORCE_REMOTE_ALTERNATIVE, 539,
    "Using jforce to run a job with alternative resource requirements on a remote cluster is not supported")
TVQ_ERROR(TVQE_RESIZE_QUEUE_COMPOUND, 540,
          "Resizable jobs cannot belong to queues with compound or alternatve resource requirements")
TVQ_ERROR(TVQE_JOB_LOCKED, 541, "Job is locked while being modified. Try again later")
TVQ_ERROR(TVQE_NOQ_OLD_REMOTE, 542,
          "Cannot use NOQ jamend on a remote cluster that is running TAV versions prior to 9.1")
TVQ_ERROR(TVQE_FWD_PARAM_MODIFY, 543, "Parameter is not allowed to be modified on forwarded job")
TVQ_ERROR(TVQE_NO_REMOTE_EXEC_HOST, 544, "Cannot determine the remote execution host")
TVQ_ERROR(TVQE_CLUSTERS_EXCLUDED_PREF, 545,
          "Cannot specify preference for excluded clusters with the -clusters option")
TVQ_ERROR(TVQE_CLUSTERS_ALL_OTHERS, 546,
          "Cannot use all with others when specifying clusters with the -clusters option")
TVQ_ERROR(TVQE_CLUSTERS_EXCLUDED_NO_ALL, 547,
          "Excluded clusters cannot be used without all when using the -clusters option")
TVQ_ERROR(TVQE_CLUSTERS_EMPTY, 548, "The net cluster list is empty")
TVQ_ERROR(TVQE_CLUSTERS_WITH_M, 549, "Cannot use -m with -clusters")
TVQ_ERROR(TVQE_CLUSTERS_DUPLICATE, 550, "Cannot specify duplicate cluster names with the -clusters option")
TVQ_ERROR(TVQE_CLUSTERS_RSV, 551,
          "The advance reservation does not belong to the clusters specified with the -clusters option")
TVQ_ERROR(TVQE_CLUSTERS_BAD_NAME, 552, "Cluster name specified with the -clusters option is not valid")
TVQ_ERROR(TVQE_CLUSTERS_NOT_IN_QUEUE, 553,
          "Cluster name specified with the -clusters option is not defined in the queue for the forwarding "
          "clusters")
TVQ_ERROR(TVQE_CLUSTERS_OTHERS_ALONE, 554,
          "Cannot use others alone. Specify at least one cluster name with the -clusters option")
TVQ_ERROR(TVQE_QZ_CLUSTERS, 555, "TAV/QZ does not support -clusters|-clustersn option")
TVQ_ERROR(TVQE_CLUSTERS_MODIFY_LOCAL, 556, "jamend -clusters|-clustersn only supports local pending job")
TVQ_ERROR(TVQE_CLUSTERS_LOCAL_REMOTE_QUEUE, 557,
          "Cannot specify a local cluster alone with the -clusters option when using a remote-only queue")
TVQ_ERROR(TVQE_DISPATCHED_TO_COMPOUND, 558,
          "Cannot change the job's effective resource requirement to compound resource requirement after the "
          "job was dispatched")
TVQ_ERROR(TVQE_DISPATCHED_TO_ALTERNATIVE, 559,
          "Cannot change the job's effective resource requirement to alternative resource requirement after "
          "the job was dispatched")
TVQ_ERROR(TVQE_DISPATCHED_COMPOUND_TO_SIMPLE, 560,
          "Cannot change the job's effective resource requirement from compound to simple after the job was "
          "dispatched")
TVQ_ERROR(TVQE_FWD_HOST_MODIFY, 561, "Cannot modify execution host specification for a forwarded job")
TVQ_ERROR(TVQE_FWD_QUEUE_MODIFY, 562, "Cannot modify queue for a forwarded job")
TVQ_ERROR(TVQE_FWD_DEPEND_MODIFY, 563, "Cannot modify dependency condition for a forwarded job")
TVQ_ERROR(TVQE_FWD_SLA_MODIFY, 564, "Cannot modify service class for a forwarded job")
TVQ_ERROR(TVQE_NO_QUOTARCH_RUSAGE, 565, "No quotarch resource found in rusage")
TVQ_ERROR(TVQE_QZ_MASTER_RUN, 566,
          "Master host or master candidate host in TAV/QZ submission cluster cannot run job")
TVQ_ERROR(TVQE_REMOTE_QUEUE_REFUSED, 567, "Remote queue cannot accept job")
TVQ_ERROR(TVQE_QUOTARCH_FAST_PROJECT, 568,
          "Job requests both fast dispatch project mode and project mode Quotarch resources")
TVQ_ERROR(TVQE_REMOTE_CLUSTER_M, 569,
          "Cannot specify the remote cluster name with the -m option in Norvask or Single-Cluster mode")
TVQ_ERROR(TVQE_RESREQ_QUEUE_LIMITS, 570,
          "Resource requirement values for the job must be within the limits set by the queue-level resource "
          "requirement values")
TVQ_ERROR(TVQE_RUSAGE_RESRSV_RANGE, 571,
          "The rusage value for the job is outside the range set by RESRSV_LIMIT in tvq.queues")
TVQ_ERROR(TVQE_MULTIPLE_VMS, 572, "More than one virtual machine cannot be requested")
TVQ_ERROR(TVQE_TEMPLATE_NONE_KEYWORD, 573,
          "Cannot specify the keyword \"none\" with Morphpool template names")
TVQ_ERROR(TVQE_TEMPLATE_NO_VM, 574,
          "The Morphpool templates you specified cannot provision the virtual machines")
TVQ_ERROR(TVQE_TEMPLATE_NO_PM, 575,
          "The Morphpool templates you specified cannot provision the physical machines")
TVQ_ERROR(TVQE_TEMPLATE_ANY_KEYWORD, 576, "Cannot specify the keyword \"any\" with Morphpool template names")
TVQ_ERROR(TVQE_TEMPLATE_NONE_COMBINE, 577,
          "Other Morphpool options cannot be combined when the Morphpool template name \"none\" is specified")
TVQ_ERROR(TVQE_TEMPLATE_REMOVE_COMBINE, 578,
          "Other Morphpool options cannot be combined when the Morphpool template name is being removed")
TVQ_ERROR(TVQE_JOB_TEMPLATE_NO_VM, 579, "The Morphpool job's templates cannot provision the virtual machines")
TVQ_ERROR(TVQE_JOB_TEMPLATE_NO_PM, 580,
          "The Morphpool job's templates cannot provision the physical machines")
TVQ_ERROR(TVQE_VM_PREEMPT_NOT_REQUESTED, 581,
          "The preemption action for the virtual machine was not requested at the job level")
TVQ_ERROR(TVQE_MORPH_RESREQ_MODIFY, 582,
          "Cannot modify the Morphpool job resource requirement after the job is running or the job is saved")
TVQ_ERROR(TVQE_NO_KOL_NETWORK_NUM, 583, "TAV_KOL_NETWORK_NUM is not configured")
TVQ_ERROR(TVQE_NETREQ_SYNTAX, 584, "Bad network requirement syntax")
TVQ_ERROR(TVQE_NETREQ_TYPE, 585, "Invalid type in network requirement")
TVQ_ERROR(TVQE_NETREQ_PROTOCOL, 586, "Protocol name is not valid in network requirement")
TVQ_ERROR(TVQE_NETREQ_INSTANCE_IP, 587, "Cannot speicify instance for KOLRUN job in IP mode")
TVQ_ERROR(TVQE_NETREQ_USAGE, 588, "Network usage is not valid in network requirement")
TVQ_ERROR(TVQE_NETREQ_INSTANCE, 589, "Window instance is not valid in network requirement")
TVQ_ERROR(TVQE_NETREQ_KEYWORD, 590, "Bad keyword in network requirement")
TVQ_ERROR(TVQE_NETREQ_COUNT_RANGE, 591, "Specified protocol count for network requirement is out of range")
TVQ_ERROR(TVQE_NETREQ_MODE, 592, "Mode is not valid in network requirement")
TVQ_ERROR(TVQE_NETREQ_DEDICATED_IP, 593, "Network dedicated usage cannot be used together with IP mode")
TVQ_ERROR(TVQE_NETREQ_FORCE, 594, "Cannot force a job with network requirement to run")
TVQ_ERROR(TVQE_NETREQ_RUNNING_MODIFY, 595, "Cannot change running job's network requirement")
TVQ_ERROR(TVQE_NETREQ_RESIZE, 596, "Cannot resize a job with network requirement")
TVQ_ERROR(TVQE_QUEUE_PROTOCOL_INSTANCES, 597, "Cannot exceed queue MAX_PROTOCOL_INSTANCES")
TVQ_ERROR(TVQE_AFFINITY_EXCLUSIVE_QUEUE, 598,
          "The queue must have EXCLUSIVE configured to accept an affinity job with the exclusive \"alljobs\" "
          "requirement")
TVQ_ERROR(TVQE_AFFINITY_RESHAPE, 599, "Incorrect jreshape request for affinity job")
TVQ_ERROR(TVQE_CHKPNT_NETWORK, 600, "KOLRUN job cannot be checkpointed")
TVQ_ERROR(TVQE_CLUSTER_PROTOCOL_INSTANCES, 601, "Cannot exceed cluster MAX_PROTOCOL_INSTANCES")
TVQ_ERROR(TVQE_NO_GLOBAL_POLICY, 602, "No such global policy name")
TVQ_ERROR(TVQE_NO_GLOBAL_FS_CLUSTER, 603, "No such global fairshare participant cluster")
TVQ_ERROR(TVQE_NO_GLOBAL_FS, 604, "No global fairshare defined in the system")
TVQ_ERROR(TVQE_NOT_MESH_CLUSTER, 605, "This cluster is not MESH cluster")
TVQ_ERROR(TVQE_NOT_MASTER_CANDIDATE, 606, "This host is not master candidate")
TVQ_ERROR(TVQE_BAD_MESH_CLUSTER, 607, "Unknown MESH cluster name")
TVQ_ERROR(TVQE_ZOMBIE_ONLY, 608, "Job can be found but only in the zombie list")
TVQ_ERROR(TVQE_ZQ_CHKPNT_RERUN, 609, "ZQ virtual machine checkpoint job must be rerunnable")
TVQ_ERROR(TVQE_ZQ_CHKPNT_REGULAR, 610, "ZQ virtual machine checkpoint job can not be regular checkpointable")
TVQ_ERROR(TVQE_ZQ_CHKPNT_VM, 611, "ZQ virtual machine checkpoint job must be VM job")
TVQ_ERROR(TVQE_ZQ_CHKPNT_PERIOD, 612, "Bad ZQ checkpoint period argument")
TVQ_ERROR(TVQE_NETREQ_COUNT, 613, "Protocol count is not valid in network requirement")
TVQ_ERROR(TVQE_NOT_LOCAL_SERVER, 614, "Host must be a local server host")
TVQ_ERROR(TVQE_POWER_CMDS_UNDEFINED, 615,
          "Define POWER_SUSPEND_CMD and POWER_RESUME_CMD for the power operation in tvq.params")
TVQ_ERROR(TVQE_POWER_OP_PENDING, 616, "Previous power operation is not finished")
TVQ_ERROR(TVQE_POWER_ACTION_STATUS, 617,
          "Cannot perform requested power action on the host in its current status")
TVQ_ERROR(TVQE_HOST_HAS_JOBS, 618, "Host has unfinished job(s)")
TVQ_ERROR(TVQE_POWER_MASTER, 619, "Cannot power control master or master candidate hosts")
TVQ_ERROR(TVQE_CPU_FREQ_DISABLED, 620,
          "CPU frequency management is disabled. Job cannot request a CPU frequency")
TVQ_ERROR(TVQE_CPU_FREQ_HOST_EXCLUSIVE, 621,
          "TAV_MANAGE_FREQUENCY=HOST in tav.conf. Job requires exclusive use (jsend -x) of host")
TVQ_ERROR(TVQE_CPU_FREQ_CORE_AFFINITY, 622,
          "TAV_MANAGE_FREQUENCY=CORE in tav.conf. Job must be submitted with affinity resource requirements")
TVQ_ERROR(TVQE_CPU_FREQ_RESHAPE, 623, "jreshape CPU Frequency/Energy collection job should release all")
TVQ_ERROR(TVQE_CPU_FREQ_RUNNING_MODIFY, 624, "Cannot modify CPU Frequency for running job")
TVQ_ERROR(TVQE_POWER_CLOSED_HOST, 625, "Cannot run job on power closed host")
TVQ_ERROR(TVQE_CPU_FREQ_AUTORESIZE, 626, "CPU Frequency/Energy collection job does not automatically resize.")
TVQ_ERROR(TVQE_QUEUE_HOST_LIMIT, 627, "Queue level per job host limit is exceeded")
TVQ_ERROR(TVQE_QUERY_LIMIT, 628, "System concurrent query exceeded. Try again later.")
TVQ_ERROR(TVQE_REPEATED_HOST, 629, "Skip the repeated host")
TVQ_ERROR(TVQE_PROV_SWITCH, 630, "Prov jobs cannot be switched")
TVQ_ERROR(TVQE_JOB_SIZE_QUEUE, 631,
          "Job size is either a range or does not match a value in JOB_SIZE_LIST defined in queue")
TVQ_ERROR(TVQE_ENERGY_TAG_NAME, 632,
          "Energy policy tag name does not comply with restrictions. Maximum length is 256 characters and "
          "can only be a combination of letters (a-z,A-Z), numbers(0-9), or underscore (_)")
TVQ_ERROR(TVQE_DEZ_RESIZE, 633, "Can not resize DEZ job with automatic select frequency")
TVQ_ERROR(TVQE_LIVE_MIGRATE_ADMIN, 634,
          "User request denied. Manual live migration is restricted to administrators")
TVQ_ERROR(TVQE_LIVE_MIGRATE_SYNTAX, 635,
          "Incorrect virtual machine action syntax for a manual live migration")
TVQ_ERROR(TVQE_LIVE_MIGRATE_PREEMPT, 636,
          "Cannot manually live-migrate a job while a preemption action is in progress")
TVQ_ERROR(TVQE_LIVE_MIGRATE_BUSY, 637,
          "Cannot manually live-migrate a job while another manual live migration is in progress")
TVQ_ERROR(TVQE_SLOTS_BLOCK_MULTIPLE, 638,
          "Number of slots requested by the job is not a multiple of the block size")
TVQ_ERROR(TVQE_QZ_QUOTARCH, 639,
          "TAV/QZ submission cluster cannot execute Quotarch jobs that request cluster mode or fast dispatch "
          "project mode features")
TVQ_ERROR(TVQE_SLOT_LIST_AND_COUNT, 640,
          "A job cannot have both a discrete slot list and number of slots/processors specified")
TVQ_ERROR(TVQE_EAS_DB_INIT, 641, "Failed to initialize Energy Aware Scheduling MySQL database")
TVQ_ERROR(TVQE_EAS_DB_QUERY, 642, "Failed to query energy data from Energy Aware Scheduling MySQL database")
TVQ_ERROR(TVQE_EAS_DISABLED, 643,
          "Energy Aware Scheduling features - benchmarking, prediction, and automatic select CPU frequency "
          "not enabled")
TVQ_ERROR(TVQE_EAS_DB_REMOVE, 644,
          "Failed to remove energy data tag from Energy Aware Scheduling MySQL database")
TVQ_ERROR(TVQE_EAS_INIT, 645,
          "Failed to initialize Energy Aware Scheduling features. Verify parameter values are set correctly, "
          "tvq.threshold is set, database is running, and coefficient data is available")
TVQ_ERROR(TVQE_DEZ_RUNNING_MODIFY, 646,
          "Cannot modify energy policy tag or energy policy for running DEZ jobs")
TVQ_ERROR(TVQE_ENERGY_TAG_CHKPNT, 647,
          "Checkpointing a job used for creating an energy policy tag is not permitted")
TVQ_ERROR(TVQE_ENERGY_EXCLUSIVE, 648,
          "Jobs generating an energy policy tag or automatically selecting a CPU frequency require exclusive "
          "use (jsend -x) of the host")
TVQ_ERROR(TVQE_NO_JOB_ACCESS, 649, "No jobs found within your access control level")
TVQ_ERROR(TVQE_JOB_PROV_STATE, 650, "Job is in PROV state")
TVQ_ERROR(TVQE_ENERGY_TAG_OTHER_USER, 651, "Cannot create energy policy tag for another user")
TVQ_ERROR(TVQE_NO_DEPEND_EXPR, 652, "Not valid for a job without a dependency expression")
TVQ_ERROR(TVQE_HOSTFILE_ACCESS, 653, "User-specified host file is not accessible")
TVQ_ERROR(TVQE_HOSTFILE_FORMAT, 654, "User-specified host file is improperly formatted")
TVQ_ERROR(TVQE_HOSTFILE_RESHAPE, 655,
          "Unable to complete jreshape request for the job with user-specified host file. jreshape release "
          "must be performed on all slots of the host")
TVQ_ERROR(TVQE_HOSTFILE_COMPOUND, 656,
          "Cannot combine user-specified host file option with compound resource requirements on job, queue, "
          "or application level")
TVQ_ERROR(
    TVQE_HOSTFILE_WITH_HOSTS, 657,
    "You cannot specify a candidate host list or number of tasks for a job with a user-specified host file")
TVQ_ERROR(TVQE_RSV_BAD_UNIT, 658, "Improper unit specified for advance reservation.")
TVQ_ERROR(TVQE_RSV_NO_USER, 659, "An advance reservation must have at least one user or group")
TVQ_ERROR(TVQE_RSV_NOT_ENOUGH_HOSTS, 660,
          "Not enough hosts (specified by -m or -R) to meet the -n requirement in the specified time window.")
TVQ_ERROR(TVQE_RSV_HOST_NOT_RESERVABLE, 661, "Host(s) cannot be reserved in the specified time window")
TVQ_ERROR(TVQE_RSV_SINGLE_GROUP, 662,
          "Reservation was created for a single group. Cannot add or remove users.")
TVQ_ERROR(TVQE_RSV_USERS_NOT_IN, 663, "The specified users or groups do not belong to the reservation.")
TVQ_ERROR(TVQE_RSV_NO_HOST_LEFT, 664, "An advance reservation must have at least one host.")
TVQ_ERROR(TVQE_RSV_HOSTS_RESREQ, 665,
          "The hosts specified by -m do not meet the requested resource requirement of -R.")
TVQ_ERROR(TVQE_RESIZE_FIRST_HOST_TASKS, 666, "Cannot release all tasks from the first execution host")
TVQ_ERROR(TVQE_RESIZE_TASK_COUNT, 667, "Incorrect number of tasks specified")
TVQ_ERROR(TVQE_RESIZE_NO_TASKS_RELEASED, 668, "No tasks released")
TVQ_ERROR(TVQE_CU_BALANCE_TASKS, 669,
          "balance and min_task_per_cu cannot both be used in a compute unit resource requirement")
TVQ_ERROR(TVQE_JOB_ALTERNATIVE_TASKS, 670,
          "Job level alternative resource requirement causes tasks requirements conflict")
TVQ_ERROR(TVQE_APP_ALTERNATIVE_TASKS, 671,
          "The application level alternative resource requirement causes tasks requirements conflict")
TVQ_ERROR(TVQE_QUEUE_ALTERNATIVE_TASKS, 672,
          "The queue level alternative resource requirement causes tasks requirements conflict")
TVQ_ERROR(TVQE_TASKS_BLOCK_MULTIPLE, 673,
          "Number of tasks requested by the job is not a multiple of the block size")
TVQ_ERROR(TVQE_TOO_MANY_TASKS, 674, "Too many tasks requested")
TVQ_ERROR(TVQE_TOO_FEW_TASKS, 675, "Too few tasks requested")
TVQ_ERROR(TVQE_FWD_TASKS_MODIFY, 676, "Cannot modify the number of tasks for a forwarded job")
TVQ_ERROR(
    TVQE_JOB_SIZE_APP, 677,
    "Job size is either a range or does not match a value in JOB_SIZE_LIST defined in application profile")
TVQ_ERROR(TVQE_TASK_LIST_AND_COUNT, 678,
          "A job cannot have both a discrete task list and number of task specified")
TVQ_ERROR(TVQE_BAD_ENV_SYNTAX, 679, "Invalid syntax for option -env")
TVQ_ERROR(TVQE_APP_TASK_REJECT, 680, "Task request rejected by application profile")
TVQ_ERROR(TVQE_APP_COMPOUND_TASKS, 681,
          "The application level compound resource requirement causes task requirements conflict")
TVQ_ERROR(TVQE_QUEUE_COMPOUND_TASKS, 682,
          "The queue level compound resource requirement causes task requirements conflict")
TVQ_ERROR(TVQE_JOB_COMPOUND_TASKS, 683,
          "Job level compound resource requirement causes task requirements conflict")
TVQ_ERROR(TVQE_APP_TASKLIMIT_QUEUE, 684, "Application profile tasklimit rejected by queue")
TVQ_ERROR(TVQE_HOSTFILE_WITH_TASKS, 685,
          "Cannot specify a candidate host list or number of tasks for a job with a user-specified host file")
TVQ_ERROR(TVQE_LIVEMIGVM_PM, 686, "Cannot use -zq_livemigvm with Morphpool physical machine jobs")
TVQ_ERROR(TVQE_MORPH_DEFRAG_SWITCH, 687,
          "Cannot switch queues for a Morphpool job with a host defragmentation in progress")
TVQ_ERROR(TVQE_MORPH_DEFRAG_MODIFY, 688,
          "Cannot modify a queue for a Morphpool job with a host defragmentation in progress")
TVQ_ERROR(TVQE_DATA_NO_SPEC, 689, "Data specification file not specified")
TVQ_ERROR(TVQE_DATA_AND_RESET, 690, "Cannot specify both -data and -datan at the same time")
TVQ_ERROR(TVQE_DATA_SPEC_EMPTY, 691, "Data specification file contained no information")
TVQ_ERROR(TVQE_DATA_SPEC_READ, 692, "There was a problem while reading the data specification file")
TVQ_ERROR(TVQE_DATA_SPEC_OPEN, 693, "There was a problem opening the data specification file")
TVQ_ERROR(TVQE_DATA_SIGNATURE, 694, "Connot determine a signature for the file")
TVQ_ERROR(TVQE_DATA_ENTRY_FILE, 695,
          "Could not determine the file for an entry in the data specification file")
TVQ_ERROR(TVQE_DATA_DISABLED, 696, "TAV data management not enabled")
TVQ_ERROR(TVQE_DATA_FORMAT, 697, "Incorrect format for an entry in the data specification file")
TVQ_ERROR(TVQE_DATA_HOST_ADDRESS, 698,
          "Only host names are supported in the data requirement. Replace the IP address or \"localhost\" "
          "with a host name")
TVQ_ERROR(TVQE_DATA_AND_CHKPNT, 699,
          "A job cannot have both data requirement and checkpoint options specified at the same time")
TVQ_ERROR(TVQE_DATA_QUEUE_UNSUITABLE, 700, "Job not suitable for data transfer queue")
TVQ_ERROR(TVQE_DATA_QUEUE_REQUIRED, 701, "Data transfer queue required")
TVQ_ERROR(TVQE_DATA_STAGING_FORCE, 702,
          "Job is waiting for input files to be staged and cannot be forced to run")
TVQ_ERROR(TVQE_DATA_ACCESS, 703, "Cannot access the file or the data requirement file")
TVQ_ERROR(TVQE_DATA_JOB_UNSUPPORTED, 704, "Data transfer job not supported")
TVQ_ERROR(TVQE_DATA_PATH_SPACE, 705,
          "Space in path/file name is not supported as data specification or data requirement file")
TVQ_ERROR(TVQE_DATA_SIZE, 706,
          "Size field specified must be a non-negative numeric value between 0 and 8796093022207")
TVQ_ERROR(TVQE_DATA_MISSING_FILE, 707, "Cannot access a file listed within the data requirement")
TVQ_ERROR(
    TVQE_DATA_NOT_ABSOLUTE, 708,
    "The -data option requires an absolute path that starts \"/\" and does not include \"/./\" or \"/../\"")
TVQ_ERROR(TVQE_DATA_NOTHING, 709, "No file processed from -data option")
TVQ_ERROR(TVQE_DATA_WILDCARD, 710, "Incorrect use of wildcard character '*'")
TVQ_ERROR(TVQE_DATA_BAD_CHAR, 711, "Incorrect character in the file path")
TVQ_ERROR(TVQE_DATA_ARRAY_CHAR, 712, "Incorrect use of the job array index '%' character")
TVQ_ERROR(TVQE_DATA_TAG_AND_DATA, 713, "Not allowed to combine both tag and data requirements")
TVQ_ERROR(TVQE_DATA_LINK, 714, "Not allowed to use symbolic link for file or data requirement file")
TVQ_ERROR(TVQE_DATA_REMOTE_DIR, 715, "Not allowed to specify directory path for remote host")
TVQ_ERROR(TVQE_DATA_REMOTE_WILDCARD, 716, "Not allowed to specify wildcard character '*' for remote host")
TVQ_ERROR(TVQE_DATA_FILE_TYPE, 717, "Unsupported file type")
TVQ_ERROR(TVQE_DATA_PLATFORM, 718, "Job submission with data requirement is not support on this platform")
TVQ_ERROR(TVQE_DATA_SIGNATURE_AND_INDEX, 719,
          "Signature cannot be specified to directory or file with '%' character")
TVQ_ERROR(TVQE_DATA_GROUP_NO_REQ, 720, "A data group for a job must have a data requirement")
TVQ_ERROR(TVQE_DATA_NOT_DIR, 721, "Not a directory")
TVQ_ERROR(TVQE_HOSTFILE_MORPH_REQ, 722, "User-specified host file cannot include Morphpool job requirements")
TVQ_ERROR(TVQE_HOSTFILE_MORPH_HOSTS, 723,
          "User-specified host file cannot include Morphpool hosts or virtual machines")
TVQ_ERROR(TVQE_NOT_CHKPNT_OR_RERUN, 724, "Job is not checkpointable or rerunnable")
TVQ_ERROR(TVQE_ORPHAN_NO_DEPEND, 725, "Cannot specify -ti without -w")
TVQ_ERROR(TVQE_HOSTFILE_EXTSCHED, 726,
          "Cannot specify external scheduling options on job or queue level with a user-specified host file")
TVQ_ERROR(TVQE_DATA_HOST_INVALID, 727, "Host name not valid")
TVQ_ERROR(TVQE_DATA_HOST_MISSING, 728, "Host name not specified")
TVQ_ERROR(TVQE_NO_DATA_QUEUE, 729, "No DATA_TRANSFER queue is configured in the cluster")
TVQ_ERROR(TVQE_FILE_ACCESS, 730, "Cannot access the file")
TVQ_ERROR(TVQE_FILE_NAME_LONG, 731, "The file name is too long")
TVQ_ERROR(TVQE_DIAG_JPLOTD_NOT_READY, 732,
          "Cannot run the \"jcontrol diagnose -c jobreq\" command because jplotd is not ready")
TVQ_ERROR(TVQE_DIAG_RUNNING, 733, "A previous \"jcontrol diagnose -c jobreq\" command is already running")
TVQ_ERROR(TVQE_DATA_GROUP_AND_RESET, 734, "Cannot specify both -datagrp and -datagrpn at the same time")
TVQ_ERROR(TVQE_NO_DATA_GROUP, 735, "The data group does not exist")
TVQ_ERROR(TVQE_DATA_GROUP_MEMBER, 736, "The job's owner is not a member of the data group")
TVQ_ERROR(TVQE_DATA_TAG_AND_GROUP, 737, "Not allowed to combine both tag requirement and data group")
TVQ_ERROR(TVQE_RESIZE_LAST_ALLOC, 738,
          "You must first release all slots from the last allocation of the job's resource requirement "
          "before releasing other slots")
TVQ_ERROR(TVQE_RESIZE_ALTERNATIVE, 739, "Resizable job cannot have alternative resource requirements")
TVQ_ERROR(TVQE_NO_ELIGIBLE_PENDINFO, 740,
          "Cannot specify an eligible pending time limit because TRACK_ELIGIBLE_PENDINFO is not enabled in "
          "tvq.params")
TVQ_ERROR(TVQE_PTL_EXEC_CLUSTER, 741, "Cannot modify -ptl or -eptl option from the execution cluster")
/* A refused submission prints a text of its own. */
TVQ_ERROR(TVQE_RESREQ_LONG_OLD_CLUSTER, 742, "Error 742")
TVQ_ERROR(TVQE_ERROR_743, 743, "Error 743")
TVQ_ERROR(TVQE_EVENT_DUMP_MODIFY, 744,
          "Job cannot be modified during jobinfo event dump or jhubd parallel restart.  Try again later")
TVQ_ERROR(TVQE_ARRAY_INDEX_OVERLAP, 745, "Array index overlap in the job submission")
TVQ_ERROR(TVQE_ACTIVE_JOB_THRESHOLD, 746, "Active job threshold reached")
TVQ_ERROR(
    TVQE_COMPOUND_CU_EXCL, 747,
    "Compound or alternative resource requirements cannot have compute units specified with excl or balance")
TVQ_ERROR(TVQE_HOST_CLOSED_BY_RC, 748, "You cannot open a host that is closed by the resource connector.")
TVQ_ERROR(TVQE_WAIT_TIMEOUT, 749, "Wait condition is timeout")
TVQ_ERROR(TVQE_WAIT_SYNTAX, 750, "Wait condition syntax error")
TVQ_ERROR(TVQE_WAIT_NEVER, 751, "Wait condition is never satisfied")
TVQ_ERROR(TVQE_WAIT_NAME_LIMIT, 752,
          "Wait condition using a job name or job name wild-card exceed limitation set by MAX_JOB_NAME_DEP "
          "in tvq.params")
TVQ_ERROR(TVQE_UNKNOWN_ERROR, 753, "Unknown error occurs")
TVQ_ERROR(TVQE_RESHAPE_DISABLED, 754, "jreshape request is not enabled")
TVQ_ERROR(TVQE_GPUREQ_SYNTAX, 755, "Invalid GPU requirement")
TVQ_ERROR(TVQE_GPUREQ_NUM, 756, "GPU num not valid in gpu requirement")
TVQ_ERROR(TVQE_GPUREQ_MODE, 757, "Invalid mode in gpu requirement")
TVQ_ERROR(TVQE_GPUREQ_MPS, 758, "Invalid value for mps switch in gpu requirement")
TVQ_ERROR(TVQE_GPU_NEW_SYNTAX_OLD_RES, 759,
          "TVQ_GPU_NEW_SYNTAX=Y is configured in tav.conf. You cannot use the GPU resources ngpus_shared, "
          "ngpus_excl_t and ngpus_excl_p. Use the -gpu option to specify GPU resource requirements")
TVQ_ERROR(TVQE_GPU_OPTION_OLD_SYNTAX, 760,
          "TVQ_GPU_NEW_SYNTAX=N or it is not configured in tav.conf. You cannot use the -gpu option")
TVQ_ERROR(TVQE_GPU_RES_EXEC_CLUSTER, 761,
          "GPU resources ngpus_shared, ngpus_excl_t and ngpus_excl_p cannot be used on execution cluster")
TVQ_ERROR(TVQE_GPU_OPTION_UNCONFIGURED, 762,
          "TVQ_GPU_NEW_SYNTAX=N or it is not configured in tav.conf. You cannot use the -gpu option")
TVQ_ERROR(TVQE_GPUREQ_JEXCLUSIVE, 763, "Invalid job exclusive in gpu requirement")
TVQ_ERROR(TVQE_PEND_SLOTS_THRESHOLD, 764, "Pending job slots threshold reached")
TVQ_ERROR(TVQE_COMPOUND_GROW, 765,
          "A job with a compound resource requirement cannot grow after releasing resources corresponding to "
          "any of its resource requirement terms except for the last term.")
TVQ_ERROR(TVQE_HUB_DIRECT_REQUEST, 766, "Direct requests to the jhubd not permitted. Request rejected")
TVQ_ERROR(TVQE_PROXY_UNREACHABLE, 767, "The TAV proxy daemon is unreachable")
TVQ_ERROR(TVQE_PROXY_INTERNAL, 768, "TAV proxy internal error")
TVQ_ERROR(TVQE_DATA_BROKEN_LINK, 769, "Encountered a broken symbolic link")
TVQ_ERROR(TVQE_DATA_NOT_FILE, 770, "Not a file")
TVQ_ERROR(TVQE_DATA_FOLDER, 771, "Cannot access a folder listed within the data requirement")
TVQ_ERROR(TVQE_DATA_FOLDER_CONTENTS, 772,
          "Cannot access the contents of a folder listed within the data requirement")
TVQ_ERROR(TVQE_RSV_SYSTEM_NOSUSP, 773,
          "The -nosusp and -nosuspn options are not supported for system advance reservations")
TVQ_ERROR(TVQE_RSV_ACTIVE_OPTIONS, 774,
          "Advance reservation options (-E, -Et, -Ep, -Ept, -nosusp, and -q) cannot be modified when the "
          "reservation is active or in pre-AR Time")
TVQ_ERROR(TVQE_RSV_EPT_WITHOUT_EP, 775, "The -Ept option requires the -Ep option to be set")
TVQ_ERROR(TVQE_VAKREQ_SYNTAX, 776, "The VAK requirement syntax is not valid")
TVQ_ERROR(TVQE_VAKREQ_KUZ, 777, "The kuz value is not valid in VAK_REQ, must be y/n")
TVQ_ERROR(TVQE_VAKREQ_STEP_CGROUP, 778, "The step_cgroup value is not valid in VAK_REQ, must be y/n")
TVQ_ERROR(TVQE_VAKREQ_CORE_ISOLATION, 779,
          "The core_isolation value is out of range in VAK_REQ, must be 0|1|2|3|4|5|6")
TVQ_ERROR(TVQE_VAKREQ_CN_MEM, 780, "The cn_mem value in VAK_REQ is out of range")
TVQ_ERROR(TVQE_VAKREQ_ALLOC_FLAGS, 781, "The alloc_flags value is not valid in VAK_REQ")
TVQ_ERROR(TVQE_VAKREQ_KEY, 782, "The VAK_REQ parameter value is not valid")
TVQ_ERROR(TVQE_VAK_NON_VAK_MODIFY, 783, "Cannot modify VAK options for a non-VAK job")
TVQ_ERROR(TVQE_NO_EXEC_HOME, 784, "Cannot identify job execution home")
TVQ_ERROR(TVQE_XSHIFT_ABORTED, 785, "Request aborted by xshift")
TVQ_ERROR(TVQE_RC_DISABLED, 786, "Resource Connector not enabled")
TVQ_ERROR(TVQE_MOSQUITTO_CONNECT, 787, "Cannot connect to Mosquitto")
TVQ_ERROR(TVQE_QUEUE_FORWARD_USER, 788, "User is not permitted to use this queue to forward jobs")
TVQ_ERROR(TVQE_STAGE_FORMAT, 789, "The format for the stage requirement is not valid")
TVQ_ERROR(TVQE_STAGE_FORCE, 790, "Cannot force the job with the stage requirement to run")
TVQ_ERROR(TVQE_STAGE_OPTIONS, 791, "Cannot use other options with the stage requirement")
TVQ_ERROR(TVQE_STAGE_NO_PLANNER, 792,
          "You must set the ALLOCATION_PLANNER parameter for jobs with a stage requirement")
TVQ_ERROR(TVQE_STAGE_NO_STORAGE, 793,
          "You must set TVQ_STAGE_STORAGE parameter for jobs with a storage stage requirement")
TVQ_ERROR(TVQE_STAGE_TRANSFER_RESIZE, 794, "Staging transfer jobs cannot be resized")
TVQ_ERROR(TVQE_STAGE_RESIZE, 795, "Jobs with a stage requirement cannot be resized")
TVQ_ERROR(TVQE_STAGE_AND_DATA, 796, "Jobs cannot have both -data and -stage options")
TVQ_ERROR(TVQE_STAGE_AND_AR, 797, "Jobs cannot have both -stage and -ar options")
TVQ_ERROR(TVQE_GPUREQ_MODEL, 798, "Invalid model in gpu requirement")
TVQ_ERROR(TVQE_GPUREQ_MEM, 799, "Invalid memory in gpu requirement")
TVQ_ERROR(TVQE_GPUREQ_TILE, 800, "Invalid gtile in gpu requirement")
TVQ_ERROR(TVQE_GPUREQ_NVLINK, 801, "Invalid nvlink in gpu requirement")
TVQ_ERROR(TVQE_GPU_NUM_TWICE, 802,
          "GPU number in GPU resource requirements and -gpu cannot be specified at the same time")
TVQ_ERROR(TVQE_GPU_NO_PHYSICAL, 803, "Invalid GPU requirement: Do not have resource ngpus_physical")
TVQ_ERROR(TVQE_GPU_FORCE, 804, "Cannot force a job with GPU requirements to run")
TVQ_ERROR(TVQE_SECURE_PATH, 805, "Secure path enforced by server")
TVQ_ERROR(TVQE_BLANK_806, 806, "")
TVQ_ERROR(TVQE_RSV_FORCE_DELETE, 807,
          "Failed to force delete the advance reservation. Try again or manually change the advance "
          "reservation to an open advance reservation before attempting to delete it again.")
TVQ_ERROR(TVQE_CU_BALANCE_BESTFIT, 808,
          "balance and best-fit cannot both be used in a compute unit resource requirement")
TVQ_ERROR(TVQE_CU_BESTFIT_BALANCE, 809,
          "balance and best-fit cannot both be used in a compute unit resource requirement")
TVQ_ERROR(TVQE_NGPUS_PHYSICAL_MODIFY, 810,
          "Cannot modify ngpus_physical in rusage section of the resource requirement")
TVQ_ERROR(TVQE_IMAGE_NOT_ON_HOSTS, 811, "Can not find specific image in specific hosts")
TVQ_ERROR(TVQE_IMAGE_NAME_EMPTY, 812, "The image name of the job is empty")
TVQ_ERROR(TVQE_VAKREQ_SMT, 813, "The smt value is not valid")
TVQ_ERROR(TVQE_GPUREQ_AFF, 814, "Invalid aff in gpu requirement")
TVQ_ERROR(TVQE_SLA_EXISTS, 815, "The specified service class already exists")
TVQ_ERROR(TVQE_SLA_BAD_NAME, 816, "The service class name is not valid")
TVQ_ERROR(TVQE_SLA_ACCESS_CONTROL, 817, "The ACCESS_CONTROL key value is not valid")
TVQ_ERROR(TVQE_SLA_AUTO_ATTACH, 818, "The AUTO_ATTACH key value is not valid")
TVQ_ERROR(TVQE_SLA_AUTO_ATTACH_EMPTY, 819,
          "AUTO_ATTACH cannot be 'Yes' because the ACCESS_CONTROL value is empty")
TVQ_ERROR(TVQE_SLA_GPOOL_CONSUMER, 820, "A guaranteed resource pool (gpool) must have at least one consumer")
TVQ_ERROR(TVQE_SLA_BAD_USER, 821, "The specified user or user group is not valid")
TVQ_ERROR(TVQE_SLA_BAD_QUEUE, 822, "The specified queue is not valid")
TVQ_ERROR(TVQE_SLA_BAD_APP, 823, "The specified application profile is not valid")
TVQ_ERROR(TVQE_SLA_BAD_FS_GROUP, 824, "The specified fairshare group is not valid")
TVQ_ERROR(TVQE_SLA_BAD_PROJECT, 825, "The specified project is not valid")
TVQ_ERROR(TVQE_SLA_BAD_LIC_PROJECT, 826, "The specified license project is not valid")
TVQ_ERROR(TVQE_SLA_NOT_GUARANTEED, 827, "The specified service class is not a guaranteed service class")
TVQ_ERROR(TVQE_SLA_CONFIG, 828, "There are errors in the service class configuration")
TVQ_ERROR(TVQE_FS_EXCLUDE_DEFAULT_GROUP, 829,
          "Cannot exclude user group for fairshare when default user group is specified")
TVQ_ERROR(TVQE_EXCLUDE_AND_GROUP, 830, "Cannot exclude and enforce user groups for the same job")
TVQ_ERROR(TVQE_DUPLICATE_MESSAGE, 831, "Duplicate message sent within 1 hour. Ignoring...")
TVQ_ERROR(TVQE_LIVE_AUTO_ATTACH_SLA, 832,
          "Live reconfiguration does not support auto-attach enabled service class")
TVQ_ERROR(TVQE_MPS_SHARED_RESIZE, 833, "GPU MPS shared allocation jobs cannot be resized")
TVQ_ERROR(TVQE_NOTIFY_ARRAY, 834,
          "Notification is rejected because not support -notify or -notifyn for any specific job array")
TVQ_ERROR(TVQE_USER_OPTION_DENIED, 835, "Not authorized to submit with the -user option")
TVQ_ERROR(TVQE_KUBE_OP, 836, "Cannot perform the operation on Kubernetes jobs")
TVQ_ERROR(TVQE_KUBE_STARTED_MODIFY, 837, "Cannot modify a started Kubernetes job")
TVQ_ERROR(TVQE_KUBE_STARTED_SWITCH, 838, "Cannot switch a started Kubernetes job to another queue")
TVQ_ERROR(TVQE_KUBE_STARTED_STOP, 839, "Cannot stop a started Kubernetes job")
TVQ_ERROR(TVQE_KUBE_CONTROL_OP, 840, "Cannot perform the operation on Kubernetes control jobs")
TVQ_ERROR(TVQE_KUBE_SUBMIT_OPTIONS, 841, "Not support a Kubernetes job with the submission options")
TVQ_ERROR(TVQE_KUBE_COMPOUND, 842,
          "Kubernetes job cannot work with compound or alternative resreq or \"||\" used in rusage[]")
TVQ_ERROR(TVQE_UNKNOWN_843, 843, "Unknown batch system error number 843")
TVQ_ERROR(TVQE_RESRSV_TYPE_MISMATCH, 844,
          "The job level resource type does not match the default type when RESRSV_LIMIT is defined for the "
          "submission queue")
TVQ_ERROR(TVQE_LOCK_ID_INVALID, 845, "Lock ID is not valid")
TVQ_ERROR(TVQE_LOCK_ID_ATTACHED, 846, "Lock ID is already attached to the host")
TVQ_ERROR(TVQE_LOCK_ID_NOT_FOUND, 847, "Lock ID is not found")
TVQ_ERROR(TVQE_LOCK_IDS_REMAIN, 848, "Cannot open a closed host until all lock IDs are removed")
TVQ_ERROR(TVQE_ATTR_REQ_INVALID, 849, "The job attribute requirement is not valid")
TVQ_ERROR(TVQE_ATTR_BAD_NAME, 850, "The attribute name is not valid")
TVQ_ERROR(TVQE_ATTR_LIMIT, 851, "The cluster-wide attribute number limit is reached")
TVQ_ERROR(TVQE_ATTR_BAD_SERVER, 852, "The specified host is not a valid server in the cluster")
TVQ_ERROR(TVQE_ATTR_TAKEN, 853, "The attribute on this host is already created by another user")
TVQ_ERROR(TVQE_ATTR_NONE, 854, "There are no attributes found in the cluster")
TVQ_ERROR(TVQE_ATTR_NOT_FOUND, 855, "The specified attribute was not found")
TVQ_ERROR(TVQE_ATTR_NOT_ON_HOST, 856, "The specified attribute was not found on the specified host")
TVQ_ERROR(TVQE_SAMEHOST_REMOTE_QUEUE, 857,
          "Cannot submit jobs with a samehost or samecu request to a queue that only has remote hosts")
TVQ_ERROR(TVQE_JOBAFF_LEASE_QUEUE, 858, "Cannot submit jobs with a jobaff request to lease-in queues")
TVQ_ERROR(TVQE_ATTR_TOO_MANY, 859,
          "Too many attributes specified at once. The number of attributes exceeds the cluster-wide maximum "
          "attribute limit")
TVQ_ERROR(TVQE_ATTR_AFFINITY_DISABLED, 860,
          "Job cannot have attribute affinity requirement. Attribute affinity is disabled with "
          "ATTR_CREATE_USERS = none")
TVQ_ERROR(TVQE_SAME_AFFINITY_DISABLED, 861,
          "Job cannot have samehost/samecu affinity requirement. samehost/samecu affinity is disabled with "
          "SAME_JOB_AFFINITY = N")
TVQ_ERROR(TVQE_GPUREQ_BLOCK, 862, "Invalid block in gpu requirement")
TVQ_ERROR(TVQE_GPUREQ_GPACK, 863, "Invalid gpack in gpu requirement")
TVQ_ERROR(TVQE_DOCKER_AFFINITY_DISABLED, 864,
          "Docker image affinity feature disabled by setting TAV_DOCKER_IMAGE_UPDATE_INTERVAL = 0 or not "
          "defined in tav.conf")
TVQ_ERROR(TVQE_EXT_LIBRARY, 865, "Failed to load external library")
TVQ_ERROR(TVQE_GPUREQ_GLINK, 866, "The glink value in the GPU requirement string is not valid")
TVQ_ERROR(TVQE_GPUREQ_VENDOR, 867, "The gvendor value in the GPU requirement string is not valid")
TVQ_ERROR(TVQE_GPUREQ_VENDOR_CONFLICT, 868,
          "Selecting the AMD GPU vendor type conflicts with the mps option or the exclusive_process mode in "
          "the GPU requirement string")
TVQ_ERROR(TVQE_GPUREQ_GLINK_NVLINK, 869,
          "Cannot specify glink and nvlink together in the GPU requirement string")
