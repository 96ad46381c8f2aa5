/* Host lists with '~' exclusions (all ~hostA, groupB ~groupC, all ~rack1*)
 * turned into the explicit list of the hosts that remain. */
#ifndef TVQ_CONFEXCL_H
#define TVQ_CONFEXCL_H

/* Resolves the exclusions of hostList.  With prefFlag a word may carry a
 * host preference ("+" digits after the name); otherwise a '+' is part of
 * the name.  removal, when given, is the caller's word list, which loses
 * '~' words that name nothing.  Results:
 *   >= 0  the number of hosts removed; *result is a new text of the hosts
 *         that remain (the list as given, without its '~' words, when
 *         nothing was removed and there were no '~' patterns);
 *   -1    exhausted memory, or '~' patterns that do not compile;
 *   -2    a '~' without a name, or a preference that is not a number;
 *   -3    no host remains.
 * *result is set only for results >= 0. */
int resolveBatchNegHosts(const char *hostList, char **result, int prefFlag, char **removal);

#endif
