/* A property a fuzz target checks of what the library returned. */
#ifndef TQ_FUZZ_CHECK_H
#define TQ_FUZZ_CHECK_H

extern "C" __attribute__((weak)) void tqfuzzPropertyFailed_(void);

namespace tqfuzz {

/* The property does not hold: the input is a finding.  In the
 * allocation-failure run (fuzz/allocfail) a failed allocation may be why,
 * which is for the run to judge, so it is told first. */
[[noreturn]] inline void broken() {
    if (tqfuzzPropertyFailed_) tqfuzzPropertyFailed_();
    __builtin_trap();
}

} // namespace tqfuzz

#endif
