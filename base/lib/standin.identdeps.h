/* Temporary declarations of what the identity, credential and site-program
 * units use from units that are not merged yet.  Each block names the unit
 * that replaces it; when that unit lands, its header is included instead and
 * the block (and its standin.*.cpp file) goes away. */
#ifndef TQ_STANDIN_IDENTDEPS_H
#define TQ_STANDIN_IDENTDEPS_H

/* Clearing the dynamic-loader variables of a root process (the identity
 * switching unit): standin.ldenv.cpp.  0, or -1 with the variable's name. */
int removeLDenvVariables(const char **failedName);

/* Cluster administrators for the account of the persistent xcred server
 * (the cluster queries tq_getclustername and tq_clusterinfo):
 * standin.clusteradmin.cpp.  0 with a NULL-terminated heap list of names and
 * the manager's name (both released with free), or -1 with tqerrno and the
 * name of the query that failed. */
int clusterAdmins_(char ***admins, char **manager, const char **failedFn);

/* Descriptors of the load information client and of the interactive I/O
 * helper (the VUK request path and the iowell control unit):
 * standin.fdowners.cpp. */
extern int vukchans_[4];
extern int cli_iowell_fd[2];

#endif
