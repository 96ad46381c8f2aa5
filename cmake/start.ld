/* The code a submission runs from start to exit at the head of the
 * program's code: main and the static constructors (the compiler's
 * .text.startup), then the functions marked TQ_START (base/lib/lib.hot.h). */
SECTIONS
{
  .text.start : {
    *(.text.startup .text.startup.*)
    *(.text.tq_start)
  }
}
INSERT BEFORE .text;
