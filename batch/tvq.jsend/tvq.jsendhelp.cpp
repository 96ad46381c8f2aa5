/* The help table of the submission command: the synopsis, the category
 * rows and one row per option, with the command's own documentation. */
#include "batch/tvq.jsend/tvq.cmdhelp.h"

const struct tvqCmdHelpRow jsend_help[] = {
    {"", "", "",
     "Usage:\n"
     "\n"
     "jsend [options] command [arguments]\n"
     "jsend [options] < script\n"
     "jsend -pack job_submission_file\n"
     "jsend -h[elp] [all] [description] [category_name ...] [-option_name ...]\n"
     "jsend -V\n"
     "\n"
     "Categories and options:\n"
     "\n"
     "  io: -cwd, -e, -eo, -f, -i, -is, -o, -oo, -outdir, -tty.\n"
     "  limit: -c, -C, -D, -eptl, -F, -hl, -M, -p, -ptl, -S, -T, -ul, -v, -W, -We.\n"
     "  notify: -B, -K, -N, -Ne, -notify, -u.\n"
     "  pack: -pack.\n"
     "  properties: -app, -ar, -vak, -data, -datachk, -datagrp, -E, -env, -Ep, -g, -I, -Ip,\n"
     "      -Is, -IS, -ISp, -ISs, -IX, -J, -Jd, -kuz, -k, -K, -L, -P, -q, -Q, -r,\n"
     "      -rn, -rnc, -s, -sla, -smt, -sp, -stage, -step_cgroup, -wa, -wt, -XF,\n"
     "      -Zs.\n"
     "  resource: -alloc_flags, -clusters, -cn_cu, -cn_mem, -core_isolation, -data,\n"
     "      -datachk, -datagrp, -freq, -gpu, -hostfile, -ln_mem, -ln_slots, -m, -n,\n"
     "      -network, -nnodes, -R, -U.\n"
     "  schedule: -a, -b, -clusters, -ext, -G, -H, -jobaff, -Lp, -mig, -t, -ti, -U, -w,\n"
     "      -x.\n"
     "  script: -Zs.\n"
     "\n"
     ""},
    {"", "zq", "", ""},
    {"", "description", "",
     "\n"
     "The command submits a job for batch execution: the job runs on a\n"
     "host of the cluster that meets its requirements, under the user's\n"
     "account, when the scheduling policy allows it.\n"
     "\n"
     ""},
    {"", "io", "",
     "\n"
     "Specify input/output files and directories:\n"
     "-cwd, -e, -eo, -f, -i, -is, -o, -oo, -outdir, -tty.\n"
     "\n"
     ""},
    {"", "limit", "",
     "\n"
     "Specify limits:\n"
     "-c, -C, -D, -eptl, -F, -hl, -M, -p, -ptl, -S, -T, -ul, -v, -W, -We.\n"
     "\n"
     ""},
    {"", "notify", "",
     "\n"
     "Control user notification:\n"
     "-B, -K, -N, -Ne, -notify, -u.\n"
     "\n"
     ""},
    {"", "pack", "",
     "\n"
     "Submit job packs (single files containing multiple job requests):\n"
     "-pack.\n"
     "\n"
     ""},
    {"", "properties", "",
     "\n"
     "Specify job submission properties:\n"
     "-app, -ar, -vak, -data, -datachk, -datagrp, -E, -env, -Ep, -g, -I, -Ip,\n"
     "-Is, -IS, -ISp, -ISs, -IX, -J, -Jd, -kuz, -k, -K, -L, -P, -q, -Q, -r,\n"
     "-rn, -rnc, -s, -sla, -smt, -sp, -stage, -step_cgroup, -wa, -wt, -XF,\n"
     "-Zs.\n"
     "\n"
     ""},
    {"", "resource", "",
     "\n"
     "Specify resources and resource requirements:\n"
     "-alloc_flags, -clusters, -cn_cu, -cn_mem, -core_isolation, -data,\n"
     "-datachk, -datagrp, -freq, -gpu, -hostfile, -ln_mem, -ln_slots, -m, -n,\n"
     "-network, -nnodes, -R, -U.\n"
     "\n"
     ""},
    {"", "schedule", "",
     "\n"
     "Control job scheduling and dispatch:\n"
     "-a, -b, -clusters, -ext, -G, -H, -jobaff, -Lp, -mig, -t, -ti, -U, -w,\n"
     "-x.\n"
     "\n"
     ""},
    {"", "script", "",
     "\n"
     "Use job scripts: -Zs.\n"
     "A job script can also be typed at the jsend> prompt, ended with\n"
     "Ctrl-D, or redirected from a file; lines that begin with #JSEND\n"
     "hold options.\n"
     "\n"
     ""},
    {"-a", "schedule", "Runs the named xsend and xpostsend programs for the job",
     "\n"
     "Runs the named xsend and xpostsend programs for the job.\n"
     "\n"
     ""},
    {"-alloc_flags", "resource", "Passes allocation flags to the job",
     "\n"
     "Passes allocation flags to the job.\n"
     "\n"
     ""},
    {"-app", "properties", "Submits the job to an application profile",
     "\n"
     "Submits the job to an application profile.\n"
     "\n"
     ""},
    {"-ar", "properties", "Marks the job as automatically resizable",
     "\n"
     "Marks the job as automatically resizable.\n"
     "\n"
     ""},
    {"-argument", "", "Loads the named job script as the job command",
     "\n"
     "The argument after the options names the job script; its #JSEND lines\n"
     "hold further options.\n"
     "\n"
     ""},
    {"-argument", "", "A container job with an entry point needs no command",
     "\n"
     "A job whose application profile names a container with an entry point\n"
     "may be submitted without a command.\n"
     "\n"
     ""},
    {"-b", "schedule", "Dispatches the job on or after the given time",
     "\n"
     "Dispatches the job on or after the given time.\n"
     "\n"
     ""},
    {"-B", "notify", "Sends mail when the job is dispatched",
     "\n"
     "Sends mail when the job is dispatched.\n"
     "\n"
     ""},
    {"-c", "limit", "Limits the total CPU time of the job",
     "\n"
     "Limits the total CPU time of the job.\n"
     "\n"
     ""},
    {"-C", "limit", "Limits the size of core files",
     "\n"
     "Limits the size of core files.\n"
     "\n"
     ""},
    {"-clusters", "resource, schedule", "Names the clusters the job may run in",
     "\n"
     "Names the clusters the job may run in.\n"
     "\n"
     ""},
    {"-cn_cu", "resource", "Compute unit requirement of the compute nodes",
     "\n"
     "Compute unit requirement of the compute nodes.\n"
     "\n"
     ""},
    {"-cn_mem", "resource", "Memory of each compute node",
     "\n"
     "Memory of each compute node.\n"
     "\n"
     ""},
    {"-core_isolation", "resource", "Core isolation level of the job",
     "\n"
     "Core isolation level of the job.\n"
     "\n"
     ""},
    {"-vak", "properties", "VAK requirement of the job",
     "\n"
     "VAK requirement of the job.\n"
     "\n"
     ""},
    {"-cwd", "io", "Current working directory of the job",
     "\n"
     "Current working directory of the job.\n"
     "\n"
     ""},
    {"-D", "limit", "Limits the data segment size",
     "\n"
     "Limits the data segment size.\n"
     "\n"
     ""},
    {"-data", "properties, resource", "Data files the job needs",
     "\n"
     "Data files the job needs.\n"
     "\n"
     ""},
    {"-datachk", "properties, resource", "Checks the data files at submission",
     "\n"
     "Checks the data files at submission.\n"
     "\n"
     ""},
    {"-datagrp", "properties, resource", "User group of the data files",
     "\n"
     "User group of the data files.\n"
     "\n"
     ""},
    {"-e", "io", "Appends the standard error to a file",
     "\n"
     "Appends the standard error to a file.\n"
     "\n"
     ""},
    {"-E", "properties", "Runs a command on the execution host before the job",
     "\n"
     "Runs a command on the execution host before the job.\n"
     "\n"
     ""},
    {"-env", "properties", "Controls the environment variables of the job",
     "\n"
     "Controls the environment variables of the job.\n"
     "\n"
     ""},
    {"-eo", "io", "Overwrites a file with the standard error",
     "\n"
     "Overwrites a file with the standard error.\n"
     "\n"
     ""},
    {"-Ep", "properties", "Runs a command on the execution host after the job",
     "\n"
     "Runs a command on the execution host after the job.\n"
     "\n"
     ""},
    {"-eptl", "limit", "Eligible pending time limit",
     "\n"
     "Eligible pending time limit.\n"
     "\n"
     ""},
    {"-ext", "schedule", "External scheduler options",
     "\n"
     "External scheduler options.\n"
     "\n"
     ""},
    {"-f", "io", "Copies files between the submission and execution hosts",
     "\n"
     "Copies files between the submission and execution hosts.\n"
     "\n"
     ""},
    {"-F", "limit", "Limits the file size",
     "\n"
     "Limits the file size.\n"
     "\n"
     ""},
    {"-freq", "resource", "CPU frequency of the job",
     "\n"
     "CPU frequency of the job.\n"
     "\n"
     ""},
    {"-g", "properties", "Submits the job to a job group",
     "\n"
     "Submits the job to a job group.\n"
     "\n"
     ""},
    {"-G", "schedule", "Charges the job to a user group, or excludes groups",
     "\n"
     "Charges the job to a user group, or excludes groups.\n"
     "\n"
     ""},
    {"-gpu", "resource", "GPU requirement of the job",
     "\n"
     "GPU requirement of the job.\n"
     "\n"
     ""},
    {"-h", "", "Prints the usage of the command",
     "\n"
     "Prints the usage of the command.\n"
     "\n"
     ""},
    {"-H", "schedule", "Holds the job in the PSUSP state",
     "\n"
     "Holds the job in the PSUSP state.\n"
     "\n"
     ""},
    {"-heading_categories", "", "description io limit notify pack properties resource schedule script", ""},
    {"-heading_options", "",
     "-a -alloc_flags -app -ar -argument -b -B -c -C -clusters -cn_cu -cn_mem -core_isolation -vak -cwd -D "
     "-data -datachk -datagrp -e -E -env -eo -Ep -eptl -ext -f -F -freq -g -G -gpu -h -H -heading_categories "
     "-heading_options -hl -hostfile -i -I -Ip -is -Is -IS -ISp -ISs -IX -J -Jd -jobaff -jsdl -jsdl_strict "
     "-kuz -json -k -K -L -ln_mem -ln_slots -Lp -m -M -mig -n -N -Ne -network -nnodes -notify -o -oo -outdir "
     "-p -P -pack -ptl -q -Q -r -R -rn -rnc -s -S -sla -smt -sp -stage -step_cgroup -t -T -ti -tty -u -U -ul "
     "-v -V -w -W -wa -We -wt -x -XF -yaml -Zs",
     ""},
    {"-hl", "limit", "Per-host limits of the job",
     "\n"
     "Per-host limits of the job.\n"
     "\n"
     ""},
    {"-hostfile", "resource", "Names a file of hosts for the job",
     "\n"
     "Names a file of hosts for the job.\n"
     "\n"
     ""},
    {"-i", "io", "Reads the standard input from a file",
     "\n"
     "Reads the standard input from a file.\n"
     "\n"
     ""},
    {"-I", "properties", "Runs the job interactively",
     "\n"
     "Runs the job interactively.\n"
     "\n"
     ""},
    {"-Ip", "properties", "Interactive job with a pseudo-terminal",
     "\n"
     "Interactive job with a pseudo-terminal.\n"
     "\n"
     ""},
    {"-is", "io", "Spools the input file",
     "\n"
     "Spools the input file.\n"
     "\n"
     ""},
    {"-Is", "properties", "Interactive job with a pseudo-terminal shell",
     "\n"
     "Interactive job with a pseudo-terminal shell.\n"
     "\n"
     ""},
    {"-IS", "properties", "Interactive job over ssh",
     "\n"
     "Interactive job over ssh.\n"
     "\n"
     ""},
    {"-ISp", "properties", "Interactive job over ssh with a pseudo-terminal",
     "\n"
     "Interactive job over ssh with a pseudo-terminal.\n"
     "\n"
     ""},
    {"-ISs", "properties", "Interactive job over ssh with a pseudo-terminal shell",
     "\n"
     "Interactive job over ssh with a pseudo-terminal shell.\n"
     "\n"
     ""},
    {"-IX", "properties", "Interactive job with X11 forwarding over ssh",
     "\n"
     "Interactive job with X11 forwarding over ssh.\n"
     "\n"
     ""},
    {"-J", "properties", "Assigns a name to the job",
     "\n"
     "Assigns a name to the job.\n"
     "\n"
     ""},
    {"-Jd", "properties", "Assigns a description to the job",
     "\n"
     "Assigns a description to the job.\n"
     "\n"
     ""},
    {"-jobaff", "schedule", "Job affinity requirement",
     "\n"
     "Job affinity requirement.\n"
     "\n"
     ""},
    {"-jsdl", "", "Reads the job from a JSDL file",
     "\n"
     "Reads the job from a JSDL file.\n"
     "\n"
     ""},
    {"-jsdl_strict", "", "Reads the job from a strictly checked JSDL file",
     "\n"
     "Reads the job from a strictly checked JSDL file.\n"
     "\n"
     ""},
    {"-kuz", "properties", "Job step manager of the job",
     "\n"
     "Job step manager of the job.\n"
     "\n"
     ""},
    {"-json", "", "Reads the job options from a JSON file",
     "\n"
     "Reads the job options from a JSON file.\n"
     "\n"
     ""},
    {"-k", "properties", "Makes the job checkpointable",
     "\n"
     "Makes the job checkpointable.\n"
     "\n"
     ""},
    {"-K", "notify, properties", "Waits until the job is done",
     "\n"
     "Waits until the job is done.\n"
     "\n"
     ""},
    {"-L", "properties", "Login shell of the job",
     "\n"
     "Login shell of the job.\n"
     "\n"
     ""},
    {"-ln_mem", "resource", "Memory of the launch node",
     "\n"
     "Memory of the launch node.\n"
     "\n"
     ""},
    {"-ln_slots", "resource", "Slots of the launch node",
     "\n"
     "Slots of the launch node.\n"
     "\n"
     ""},
    {"-Lp", "schedule", "License project of the job",
     "\n"
     "License project of the job.\n"
     "\n"
     ""},
    {"-m", "resource", "Hosts the job may run on",
     "\n"
     "Hosts the job may run on.\n"
     "\n"
     ""},
    {"-M", "limit", "Limits the memory of the job",
     "\n"
     "Limits the memory of the job.\n"
     "\n"
     ""},
    {"-mig", "schedule", "Migration threshold of the job",
     "\n"
     "Migration threshold of the job.\n"
     "\n"
     ""},
    {"-n", "resource", "Number of tasks of the job",
     "\n"
     "Number of tasks of the job.\n"
     "\n"
     ""},
    {"-N", "notify", "Sends mail when the job ends",
     "\n"
     "Sends mail when the job ends.\n"
     "\n"
     ""},
    {"-Ne", "notify", "Sends mail only when the job exits with an error",
     "\n"
     "Sends mail only when the job exits with an error.\n"
     "\n"
     ""},
    {"-network", "resource", "Network requirement of the job",
     "\n"
     "Network requirement of the job.\n"
     "\n"
     ""},
    {"-nnodes", "resource", "Number of nodes of the job",
     "\n"
     "Number of nodes of the job.\n"
     "\n"
     ""},
    {"-notify", "notify", "Sends notifications for the listed job events",
     "\n"
     "Sends notifications for the listed job events.\n"
     "\n"
     ""},
    {"-o", "io", "Appends the standard output to a file",
     "\n"
     "Appends the standard output to a file.\n"
     "\n"
     ""},
    {"-oo", "io", "Overwrites a file with the standard output",
     "\n"
     "Overwrites a file with the standard output.\n"
     "\n"
     ""},
    {"-outdir", "io", "Output directory of the job",
     "\n"
     "Output directory of the job.\n"
     "\n"
     ""},
    {"-p", "limit", "Limits the number of processes",
     "\n"
     "Limits the number of processes.\n"
     "\n"
     ""},
    {"-P", "properties", "Charges the job to a project",
     "\n"
     "Charges the job to a project.\n"
     "\n"
     ""},
    {"-pack", "pack", "Submits the jobs of a pack file",
     "\n"
     "Submits the jobs of a pack file.\n"
     "\n"
     ""},
    {"-ptl", "limit", "Pending time limit of the job",
     "\n"
     "Pending time limit of the job.\n"
     "\n"
     ""},
    {"-q", "properties", "Submits the job to one of the queues",
     "\n"
     "Submits the job to one of the queues.\n"
     "\n"
     ""},
    {"-Q", "properties", "Exit codes that requeue the job",
     "\n"
     "Exit codes that requeue the job.\n"
     "\n"
     ""},
    {"-r", "properties", "Makes the job rerunnable",
     "\n"
     "Makes the job rerunnable.\n"
     "\n"
     ""},
    {"-R", "resource", "Resource requirement of the job",
     "\n"
     "Resource requirement of the job.\n"
     "\n"
     ""},
    {"-rn", "properties", "Makes the job never rerunnable",
     "\n"
     "Makes the job never rerunnable.\n"
     "\n"
     ""},
    {"-rnc", "properties", "Command run when the job is resized",
     "\n"
     "Command run when the job is resized.\n"
     "\n"
     ""},
    {"-s", "properties", "Signal sent when the job reaches its run limit",
     "\n"
     "Signal sent when the job reaches its run limit.\n"
     "\n"
     ""},
    {"-S", "limit", "Limits the stack size",
     "\n"
     "Limits the stack size.\n"
     "\n"
     ""},
    {"-sla", "properties", "Service class of the job",
     "\n"
     "Service class of the job.\n"
     "\n"
     ""},
    {"-smt", "properties", "SMT setting of the job",
     "\n"
     "SMT setting of the job.\n"
     "\n"
     ""},
    {"-sp", "properties", "Priority of the job among the user's jobs",
     "\n"
     "Priority of the job among the user's jobs.\n"
     "\n"
     ""},
    {"-stage", "properties", "Data staging of the job",
     "\n"
     "Data staging of the job.\n"
     "\n"
     ""},
    {"-step_cgroup", "properties", "Job step control groups",
     "\n"
     "Job step control groups.\n"
     "\n"
     ""},
    {"-t", "schedule", "Terminates the job at the given time",
     "\n"
     "Terminates the job at the given time.\n"
     "\n"
     ""},
    {"-T", "limit", "Limits the number of threads",
     "\n"
     "Limits the number of threads.\n"
     "\n"
     ""},
    {"-ti", "schedule", "Terminates the job independently of its dependencies",
     "\n"
     "Terminates the job independently of its dependencies.\n"
     "\n"
     ""},
    {"-tty", "io", "Interactive output to the terminal",
     "\n"
     "Interactive output to the terminal.\n"
     "\n"
     ""},
    {"-u", "notify", "Mail destination of the job",
     "\n"
     "Mail destination of the job.\n"
     "\n"
     ""},
    {"-U", "resource, schedule", "Runs the job in an advance reservation",
     "\n"
     "Runs the job in an advance reservation.\n"
     "\n"
     ""},
    {"-ul", "limit", "Passes the user limits to the job",
     "\n"
     "Passes the user limits to the job.\n"
     "\n"
     ""},
    {"-v", "limit", "Limits the swap space",
     "\n"
     "Limits the swap space.\n"
     "\n"
     ""},
    {"-V", "", "Prints the version and exits",
     "\n"
     "Prints the version and exits.\n"
     "\n"
     ""},
    {"-w", "schedule", "Dependency condition of the job",
     "\n"
     "Dependency condition of the job.\n"
     "\n"
     ""},
    {"-W", "limit", "Run limit of the job",
     "\n"
     "Run limit of the job.\n"
     "\n"
     ""},
    {"-wa", "properties", "Warning action of the job",
     "\n"
     "Warning action of the job.\n"
     "\n"
     ""},
    {"-We", "limit", "Estimated run time of the job",
     "\n"
     "Estimated run time of the job.\n"
     "\n"
     ""},
    {"-wt", "properties", "Warning time of the job",
     "\n"
     "Warning time of the job.\n"
     "\n"
     ""},
    {"-x", "schedule", "Runs the job exclusively on its hosts",
     "\n"
     "Runs the job exclusively on its hosts.\n"
     "\n"
     ""},
    {"-XF", "properties", "X11 forwarding of the job",
     "\n"
     "X11 forwarding of the job.\n"
     "\n"
     ""},
    {"-yaml", "", "Reads the job options from a YAML file",
     "\n"
     "Reads the job options from a YAML file.\n"
     "\n"
     ""},
    {"-Zs", "properties, script", "Spools the job command file",
     "\n"
     "Spools the job command file.\n"
     "\n"
     ""},
    {"", "", "", ""},
};
