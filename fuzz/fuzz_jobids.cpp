/* Job ID words and array index lists as a user types them: the word
 * parser with its index grammar, the job name index parser, the scanner
 * alone and the calendar name check.  The first byte picks the road, the
 * rest is the text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.query/tvq.hostpat.h"
#include "batch/tvq.query/tvq.idxlist.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.resv/tvq.callex.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    /* The parsers' messages go to a null stream: the stream pointer is
     * swapped, so the fuzzer's and the sanitizers' reports, which do not
     * go through it, still reach the standard error. */
    static FILE *sink = [] {
        FILE *f = fopen("/dev/null", "w");
        if (f) stderr = f;
        return f;
    }();
    (void)sink;
    if (size < 1) return 0;
    std::string text((const char *)data + 1, size - 1);
    text = text.c_str(); /* a word ends at its first NUL */
    switch (data[0] % 5) {
    case 0: {
        int number = 0;
        struct idxList *list = nullptr;
        if (getJobIdIndexList(&text[0], &number, &list) == 0) freeIdxList(list);
        int64_t one = 0;
        (void)getOneJobId(&text[0], &one);
        break;
    }
    case 1: {
        int error = 0, maximum = 0;
        freeIdxList(my_parseJobArrayIndex(text.c_str(), &error, &maximum, 1000));
        break;
    }
    case 2: {
        yybuff = &text[0];
        for (int i = 0; i <= (int)text.size() && yylex() != 0; i++) {
        }
        yysptr = yysbuf;
        break;
    }
    case 3: {
        char *message = nullptr;
        (void)checkNameSpec(text.c_str(), &message);
        break;
    }
    default: {
        char buf[TVQ_JOBID_TEXTLEN];
        (void)tvq_jobid2str_r(tvq_str2jobid(text.c_str()), buf);
        break;
    }
    }
    return 0;
}
