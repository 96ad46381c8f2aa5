/* The ENV_VARS value of an application profile, and the hooks through
 * which the readers ask the program that loads the configuration about
 * adaptive-cluster (virtual machine) settings. */
#ifndef TVQ_CONFENV_H
#define TVQ_CONFENV_H

/* One NAME='value' item: 0 valid (also NULL or blank), -1 malformed (logged,
 * tvqerrno TVQE_CONF_WARNING), -2 a name the system sets itself (not
 * logged). */
int checkEnvPair(const char *item, const char *profile);
/* Checks a whole value ("A='1',B='x y'" inside double quotes); a value of
 * blanks between its quotes is rewritten in place to "".  *cleaned
 * is set to NULL first; on success with at least one item kept it is a
 * new text the caller frees.  0, or -1 when the value is refused. */
int checkEnvVars(char *value, const char *profile, char **cleaned);

/* Adaptive-cluster hooks; NULL until set, and setting NULL unsets. */
typedef int (*qgConfEnabledFunc_t)(void);
typedef const char *(*qgConfClusterXmlPathFunc_t)(void);
/* The value text and the address of the parameters field to fill; a
 * negative answer is an error code for the caller to report. */
typedef int (*qgValueFunc_t)(const char *value, void *field);

extern qgConfEnabledFunc_t pt2isQgConfEnabledFunc;
extern qgConfClusterXmlPathFunc_t pt2getQgConfClusterXmlPathFunc;
extern qgValueFunc_t pt2validateMemsizeRoundupUnitFunc;
extern qgValueFunc_t pt2validateDefaultMemsizeFunc;
void setQgConfEnabledFunc(qgConfEnabledFunc_t fn);
void setQgConfClusterXmlPathFunc(qgConfClusterXmlPathFunc_t fn);
void setQgMemSizeRoundupUnitFunc(qgValueFunc_t fn);
void setQgVmJobDefaultMemSizeFunc(qgValueFunc_t fn);

#endif
