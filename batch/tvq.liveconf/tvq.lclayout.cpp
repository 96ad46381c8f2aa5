/* Layout of rewritten values: how many values a line of a long value
 * holds and where its continuation lines begin, so that a replaced or
 * extended value keeps the look the administrator gave it. */
#include <string.h>

#include <map>
#include <new>
#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcedit.int.h"

// Finds how many values a line usually holds, from first up to but not including stop. Lines of 3,
// 3 and 2 values give 3; lines of 4 and 2 occur once each, so the larger, 4, is taken. 0 means the
// value stands on one line or has none, and LiC_adjustItemInfoList then breaks no lines; -1 means
// storage ran out.
int LiC_calcPopularNumber(_itemInfoEntry *first, _itemInfoEntry *stop) {
    if (first == nullptr || stop == nullptr || first == stop) return 0;
    try {
        std::map<int, int> freq; /* values on a line -> lines */
        bool sawNewline = false;
        int onLine = 0;
        _itemInfoEntry *t = first;
        do {
            if (t->name == C_LINEFEED_N) {
                sawNewline = true;
                // Lines without values are not counted, or they could win as the commonest kind.
                if (onLine > 0) freq[onLine]++;
                onLine = 0;
            } else if (LiC_isValueTok(t)) {
                onLine++;
            }
            t = t->forw;
        } while (t != stop && t != first);
        if (!sawNewline) return 0;
        // The last line has no line feed inside the range and is added here.
        if (onLine > 0) freq[onLine]++;
        int best = 0, bestFreq = 0;
        for (const auto &[count, lines] : freq) /* ascending: a tie goes to the larger */
            if (lines >= bestFreq) best = count, bestFreq = lines;
        if (bestFreq > 1) return best;
        return freq.empty() ? 0 : freq.rbegin()->first;
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "calloc");
        return -1;
    }
}

// A tab counts as 8 columns wherever it stands; other tokens count by the length of their text.
static int tokenWidth(_itemInfoEntry *t) {
    if (t->name == C_TAB) return 8;
    return (int)LiC_tokString(t).size();
}

/* The range must not begin with the first token of its list: the token
 * before the range is read when the last line starts the range. */
int LiC_calcStartPoint(_itemInfoEntry *first, _itemInfoEntry *stop) {
    if (first == nullptr || stop == nullptr || stop == first) return 0;
    // Walks back from the end of the range to the line feed before the last line. An opening
    // parenthesis met first means that the values began on this line, so there is no continuation
    // indent to copy and the result is 0.
    _itemInfoEntry *t = stop->back;
    _itemInfoEntry *newline = nullptr;
    bool pastValues = false;
    for (;;) {
        if (pastValues || !LiC_isValueTok(t)) {
            pastValues = true;
            if (t->name == C_PARENTHERES && !t->isMultiValue && strcmp(LiC_tokText(t), "(") == 0) return 0;
            if (t->name == C_LINEFEED_N) {
                newline = t;
                break;
            }
        }
        if (t == first) {
            _itemInfoEntry *before = first->back;
            if (before->name != C_LINEFEED_N) return 0;
            newline = before;
            break;
        }
        t = t->back;
    }
    int width = 0;
    // Adds up what stands between the line feed and the first value or parenthesis: a tab and two
    // blanks give 8 + 2 = 10.
    for (t = newline->forw; t != stop; t = t->forw) {
        if (LiC_isValueTok(t) || t->name == C_PARENTHERES) break;
        width += tokenWidth(t);
    }
    return width;
}

// Inserts a blank, a backslash, a line feed and startPoint blanks, each after the one before. The
// result is the last token inserted, or null on failure, when tokens already put in stay in the
// list.
_itemInfoEntry *LiC_insertLineBreakAndSpacesAfterEntry(LIST_T *list, _itemInfoEntry *token, int startPoint) {
    if (list == nullptr || token == nullptr) return nullptr;
    _itemInfoEntry *t = LiC_insertTokAfter(list, LiC_ent(token), C_SPACE, " ");
    if (t) t = LiC_insertTokAfter(list, LiC_ent(t), C_SLASH, "\\");
    if (t) t = LiC_insertTokAfter(list, LiC_ent(t), C_LINEFEED_N, "\n");
    if (t && startPoint >= 1) {
        std::string blanks((size_t)startPoint, ' ');
        t = LiC_insertTokAfter(list, LiC_ent(t), C_SPACE, blanks.c_str());
    }
    if (t == nullptr) tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_putTempItemEntry");
    return t;
}

// Puts missing blanks between values and wraps after popularNumber values. With 2, "a b c d e" is
// broken after b and after d. A null first means the whole list, and stop is then ignored.
int LiC_adjustItemInfoList(LIST_T *list, _itemInfoEntry *first, _itemInfoEntry *stop, int popularNumber,
                           int startPoint) {
    if (list == nullptr) return -1;
    LIST_ENTRY_T *end = LiC_listEnd(list);
    if (first == nullptr) {
        if (list->forw == end) return 0;
        first = LiC_tok(list->forw);
        stop = nullptr;
    }
    /* Whether a token lies inside the range. */
    auto inRange = [&](LIST_ENTRY_T *e) { return e != end && LiC_tok(e) != stop; };
    int counter = 0;
    LIST_ENTRY_T *cur = LiC_ent(first);
    while (inRange(cur)) {
        _itemInfoEntry *c = LiC_tok(cur);
        _itemInfoEntry *next = inRange(cur->forw) ? LiC_tok(cur->forw) : nullptr;
        if (LiC_isValueTok(c) && LiC_isValueTok(next)) {
            // Two tokens of the same kind are two values and need a blank; a word followed by its
            // list belongs together and gets none.
            bool separate = c->isMultiValue == next->isMultiValue;
            if (c->isMultiValue && !next->isMultiValue) {
                /* word(list) word(list): the second word starts a new value */
                LIST_ENTRY_T *prev = cur->back, *after = cur->forw->forw;
                separate = cur != LiC_ent(first) && prev != end && LiC_isValueTok(LiC_tok(prev)) &&
                           !LiC_tok(prev)->isMultiValue && inRange(after) && LiC_isValueTok(LiC_tok(after)) &&
                           LiC_tok(after)->isMultiValue;
            }
            if (separate) {
                // next becomes the new blank, so the test below sees that a value ends at c and
                // counts it.
                next = LiC_insertTokAfter(list, cur, C_SPACE, " ");
                if (next == nullptr) {
                    tq_syslog(LOG_ERR, "%s: %s() failed.", __func__, "LiC_putTempItemEntry");
                    return -1;
                }
            }
        }
        // Counts only where a run of value tokens ends, so a word with its list is one value.
        if (popularNumber != 0 && LiC_isValueTok(c) && !LiC_isValueTok(next) && ++counter >= popularNumber) {
            LIST_ENTRY_T *v = cur->forw;
            while (inRange(v) && !LiC_isValueTok(LiC_tok(v)))
                v = v->forw;
            // No further value follows, so no break is put after the last one.
            if (!inRange(v)) return 0;
            // The old separators, earlier line breaks among them, go first, since the new break
            // takes their place.
            while (cur->forw != v)
                LiC_dropTok(list, LiC_tok(cur->forw));
            if (LiC_insertLineBreakAndSpacesAfterEntry(list, c, startPoint) == nullptr) return -1;
            counter = 0;
            cur = v;
            continue;
        }
        cur = cur->forw;
    }
    return 0;
}

// Finds the first key whose text contains NAME, such as GROUP_NAME, and returns the line feed that
// ends its line. Null when there is no such key or no such line feed.
_itemInfoEntry *LiC_findTopPos4AttrPair(LIST_T *list) {
    if (list == nullptr) return nullptr;
    LIST_ENTRY_T *end = LiC_listEnd(list);
    LIST_ENTRY_T *e = list->forw;
    for (; e != end; e = e->forw) {
        _itemInfoEntry *t = LiC_tok(e);
        if (t->name == C_KEY && LiC_tokText(t) && strstr(LiC_tokText(t), "NAME")) break;
    }
    if (e == end) return nullptr;
    for (e = e->forw; e != end; e = e->forw) {
        if (LiC_tok(e)->name != C_LINEFEED_N) continue;
        bool continued = false;
        // Looks back over the line for a backslash; a line with one runs on, so its line feed is
        // not the end and the search continues.
        for (LIST_ENTRY_T *b = e->back; b != end && LiC_tok(b)->name != C_LINEFEED_N; b = b->back)
            if (LiC_tok(b)->name == C_SLASH) continued = true;
        if (!continued) return LiC_tok(e);
    }
    return nullptr;
}
