/* The listing command's help table and its usage. */
#include "cmd/jlist/jlist.help.h"

#include <stdio.h>
#include <stdlib.h>

#include "cmd/jlist/jlist.h"

// clang-format off
const struct tvqCmdHelpRow jlist_help[] = {
    {"", "",
     "",
     "Usage:\n"
     "  jlist [options] [job_ID | \"job_ID[index_list]\"][@cluster_name] ...\n"
     "  jlist -h[elp] [all] [description] [category_name ...] [-option_name ...]\n"
     "  jlist -V\n\n"
     "Categories:\n"
     "  filter: -A -aff -app -data -env -fwd -g -G -gpu -J -Jd -Lp -m -N -P -plan -prio -psum -q -rusage\n"
     "          -script -sla -ss -u -U\n"
     "  format: -aff -aps -cname -hms -hostfile -json -l -N -noheader -o -psum -sum -UF -w -W -WF -WL\n"
     "          -WP -X\n"
     "  state:  -a -d -N -p -pe -pei -pi -psum -r -s -sum -x\n"},
    {"", "description", "",
     "Lists the jobs of the cluster that match the selection. Without options it shows\n"
     "the caller's unfinished jobs, one line each.\n\n"},
    {"", "filter", "", "Options that narrow the jobs shown.\n\n"},
    {"", "format", "", "Options that choose what is shown and how.\n\n"},
    {"", "state", "", "Options that choose jobs by their state.\n\n"},
    {"-a", "state", "Jobs in every state.", "Shows jobs in every state, including recently finished ones.\n"},
    {"-A", "filter", "Summary of job arrays.", "Shows one summary line per job array.\n"},
    {"-aff", "filter, format", "Affinity allocation (with -l).", "Adds the CPU and memory affinity of each job to the long report.\n"},
    {"-app", "filter", "Jobs of an application profile.", "-app application_profile_name\n"},
    {"-aps", "format", "Absolute priority scheduling values.", "Shows the absolute priority scheduling value of each job.\n"},
    {"-cname", "format", "Cluster names of execution hosts.", "Shows the cluster of each execution host (submission clusters only).\n"},
    {"-d", "state", "Recently finished jobs.", "Shows jobs that finished recently.\n"},
    {"-data", "filter", "Data requirements.", "Shows the data requirements of each job.\n"},
    {"-env", "filter", "Environment of one job.", "Prints the submission environment of the named job.\n"},
    {"-fwd", "filter", "Forwarded jobs.", "Shows jobs forwarded to other clusters.\n"},
    {"-g", "filter", "Jobs of a job group.", "-g job_group_name\n"},
    {"-G", "filter", "Jobs of a user group.", "-G user_group\n"},
    {"-gpu", "filter", "GPU allocation (with -l).", "Adds the GPU allocation of each job to the long report.\n"},
    {"-h", "", "Help.", "Prints this help.\n"},
    {"-heading_categories", "", "filter format state", "The categories of the options.\n"},
    {"-heading_options", "", "-a -A -aff -app -aps ...", "The options of the command.\n"},
    {"-hms", "format", "Times as hh:mm:ss.", "Shows times in hours, minutes and seconds (with -o).\n"},
    {"-hostfile", "format", "Host file (with -l).", "Adds the host file of each job to the long report.\n"},
    {"-J", "filter", "Jobs of a job name.", "-J job_name\n"},
    {"-Jd", "filter", "Jobs of a job description.", "-Jd job_description\n"},
    {"-json", "format", "JSON output (with -o).", "Prints the selected columns as a JSON document.\n"},
    {"-l", "format", "Long report.", "Shows every detail of each job.\n"},
    {"-Lp", "filter", "Jobs of a license project.", "-Lp license_project\n"},
    {"-m", "filter", "Jobs on hosts or host groups.", "-m \"host_name ...\"\n"},
    {"-N", "filter, format, state", "CPU time normalised by a factor.", "-N host_name | host_model | cpu_factor\n"},
    {"-noheader", "format", "No column heading.", "Leaves out the heading line.\n"},
    {"-o", "format", "Custom columns.", "-o \"field_name[:[-][width]] ... [delimiter='character']\"\n"},
    {"-p", "state", "Pending jobs with reasons.", "Shows pending jobs and why they pend.\n"},
    {"-P", "filter", "Jobs of a project.", "-P project_name\n"},
    {"-pe", "state", "Eligible pending jobs.", "Shows pending jobs that are eligible for scheduling.\n"},
    {"-pei", "state", "Eligible and ineligible pending jobs.", "Shows pending jobs in two sections.\n"},
    {"-pi", "state", "Ineligible pending jobs.", "Shows pending jobs that are not eligible for scheduling.\n"},
    {"-plan", "filter", "Jobs with an allocation plan.", "Shows jobs that have an allocation plan.\n"},
    {"-prio", "filter", "Priority details.", "Shows the priority of each job.\n"},
    {"-psum", "filter, format, state", "Summary of pending reasons.", "Summarises why jobs pend.\n"},
    {"-q", "filter", "Jobs of a queue.", "-q queue_name\n"},
    {"-r", "state", "Running jobs.", "Shows running jobs.\n"},
    {"-rusage", "filter", "Jobs asking for resources.", "-rusage \"resource_name[,resource_name ...]\"\n"},
    {"-s", "state", "Suspended jobs.", "Shows suspended jobs.\n"},
    {"-script", "filter", "Script of one job.", "Prints the job script of the named job.\n"},
    {"-sla", "filter", "Jobs of a service class.", "-sla service_class_name\n"},
    {"-ss", "filter", "Task scheduler jobs.", "Shows task scheduler jobs with their task counters.\n"},
    {"-sum", "state, format", "Counters by job state.", "Summarises the slots of the jobs by state.\n"},
    {"-u", "filter", "Jobs of users.", "-u user_name | -u user_group | -u all\n"},
    {"-U", "filter", "Jobs of a reservation.", "-U reservation_ID\n"},
    {"-UF", "format", "Long report, unformatted.", "Like -l, one line per paragraph.\n"},
    {"-V", "", "Version.", "Prints the version and exits.\n"},
    {"-w", "format", "Wide table.", "Shows the table without cutting fields.\n"},
    {"-W", "format", "Wide table with times.", "Shows the table with the times of each job.\n"},
    {"-WF", "format", "Estimated finish time.", "Shows when each job is estimated to finish.\n"},
    {"-WL", "format", "Remaining run time.", "Shows the run time each job has left.\n"},
    {"-WP", "format", "Completion percentage.", "Shows how far each job has run.\n"},
    {"-x", "state", "Jobs with exceptions.", "Shows jobs that have an exception.\n"},
    {"-X", "format", "Uncondensed host groups.", "Shows host names instead of condensed host groups.\n"},
    {"", "", "", ""},
};
// clang-format on

void usage(const char *name) {
    if (!tvqPrintCommandHelpMsg(name, nullptr, jlist_help)) fprintf(stderr, "%s %s\n", name, JL_USAGE_LINE);
    exit(-1);
}
