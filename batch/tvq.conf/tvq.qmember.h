/* Member lists of queues and host partitions: a queue's USERS (with '~'
 * exclusions), a queue's HOSTS (with host preferences "+N", the first
 * execution host mark "!", "none" and "others") and a partition's HOSTS. */
#ifndef TVQ_QMEMBER_H
#define TVQ_QMEMBER_H

/* List kinds of parseGroups. */
#define MEMBERS_QUEUE_USERS 1
#define MEMBERS_QUEUE_HOSTS 2
#define MEMBERS_PART_HOSTS 4

/* Longest host word of a queue's HOSTS (a longer one ends the parse). */
#define MEMBERS_MAX_HOST_WORD 62

/* Checks a member list word by word; refused words are logged (with section
 * after the file name) and dropped, leaving tvqerrno TVQE_CONF_WARNING.  For
 * the queue host kind: the accepted words as written, each followed by a
 * blank, or "none"; else the accepted members.  removal, when given, is a
 * word list of the caller that loses the words that were dropped.  A new
 * text, or NULL: nothing accepted, too many user groups, an over-long host
 * word, or no memory (tvqerrno TVQE_NO_MEM). */
char *parseGroups(const char *list, const char *fname, const int *lineNum, const char *section, int kind,
                  int options, char **removal);

/* A queue's USERS: the accepted included names and a blank (only the blank
 * when they are "all" or none), then each accepted excluded name with its
 * '~', blank-separated.  A new text, or NULL: no memory (tvqerrno
 * TVQE_NO_MEM), or a part refused because the user group table is full
 * (tvqerrno TVQE_CONF_WARNING), as the list could then not say who may use
 * the queue. */
char *parseUConfig(const char *value, const char *fname, const int *lineNum, int options);

#endif
