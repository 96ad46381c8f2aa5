/* Storage of the reservation engine, through the owner's helper table. */
#ifndef TVQ_RSVENT_INT_H
#define TVQ_RSVENT_INT_H

#include <stddef.h>

/* Zero-filled count x size bytes (slot 1), or NULL. */
void *rsvCalloc(size_t count, size_t size, const char *caller);
/* A new copy (slot 3), or NULL; NULL is copied as "". */
char *rsvStrdup(const char *s);

#endif
