/* Stand-in of the event log's record reader; see standin.eventrec.h. */
#include "batch/tvq.submit/standin.eventrec.h"

#include "batch/tvq.proto/tvq.error.h"

namespace tvqEvStandin {

struct logRec *(*eventRecReader)(FILE *fp, int *lineNum) = nullptr;

struct logRec *tvq_geteventrec(FILE *fp, int *lineNum) {
    if (eventRecReader != nullptr) return eventRecReader(fp, lineNum);
    tvqerrno = TVQE_INTERNAL;
    return nullptr;
}

} // namespace tvqEvStandin
