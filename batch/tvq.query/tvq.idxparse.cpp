/* The job array index grammar and the parsers of one job ID word (see
 * tvq.idxlist.h). */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.query/tvq.idxlist.h"
#include "batch/tvq.resv/tvq.callex.h"

// Turns the text of a job ID word into a job number and a chain of index elements.
// getJobIdIndexList checks the digits before the bracket and leaves the bracket part to
// parseJobArrayIndex, which points yybuff at the '[' and runs idxparse; getOneJobId packs the
// result into one 64-bit ID. Scanner position, token and idxerrcode are globals, so yybuff must be
// set before each parse and only one parse can run at a time.
int idxerrcode = 0;

namespace {

/* The parse reads one token ahead, as an LR parser with one token of
 * look-ahead does, so that a refusal is reported at the same token. */
int look = 0;

void advance() {
    look = yylex();
    /* a byte with the high bit set ends the input */
    if (look < 0) look = CALTOK_END;
}

// Reads the digits of the current token. The limit is tested after each digit, so v cannot
// overflow however long the number is, and a written 2147483647 becomes the same value as an open
// end.
int numberValue() {
    long long v = 0;
    for (const char *p = token; p && *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > 2147483646) return IDX_OPEN_END;
    }
    return (int)v;
}

// Stores the code before reporting, since parseJobArrayIndex picks its message by it. The reporter
// frees the elements made so far, so idxparse can return this result directly without cleaning up.
int refuse(const char *message, int code) {
    idxerrcode = code;
    idxerror(message);
    idxnerrs++;
    return 1;
}

} // namespace

int idxparse(struct idxList **list, int *limit) {
    idxnerrs = 0;
    idxerrcode = 0;
    yylineno = 1;
    // Drops characters that an earlier refused parse may have left pushed back; they would
    // otherwise be read before the new text.
    yysptr = yysbuf;
    struct idxList *head = nullptr, **tail = &head;
    advance();
    if (look != '[') return refuse("syntax error", 0);
    for (;;) {
        int start, end, step = 1;
        bool stepped = false;
        advance();
        if (look == '-') {
            advance();
            if (look != CALTOK_INTEGER) return refuse("syntax error", 0);
            start = 1;
            end = numberValue();
            advance();
        } else if (look == CALTOK_INTEGER) {
            // A lone number is a range of one: 7 gives start 7 and end 7, and only a following '-'
            // changes the end.
            start = end = numberValue();
            advance();
            if (look == '-') {
                advance();
                if (look == CALTOK_INTEGER) {
                    end = numberValue();
                    advance();
                } else {
                    // No advance here: look already holds the token after the '-', such as the ']'
                    // of [5-].
                    end = IDX_OPEN_END;
                }
            }
        } else {
            return refuse("syntax error", 0);
        }
        if (look == ':') {
            advance();
            if (look != CALTOK_INTEGER) return refuse("syntax error", 0);
            step = numberValue();
            stepped = true;
            advance();
        }
        // Refuses [0] and [10-5] as boundary errors with code 1, where a malformed text gets code
        // 0.
        if (start < 1 || start > end || (stepped && step <= 0)) return refuse("boundary error", 1);
        struct idxList *e = static_cast<struct idxList *>(yyalloc(&idxAllocHead, sizeof(struct idxList)));
        if (!e) return refuse("No Memory", 2);
        e->start = start;
        e->end = end;
        e->step = step;
        *tail = e;
        tail = &e->next;
        // The advance at the top of the loop steps past the comma, so [1,] fails there for want of
        // an item.
        if (look == ',') continue;
        if (look == ']') break;
        return refuse("syntax error", 0);
    }
    advance();
    bool haveLimit = false;
    int limitValue = 0;
    if (look == CALTOK_STRING) { /* the '%' */
        advance();
        if (look != CALTOK_INTEGER) return refuse("syntax error", 0);
        limitValue = numberValue();
        haveLimit = true;
        advance();
    }
    // Anything left after the bracket or the limit refuses the whole text, as in 1234[1]x.
    if (look != CALTOK_END) return refuse("syntax error", 0);
    yysptr = yysbuf;
    yparseSucc(&idxAllocHead);
    if (list)
        *list = head;
    else
        freeIdxList(head);
    if (haveLimit && limit) *limit = limitValue;
    return 0;
}

void freeIdxList(struct idxList *list) {
    while (list) {
        struct idxList *next = list->next;
        free(list);
        list = next;
    }
}

struct idxList *parseJobArrayIndex(char *text) {
    char *open = text ? strchr(text, '[') : nullptr;
    if (!open) return nullptr;
    struct idxList *list = nullptr;
    // The "%" value is accepted but goes no further than this variable, so 1234[5]%2 names the
    // same element as 1234[5].
    int limit = 0;
    yybuff = open;
    if (idxparse(&list, &limit) != 0) {
        if (idxerrcode == 2)
            fprintf(stderr, "%s: %s() failed.\n", "parseJobArrayIndex", "malloc");
        else
            fprintf(stderr, "%s: Bad job array index list.\n", text);
        return nullptr;
    }
    for (struct idxList *e = list; e; e = e->next) {
        bool bad = true;
        if (e->start > e->end)
            fprintf(stderr, "%d-%d: %s.\n", e->start, e->end, "Job Array index invalid range");
        else if (e->start < 1)
            fprintf(stderr, "%d: %s.\n", e->start, "Job Array index out of valid range");
        else if (e->end < 1)
            fprintf(stderr, "%d: %s.\n", e->end, "Job Array index out of valid range");
        else if (e->step < 1)
            fprintf(stderr, "%d: %s.\n", e->step, "Job Array index step out of valid range");
        else
            bad = false;
        if (bad) {
            freeIdxList(list);
            return nullptr;
        }
    }
    return list;
}

/* The value of a text of digits only, at most 2147483647; false for
 * anything else. */
static bool wholeNumber(const char *s, size_t len, int *value) {
    if (len == 0) return false;
    long long v = 0;
    for (size_t i = 0; i < len; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > INT_MAX) return false;
    }
    *value = (int)v;
    return true;
}

int getJobIdIndexList(char *text, int *jobId, struct idxList **list) {
    if (list) *list = nullptr;
    if (!text) return -1;
    size_t len = strlen(text);
    if (len > JOBID_MAXLEN_WORD) {
        fprintf(stderr, "%s: Illegal job ID.\n", text);
        return -1;
    }
    const char *open = strchr(text, '[');
    int value = 0;
    // Without a bracket, job number 0 is let through for callers that give it a meaning; with a
    // bracket the number must be at least 1.
    if (!open) {
        if (len > JOBID_MAXLEN_NUMBER || !wholeNumber(text, len, &value)) {
            fprintf(stderr, "%s: Illegal job ID.\n", text);
            return -1;
        }
        if (jobId) *jobId = value;
        return 0;
    }
    size_t numLen = (size_t)(open - text);
    if (numLen > JOBID_MAXLEN_NUMBER) {
        fprintf(stderr, "Job Id (%s) is too long.\n", text);
        return -1;
    }
    if (!wholeNumber(text, numLen, &value)) {
        fprintf(stderr, "%s: Illegal job ID.\n", text);
        return -1;
    }
    if (value < 1) {
        fprintf(stderr, "%s: Job ID out of valid range.\n", text);
        return -1;
    }
    if (jobId) *jobId = value;
    struct idxList *l = parseJobArrayIndex(text);
    // The message is already printed by then, and *jobId has already been written although the
    // call fails.
    if (!l) return -1;
    if (list)
        *list = l;
    else
        freeIdxList(l);
    return 0;
}

int getOneJobId(char *text, int64_t *jobId) {
    int number = 0;
    struct idxList *list = nullptr;
    if (getJobIdIndexList(text, &number, &list) != 0) return -1;
    if (number == 0) {
        fprintf(stderr, "%s.\n", "Job Id = 0 is out of valid range");
        freeIdxList(list);
        return -1;
    }
    int64_t id = number;
    if (list) {
        // Accepts [5] and also [5-5], but refuses [1,2], [1-3] and [5-5:2].
        if (list->next || list->start != list->end || list->step != 1) {
            fprintf(stderr, "%s: %s.\n", text, "Illegal job array index. One element only");
            freeIdxList(list);
            return -1;
        }
        // For 1234[5] this is 5 * 4294967296 + 1234 = 21474837714. An index is at most 2147483647,
        // so the sign bit stays clear.
        id |= (int64_t)list->start << 32;
        freeIdxList(list);
    }
    if (jobId) *jobId = id;
    return 0;
}
