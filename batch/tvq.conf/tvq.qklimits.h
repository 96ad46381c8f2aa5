/* Numeric limits of a queue: job-slot limits, priority and nice value, the
 * resource limits of its jobs (with size units and a default beside the
 * maximum) and the task limits. */
#ifndef TVQ_QKLIMITS_H
#define TVQ_QKLIMITS_H

#include <stdint.h>

struct keymap;
struct queueInfoEnt;

/* A keyword whose value goes through the size-unit conversion, and the
 * unit it is converted to (-1: the configured unit for limits). */
struct limitUnit {
    int keyIndex; /* row of the keyword table */
    int unit;
};

/* Rewrites the listed values in place: each word with a size unit becomes
 * its integer in the row's unit (rounded up); plain integers, words that
 * do not convert and the blanks between words stay as they are. */
void convCustomizedUnit4ConfLimit(struct keymap *keys, const struct limitUnit *list, int count);
/* "[default] maximum" of row->key into *def and *max (each left alone when
 * refused, with a message); a default above the maximum becomes the
 * maximum.  0. */
int parseDefAndMaxLimits(int64_t *def, int64_t *max, const char *fname, int lineNum, const char *func,
                         const struct keymap *row);
/* "[minimum [default]] maximum" (text from a '#' on ignored) into the
 * queue's three task limits.  1 when set or the value holds no word, 0
 * when refused (nothing changed), -1 for a NULL value. */
int parseProcLimit(const char *value, struct queueInfoEnt *qp, const char *fname, int lineNum,
                   const char *func);

#endif
