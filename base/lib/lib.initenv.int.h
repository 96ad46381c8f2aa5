/* Start-up of the base library read again (not public). */
#ifndef TQ_LIB_INITENV_INT_H
#define TQ_LIB_INITENV_INT_H

/* Forgets what initenv_ read and built (the values of genParams_ and
 * sudoParams_, the master candidates, the preferred address masks, the
 * port policy and the orchestration switches), so that the next initenv_
 * reads the parameter files and the environment as a new process would.
 * What start-up keeps elsewhere (the host name service's caches, the
 * temporary directory and the load daemon's port, decided once) stays. */
void initenvRestart_(void);

#endif
