/* What the list and the bit set observers share inside the base library:
 * both observer records have the same layout (links, name, subject, extra,
 * select, enter, leave_), each with its own subject and event types. */
#ifndef TQ_LIST_INT_H
#define TQ_LIST_INT_H

#include <stdarg.h>
#include <string.h>

#include "base/lib/lib.log.h"
#include "base/lib/list.h"

namespace tqobs {

/* Reads the (event type, function) pairs that follow select, up to the end
 * type 2, into enter (type 0) and leave (type 1); false with *bad set for
 * any other type. */
template <typename Fn> bool readPairs(va_list ap, Fn *enter, Fn *leave, int *bad) {
    for (;;) {
        int type = va_arg(ap, int);
        if (type == LIST_EVENT_NULL) return true;
        Fn f = va_arg(ap, Fn);
        if (type == LIST_EVENT_ENTER) {
            *enter = f;
        } else if (type == LIST_EVENT_LEAVE) {
            *leave = f;
        } else {
            *bad = type;
            return false;
        }
    }
}

/* Gives a new observer its data, filter and the functions of the pairs;
 * false (logged) for an unknown event type. */
template <typename Obs, typename Select>
bool fill(const char *fn, Obs *o, void *extra, Select select, va_list ap) {
    o->extra = extra;
    o->select = select;
    int bad = 0;
    if (readPairs(ap, &o->enter, &o->leave_, &bad)) return true;
    tq_syslog(LOG_ERR, "%s: invalid event ID (%d) from the invoker", fn, bad);
    return false;
}

/* Tells every observer of the list observers whose filter lets the event
 * pass; a callback may detach its own observer.  -1 (logged) for an event
 * type other than enter or leave. */
template <typename Obs, typename Subject, typename Event>
int notify(const char *fn, LIST_T *observers, Subject *subject, Event *event) {
    LIST_ENTRY_T *end = reinterpret_cast<LIST_ENTRY_T *>(observers);
    for (LIST_ENTRY_T *e = observers->forw; e != end;) {
        Obs *o = reinterpret_cast<Obs *>(e);
        e = e->forw;
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG3, "%s: Notifying observer \"%s\" of the event <%d>", fn,
                      o->name ? o->name : "", (int)event->type);
        if (o->select != nullptr && o->select(o->extra, event) == 0) continue;
        if ((int)event->type != LIST_EVENT_ENTER && (int)event->type != LIST_EVENT_LEAVE) {
            tq_syslog(LOG_ERR, "%s: invalide event type (%d)", fn, (int)event->type);
            return -1;
        }
        auto f = (int)event->type == LIST_EVENT_ENTER ? o->enter : o->leave_;
        if (f != nullptr) f(subject, o->extra, event);
    }
    return 0;
}

/* Joins one entry's text onto buf (size bytes with the terminator, *used
 * characters so far) as listCat and setCat do: a null text is passed over,
 * a text that does not fit ends the walk (false). */
inline bool catAppend(const char *fn, char *buf, size_t size, size_t *used, const char *text) {
    if (text == nullptr) {
        tq_syslog(LOG_ERR, "%s: catFunc returned NULL string", fn);
        return true;
    }
    size_t n = strlen(text);
    if (*used + n > size - 1) {
        tq_syslog(LOG_ERR, "%s: the provided buffer is not big enough", fn);
        return false;
    }
    memcpy(buf + *used, text, n + 1);
    *used += n;
    return true;
}

} // namespace tqobs

#endif
