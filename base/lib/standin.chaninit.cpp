/* Temporary stand-in for chanInit_ until the channel table unit (the
 * channel layer's lib.channel.cpp) is merged; delete this file then.
 * There is no channel table yet, so there is nothing to prepare: it reports
 * success so that start-up can run, and no channel call exists that could
 * use the missing table.  Weak, so the real one wins as soon as it is
 * linked. */
__attribute__((weak)) int chanInit_(void) {
    return 0;
}
