/* The flexible-output engine: turns a format string into an ordered list of
 * columns and prints records as rows of those columns, or as JSON objects.
 *
 * The engine knows nothing about what a record holds; its caller hands it a
 * column table (one row per output field: names, recommended width and the
 * callbacks that mark the needed record fields and render one cell).  The
 * job listing command gives it the job field table.
 *
 * One set of state per process: one keyword table (built by
 * init_flexibleoutput) and one parsed format (the last parseFormatString).
 * Every message goes to the standard error.  Single-threaded. */
#ifndef CMD_JLIST_FLEX_H
#define CMD_JLIST_FLEX_H

struct jobInfoEnt;
struct json_object;
struct colFmt;

#define FLEX_MAX_NAMES 8      /* names of one column */
#define FLEX_MAX_NAMELEN 64   /* characters of one name */
#define FLEX_MAX_WIDTH 4096   /* widest column */
#define FLEX_MAX_FORMAT 2048  /* characters of a format string */
#define FLEX_MAX_COLUMNS 1024 /* records a format can fill */
#define FLEX_VALUE_BUFSIZE 4096
#define FLEX_NFIELDS 108 /* request flags of the master's record fields */

/* Renders one column of a record into buf (size bytes) as a NUL-terminated
 * text and returns its length.  When text and NUL do not fit it returns the
 * bytes the whole text needs including the NUL (more than size).  An empty
 * text means no value.  Negative: failure, buf holds the reason.  A renderer
 * never changes the record. */
typedef int (*flexGetValue_t)(const struct jobInfoEnt *job, char *buf, int size);
/* Sets to 1 the flags (FLEX_NFIELDS of them) of the record fields the column
 * needs; pos is the column's position in the format. */
typedef void (*flexSetFields_t)(int *fieldIndexArray, int pos);
/* Prints one rendered cell, through print_default. */
typedef void (*flexPrint_t)(const char *text, const struct colFmt *fmt);

/* One row of a column table. */
struct column {
    int id; /* the column's field number */
    flexSetFields_t setFields;
    flexGetValue_t getValue;
    flexPrint_t print; /* null: print_default */
    int width;         /* recommended width, 1 to FLEX_MAX_WIDTH */
    /* up to FLEX_MAX_NAMES names then null; the first is the canonical one */
    const char *names[FLEX_MAX_NAMES + 1];
    const char *header; /* fixed header text, or null for the upper-case canonical name */
};

#define FLEX_ALIGN_LEFT 0
#define FLEX_ALIGN_CENTER 1
#define FLEX_ALIGN_RIGHT 2

/* One parsed column of a format. */
struct colFmt {
    char name[FLEX_MAX_NAMELEN + 1];   /* as typed, cut to 64 characters */
    char header[FLEX_MAX_NAMELEN + 1]; /* upper-case canonical name, or empty with headers off */
    char unit[4];                      /* unit number as decimal text, "0" for none */
    int width;                         /* 0: no padding and no cut */
    int align;                         /* FLEX_ALIGN_* */
    char fill;                         /* printed for an empty value: '-' */
    char delimiter;                    /* printed between two columns */
    struct column *row;
};

/* Unit numbers of a column: 0 none, 1 K ... 7 Z (letters of TAV_UNIT_C), and
 * the short form of a size. */
#define FLEX_UNIT_SHORT 8

/* Validates the table and builds the keyword table: 0, or -1 after a
 * message (none for a null table or a count below 1). */
int init_flexibleoutput(struct column *table, int count);

/* Parses a format into recs (FLEX_MAX_COLUMNS records): the number of
 * columns, or -1 after a message.  A non-zero noheader leaves every header
 * empty, which turns the header line off. */
int parseFormatString(const char *format, int noheader, struct colFmt *recs);

/* Prints the header line once per process, then one row for the record. */
void display_flexibleOutput(const struct jobInfoEnt *job, struct colFmt *recs, int count);

/* A new JSON object of the record keyed by the upper-case canonical names,
 * in format order; null for bad arguments or a failing renderer. */
struct json_object *displayJobsWithJson(const struct jobInfoEnt *job, struct colFmt *recs, int count);
/* The same object, but one the engine keeps and refills for each record of
 * the format (its keys are made once): valid until the next call, never
 * released by the caller. */
const struct json_object *displayJobsWithJsonReused(const struct jobInfoEnt *job, struct colFmt *recs,
                                                    int count);

/* Adds the record to the -json document straight from its texts, with the
 * bytes of the object displayJobsWithJsonReused would give: 1 when added,
 * -1 for a failing renderer (after its message; nothing added), 0 where the
 * format's records must go as objects (a column that holds an array). */
int displayJobsJsonTexts(const struct jobInfoEnt *job, struct colFmt *recs, int count);

/* A new text (the caller frees it) naming, blank-separated, the typed names
 * of the format's columns that need a field numbered at or above supported;
 * null for supported <= 0 or no parsed format. */
char *getUnsuptKeyword(int supported);

/* The unit number the column of this renderer is shown in: the one its
 * format names, else the configured default unit (parsed once), else 0;
 * -1 while the default cannot be parsed. */
int getColumnUnitExt(flexGetValue_t getValue, const char *defaultUnit);

/* A unit word into its number: 0, or -1 for an unknown word. */
int string2TavUnit(const char *text, int *unit);

/* Prints one cell at the record's width and alignment. */
void print_default(const char *text, const struct colFmt *fmt);

/* Array the hrusage renderer built for the record being turned into JSON,
 * or null.  displayJobsWithJson takes it over (and clears this pointer) as
 * the value of the HRUSAGE key. */
extern struct json_object *json_hrusage;

#endif
