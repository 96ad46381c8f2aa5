/* A small system group database for the configuration reader tests, in
 * front of the C library's (include it in one file of a test program):
 * staff holds root, daemon and the unknown ghost1; wheel holds root;
 * nobodies holds only unknown accounts.  root, daemon and bin are accounts
 * of every test machine; ghost* are not. */
#ifndef TQ_TESTS_FAKEGROUPS_H
#define TQ_TESTS_FAKEGROUPS_H

#include <grp.h>
#include <string.h>

namespace tqtest {

inline char fg_staff[] = "staff", fg_wheel[] = "wheel", fg_nob[] = "nobodies", fg_x[] = "x";
inline char fg_root[] = "root", fg_daemon[] = "daemon", fg_ghost1[] = "ghost1", fg_ghost2[] = "ghost2";
inline char *fg_staffMem[] = {fg_root, fg_daemon, fg_ghost1, nullptr};
inline char *fg_wheelMem[] = {fg_root, nullptr};
inline char *fg_nobMem[] = {fg_ghost1, fg_ghost2, nullptr};
inline struct group fakeGroups[] = {
    {fg_staff, fg_x, 50, fg_staffMem},
    {fg_wheel, fg_x, 10, fg_wheelMem},
    {fg_nob, fg_x, 60, fg_nobMem},
};
inline size_t fakeGroupCursor = 0;

} // namespace tqtest

extern "C" {
void setgrent(void) {
    tqtest::fakeGroupCursor = 0;
}
void endgrent(void) {
    tqtest::fakeGroupCursor = 0;
}
struct group *getgrent(void) {
    using tqtest::fakeGroups;
    return tqtest::fakeGroupCursor < sizeof fakeGroups / sizeof fakeGroups[0]
               ? &fakeGroups[tqtest::fakeGroupCursor++]
               : nullptr;
}
struct group *getgrnam(const char *name) {
    for (struct group &g : tqtest::fakeGroups)
        if (strcmp(g.gr_name, name) == 0) return &g;
    return nullptr;
}
}

#endif
