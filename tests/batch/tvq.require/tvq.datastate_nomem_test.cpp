/* Storage that runs out while the state of staged files and folders is
 * read from the tools' output: the reader fails with the no-memory error,
 * no exception reaches the caller and no record is left half made. */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.require/tvq.datareq.h"
#include "tests/standins/nomem.h"
#include "tests/standins/testutil.h"

namespace {

/* What one reader gives with the allocation after the first `after`
 * failing. */
struct Outcome {
    bool failed; /* an allocation failed */
    int rc;      /* 99: an exception came out */
    size_t records;
    bool recordsWhole; /* every record has its host, name and hash */
};

template <typename Reader> Outcome readFailingAt(long after, int pathType, Reader read) {
    dataSpecInfo d;
    d.host = "a-data-host-name-too-long-to-be-held-in-place";
    d.path = pathType == DATA_PATH_FILE ? "/data/set/a" : "/data/set/a*";
    d.pathType = pathType;
    char text[DATA_ERRTEXT_LEN] = "";
    nomem::failed = 0;
    int rc;
    {
        tqtest::FdCapture quiet(2);
        nomem::Failing f(after, 1);
        try {
            rc = read(d, text, sizeof text);
        } catch (...) {
            rc = 99;
        }
    }
    bool whole = true;
    for (const stinfile &s : d.stinfiles)
        whole = whole && s.host != nullptr && s.name != nullptr && s.hash != nullptr;
    return {nomem::failed > 0, rc, d.stinfiles.size(), whole};
}

TEST(DataStateWithoutStorage, EveryAllocationFailingInTurnGivesTheNoMemoryError) {
    const std::string files =
        "FILE_EXISTS \"/data/set/a/first-file-of-the-set\" 4 \"sig-of-the-first-file 1\" "
        "101 regular file\n"
        "FILE_EXISTS \"/data/set/a/second-file-of-the-set\" 7 \"sig-of-the-second-file 2\" "
        "102 regular empty file\n";
    const std::string folder = std::string(32, 'f') + "  -\n123456789012 /data/set/a\n1700000000\n";
    const std::string walk = "some line the walk printed first\nfind: '/data/set/a/x': Permission denied\n";
    struct Case {
        const char *name;
        int pathType;
        int done;       /* the result with no failure */
        size_t records; /* the records then */
        int (*read)(dataSpecInfo &, const std::string &, char *, size_t);
        const std::string &output;
    };
    auto walkReader = [](dataSpecInfo &, const std::string &out, char *text, size_t len) {
        return checkSymbolicLinks(out, text, len);
    };
    const Case cases[] = {
        {"file states", DATA_PATH_FOLDER_FILES, 0, 2, readFileState, files},
        {"folder state", DATA_PATH_FOLDER, 0, 1, readFolderState, folder},
        {"folder walk", DATA_PATH_FOLDER, TVQE_DATA_FOLDER, 0, walkReader, walk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto read = [&](dataSpecInfo &d, char *text, size_t len) { return c.read(d, c.output, text, len); };
        bool ended = false;
        for (long after = 0; after < 10000 && !ended; after++) {
            SCOPED_TRACE(after);
            Outcome o = readFailingAt(after, c.pathType, read);
            EXPECT_TRUE(o.recordsWhole);
            if (!o.failed) {
                EXPECT_GT(after, 0) << "the reader makes no allocation at all";
                EXPECT_EQ(o.rc, c.done);
                EXPECT_EQ(o.records, c.records);
                ended = true;
                break;
            }
            ASSERT_EQ(o.rc, TVQE_NO_MEM);
            /* a record is added whole or not at all */
            EXPECT_LE(o.records, c.records);
        }
        EXPECT_TRUE(ended) << "the reader never ran without a failure";
    }
}

} // namespace
