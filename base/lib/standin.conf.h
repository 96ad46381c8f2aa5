/* Temporary declarations of the port policy and IPv6 switch of library
 * start-up; lib.conf.h declares the real ones once start-up is in, and this
 * header and standin.conf.cpp go away. */
#ifndef TQ_STANDIN_CONF_H
#define TQ_STANDIN_CONF_H

/* 1 when sockets of this process use non-privileged source ports. */
int nonPrivilegedPorts(void);
/* True when an administrator tool asked for reserved ports regardless. */
int overrideNonPriPortsSetting(void);
/* True when reserved ports are enforced for this process. */
int enforcePPort(void);
/* The IPv6 support switch decided at start-up. */
int isEnableSupport4IPv6(void);

#endif
