/*
 * Turns configuration lines, handed over one at a time with a flag for active or inactive, into a
 * list of line entries per file. Continued lines are first joined, then classified; outside a
 * section they are stored as text, inside one they are collected raw until the footer, when the
 * section and its items are built. A tree from the conditional reader is replayed through the same
 * listener. The half-read line and the open section live in shared variables between calls, so a
 * file's last line must be followed by LiC_endOfFile, while LiC_resetReader drops whatever is
 * pending.
 */
#include "batch/tvq.liveconf/tvq.lcread.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.liveconf/tvq.lcmodel.int.h"
#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"

/* The name an inactive row is entered under, so that no lookup finds it. */
#define LIC_OUTOFTIME_NAME "#NO_NAME_OUTOFTIME"

namespace {

/* ---- Reader state, kept between calls ---- */

_orgLine *longLine = nullptr; /* the line being assembled from continued lines */
// Meaningful only while longLine is set, just as sectionFile is only while sectionFlag is 1.
int longLineFile = 0;
std::string myLine;                   /* the current physical line */
LIST_T *sectionOrgLineList = nullptr; /* raw lines of the open section */
int sectionFlag = 0;                  /* 1 while a section is open */
int sectionFile = 0;                  /* the file of the open section */
std::string lastSectionName;          /* name of the open section */
int isLastHeader = 0;                 /* 1 from a header to the first line that is not a comment or empty */

// In check mode the reader works as usual but keeps its errors out of the log.
bool quiet() {
    return LiC_Psis_persistCheckMode != 0;
}

void memoryFailure(const char *func, const char *call) {
    if (!quiet()) tq_syslog(LOG_ERR, "%s: %s() failed.", func, call);
}

/* Characters that may stand before the first word of a line without
 * making it anything but a comment, an empty line, a header or a footer. */
bool isLeadChar(char c) {
    return LiC_isBlankChar(c) || c == '\\' || c == '\n';
}

/* A physical line is continued when it holds no comment and nothing but
 * blanks follows its last backslash (a carriage return may end it). */
bool isContinued(const std::string &line) {
    // A line ending in a backslash and two blanks continues; one ending in C:\dir does not,
    // because letters follow the last backslash.
    if (line.empty() || line.find('#') != std::string::npos) return false;
    size_t slash = line.rfind('\\');
    if (slash == std::string::npos) return false;
    size_t end = line.size();
    if (end > slash + 1 && line[end - 1] == '\r') end--;
    for (size_t i = slash + 1; i < end; i++)
        if (!LiC_isBlankChar(line[i])) return false;
    return true;
}

bool wordIs(const char *p, const char *word) {
    size_t n = strlen(word);
    // The word must be followed by white space, so "beginning" is no header. A bare "End" still
    // matches because assembled lines end in a newline. p[n] is read only after n characters
    // matched, so it lies within the string.
    return strncasecmp(p, word, n) == 0 && p[n] != '\0' && isspace((unsigned char)p[n]);
}

/* The type of an assembled line; only active lines move the header state. */
int classify(const std::string &s, int flag) {
    // Call this once per line: it sets and clears isLastHeader, and a second call for the same
    // line could turn a title into an item.
    if (s[0] == '#') return L_COMMENTS;
    const char *p = s.c_str();
    while (*p && isLeadChar(*p))
        p++;
    if (*p == '#') return L_COMMENTS;
    if (*p == '\0') return L_EMPTYLINE;
    if (wordIs(p, "begin")) {
        if (flag) isLastHeader = 1;
        return L_HEADER;
    }
    if (wordIs(p, "end")) return L_FOOTER;
    // The first active line with content after a header decides the layout. "USERS QUEUES # a=b"
    // is a title, since the equals sign lies in the comment; "JOBS = 5" is an item. Each physical
    // line of a continued line is searched separately, so a comment hides only the rest of its own
    // line.
    if (isLastHeader && flag) {
        isLastHeader = 0;
        size_t start = 0;
        while (start < s.size()) {
            size_t nl = s.find('\n', start);
            std::string phys = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            phys = phys.substr(0, phys.find('#'));
            if (phys.find('=') != std::string::npos) return L_ITEM;
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return L_TITLE;
    }
    return L_ITEM;
}

/* The second word of a header line. */
std::string sectionNameOf(const std::string &header) {
    // For "Begin Host" the steps find B at 0, the blank at 5, H at 6 and the newline at 10, giving
    // "Host". A header without a second word gives an empty name.
    size_t b = header.find_first_not_of(" \t\b\f\\\n");
    if (b == std::string::npos) return "";
    b = header.find_first_of(" \t\n", b);
    if (b == std::string::npos) return "";
    b = header.find_first_not_of(" \t", b);
    if (b == std::string::npos) return "";
    size_t e = header.find_first_of(" \t\r\n", b);
    return header.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

_lineEntry *newTextEntry(int type, const std::string &text) {
    auto *e = static_cast<_lineEntry *>(calloc(1, sizeof(_lineEntry)));
    if (e == nullptr) throw std::bad_alloc();
    // In entries and tokens the field called name holds the type code, while data owns the copied
    // text.
    e->name = type;
    e->data = strdup(text.c_str());
    if (e->data == nullptr) {
        free(e);
        throw std::bad_alloc();
    }
    return e;
}

void insertAtBack(LIST_T *list, void *entry) {
    if (listInsertEntryAtBack(list, reinterpret_cast<LIST_ENTRY_T *>(entry)) < 0) throw std::bad_alloc();
}

/* A raw line kept only as text: an empty line stays one, anything else is
 * a comment line. */
int textTypeOf(int rawType) {
    return rawType == L_EMPTYLINE ? L_EMPTYLINE : L_COMMENTS;
}

bool writeFileListDisabled() {
    // Without persistence or in check mode a missing line list is not reported as an error;
    // callers then drop the line silently.
    return LiC_isPersistDisabled() || quiet();
}

void putLineEntry(int fileIdentity, int type, const std::string &text) {
    LIST_T *file = LiC_getFileLineList(fileIdentity);
    if (file == nullptr) {
        if (!writeFileListDisabled())
            tq_syslog(LOG_ERR, "%s: destination line list is NULL.", "LiC_putLineEntry");
        return;
    }
    // The entry belongs to this function until the list accepts it, so a refused insertion frees
    // it before the exception goes on.
    _lineEntry *e = newTextEntry(type, text);
    try {
        insertAtBack(file, e);
    } catch (...) {
        LiC_freeSectionLineEntry(e);
        throw;
    }
}

std::vector<_orgLine *> rawLinesOf(LIST_T *rawLines) {
    // The vector borrows the raw lines; the list still owns them, so it must not be destroyed
    // while the vector is in use.
    std::vector<_orgLine *> v;
    if (rawLines == nullptr) return v;
    for (LIST_ENTRY_T *e = rawLines->forw; e != LiC_listEnd(rawLines); e = e->forw)
        v.push_back(reinterpret_cast<_orgLine *>(e));
    return v;
}

void releaseOpenSection() {
    // Clearing the pointer and the flag lets this run again harmlessly, as happens when an error
    // path follows a flush.
    if (sectionOrgLineList) listDestroy(sectionOrgLineList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeOrgLineList);
    sectionOrgLineList = nullptr;
    sectionFlag = 0;
    lastSectionName.clear();
}

/* The raw lines of a section that never got its footer stay in the file
 * as text, in their order. */
void flushOpenSectionAsText() {
    if (!sectionFlag) return;
    try {
        // Lines go to sectionFile, not to the file of the line now arriving, which may be a
        // different one. If memory runs out midway, the lines already stored stay and the rest are
        // dropped with the section.
        for (_orgLine *raw : rawLinesOf(sectionOrgLineList))
            putLineEntry(sectionFile, textTypeOf(raw->lineType), raw->line);
    } catch (...) {
        releaseOpenSection();
        throw;
    }
    releaseOpenSection();
}

/* ---- Building sections ---- */

/* Tokens that keep a line of a horizontal body as text. */
void appendTextTokens(LIST_T *tokens, const std::string &text) {
    // "# x" with its newline becomes a C_COMMENTS token and a C_LINEFEED_N token; a lone newline
    // becomes just the latter.
    std::string body = text, lf;
    if (!body.empty() && body.back() == '\n') {
        body.pop_back();
        lf = "\n";
    }
    auto add = [&](int kind, const std::string &s) {
        auto *t = static_cast<_itemInfoEntry *>(calloc(1, sizeof(_itemInfoEntry)));
        if (t == nullptr) throw std::bad_alloc();
        t->name = kind;
        t->data = strdup(s.c_str());
        if (t->data == nullptr || listInsertEntryAtBack(tokens, reinterpret_cast<LIST_ENTRY_T *>(t)) < 0) {
            LiC_freeItemInfoEntry(t);
            throw std::bad_alloc();
        }
    };
    if (!body.empty()) add(C_COMMENTS, body);
    if (!lf.empty()) add(C_LINEFEED_N, lf);
}

bool isBodyLine(int type) {
    return type == L_ITEM || type == L_OUTOFTIME;
}

/* A section whose entries could be built; null when it had to be kept as
 * text.  Throws on exhausted memory. */
_lineEntry *buildSection(int fileIdentity, LIST_T *rawLines) {
    std::vector<_orgLine *> raw = rawLinesOf(rawLines);
    bool vertical = false;
    // The first active title or keyword line settles the layout. Inactive lines carry L_OUTOFTIME
    // and have no say, so a section holding nothing else counts as horizontal and ends up as text.
    for (_orgLine *r : raw) {
        if (r->lineType == L_TITLE) vertical = true;
        if (r->lineType == L_TITLE || r->lineType == L_ITEM) break;
    }

    auto *sec = static_cast<_section *>(calloc(1, sizeof(_section)));
    auto *entry = static_cast<_lineEntry *>(calloc(1, sizeof(_lineEntry)));
    if (sec == nullptr || entry == nullptr) {
        free(sec);
        free(entry);
        throw std::bad_alloc();
    }
    entry->name = L_SECTION;
    entry->data = sec;
    sec->sectionType = vertical ? 'V' : 'H';
    sec->file = LiC_getFileLineList(fileIdentity);
    sec->lineEntry = entry;
    sec->lineList = listCreate("section->lineList");
    /* The item table keeps no pointer to a section that fails: its items
     * are taken out again before it is freed. */
    std::vector<_item *> entered;
    // Undoes a partly built section. An item is taken out of the table only if its key still leads
    // to that very item. hData is cleared first so that h_delEnt_ has no pointer left to an item
    // that is freed right after, and the section goes last because the look-up needs the entries'
    // keys.
    auto discard = [&]() {
        for (_item *it : entered) {
            hEnt *h = h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, static_cast<char *>(it->lineEntry->data));
            if (h && reinterpret_cast<_item *>(h->hData) == it) {
                h->hData = nullptr;
                h_delEnt_(&LiC_Psis_confMappingFile->itemTbl, h);
            }
            LiC_freeItemInTable(it);
        }
        LiC_freeLineEntry(entry);
    };
    // Takes over e in every case: it ends up in the section's list or is freed before the
    // exception leaves, so callers must not free it themselves.
    auto addEntry = [&](_lineEntry *e) {
        hEnt *h = e->name == L_ITEM
                      ? h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, static_cast<char *>(e->data))
                      : nullptr;
        /* An item the section cannot take leaves the item table with it,
         * so that no look-up finds it after the section is gone. */
        auto drop = [&]() {
            if (h && h->hData) {
                auto *it = reinterpret_cast<_item *>(h->hData);
                h->hData = nullptr;
                h_delEnt_(&LiC_Psis_confMappingFile->itemTbl, h);
                LiC_freeItemInTable(it);
            }
            LiC_freeSectionLineEntry(e);
            throw std::bad_alloc();
        };
        // Room in entered is made before the list takes e. Were it to fail afterwards, drop would
        // free an entry that the list still holds.
        try {
            tq_roomForOne(entered);
        } catch (const std::bad_alloc &) {
            drop();
        }
        if (listInsertEntryAtBack(sec->lineList, reinterpret_cast<LIST_ENTRY_T *>(e)) < 0) drop();
        // Rows that LiC_createItemEntry turned into comments arrive with another type and are not
        // counted.
        if (e->name == L_ITEM) {
            sec->itemCnt++;
            if (h && h->hData) entered.push_back(reinterpret_cast<_item *>(h->hData));
        }
    };
    try {
        if (sec->lineList == nullptr) throw std::bad_alloc();
        if (!raw.empty()) {
            std::string name = sectionNameOf(raw.front()->line);
            sec->sectionName = strdup(name.c_str());
            if (sec->sectionName == nullptr) throw std::bad_alloc();
        }
        if (vertical) {
            bool titled = false;
            for (_orgLine *r : raw) {
                int t = r->lineType;
                if (t == L_TITLE && !titled) {
                    sec->titleList = listCreate("titleList");
                    if (sec->titleList == nullptr) throw std::bad_alloc();
                    // The type is 'T' only while the title line is parsed, which tells
                    // LiC_fillListWithOneItem that it reads column names; rows need 'V' again.
                    sec->sectionType = 'T';
                    int rc = LiC_fillListWithOneItem(r->line, sec->titleList, sec, 0, nullptr);
                    sec->sectionType = 'V';
                    if (rc != 0) {
                        if (!quiet())
                            tq_syslog(LOG_ERR, "%s: %s() failed.", "LiC_putSectionEntry",
                                      "LiC_createSectionTitleList");
                        // A title that cannot be parsed makes the whole section unusable. Null
                        // tells putSectionEntry to store the raw lines as text, so nothing may be
                        // left in the model at this point.
                        discard();
                        return nullptr;
                    }
                    for (LIST_ENTRY_T *e = sec->titleList->forw; e != LiC_listEnd(sec->titleList);
                         e = e->forw) {
                        auto *tok = reinterpret_cast<_itemInfoEntry *>(e);
                        if (tok->name == C_INFO && !tok->isMultiValue) sec->titleCnt++;
                    }
                    titled = true;
                    addEntry(newTextEntry(L_TITLE, r->line));
                } else if (isBodyLine(t) && titled) {
                    _lineEntry *e = LiC_createItemEntry(r->line, t, sec, rawLines, fileIdentity);
                    if (e == nullptr) throw std::bad_alloc();
                    addEntry(e);
                } else {
                    addEntry(newTextEntry(t == L_HEADER || t == L_FOOTER || t == L_EMPTYLINE ? t : L_COMMENTS,
                                          r->line));
                }
            }
        } else {
            size_t first = raw.size(), footer = raw.size();
            bool active = false;
            for (size_t i = 0; i < raw.size(); i++) {
                if (first == raw.size() && isBodyLine(raw[i]->lineType)) first = i;
                if (raw[i]->lineType == L_ITEM) active = true;
                if (raw[i]->lineType == L_FOOTER) footer = i;
            }
            for (size_t i = 0; i < raw.size(); i++) {
                int t = raw[i]->lineType;
                if (i == first && active) {
                    // The text argument is null because a horizontal item is gathered from
                    // rawLines. LiC_createItemEntry starts at the same first body line, so no line
                    // is stored twice or lost.
                    _lineEntry *e = LiC_createItemEntry(nullptr, L_ITEM, sec, rawLines, fileIdentity);
                    if (e == nullptr) throw std::bad_alloc();
                    addEntry(e);
                }
                /* With keyword lines the body runs to the footer as one
                 * item; a body of inactive lines only is kept as text. */
                if (active && i >= first && i < footer) continue;
                addEntry(newTextEntry(t == L_HEADER || t == L_FOOTER || t == L_EMPTYLINE ? t : L_COMMENTS,
                                      raw[i]->line));
            }
        }
    } catch (...) {
        // Everything built so far is undone before the exception travels on; the raw lines are
        // left for the caller to release.
        discard();
        throw;
    }
    return entry;
}

void putSectionEntry(int fileIdentity) {
    LIST_T *file = LiC_getFileLineList(fileIdentity);
    if (file == nullptr) {
        if (!writeFileListDisabled())
            tq_syslog(LOG_ERR, "%s: destination line list is NULL.", "LiC_putSectionEntry");
        releaseOpenSection();
        return;
    }
    _lineEntry *entry = nullptr;
    try {
        entry = buildSection(fileIdentity, sectionOrgLineList);
    } catch (...) {
        releaseOpenSection();
        throw;
    }
    // The raw lines are still held here, which is what allows the section to be stored as text
    // after a failed build.
    if (entry == nullptr) {
        flushOpenSectionAsText();
        return;
    }
    if (listInsertEntryAtBack(file, reinterpret_cast<LIST_ENTRY_T *>(entry)) < 0) {
        LiC_freeLineEntry(entry);
        releaseOpenSection();
        throw std::bad_alloc();
    }
    releaseOpenSection();
}

/* One assembled line, now complete. */
void takeAssembledLine() {
    // The text and flag are copied out and longLine is cleared before anything is stored, so a
    // later exception cannot leave the same line to be processed again.
    std::string text = longLine->line;
    int flag = longLine->flag;
    int fileIdentity = longLineFile;
    LiC_freeOrgLineList(longLine);
    longLine = nullptr;

    int type = classify(text, flag);
    // An inactive header or footer becomes L_OUTOFTIME too, so it neither opens nor closes a
    // section; outside a section such a line is stored as a comment.
    if (!flag && type != L_COMMENTS) type = L_OUTOFTIME;
    if (type == L_HEADER) {
        // A header inside an open section means the earlier one has no footer. It is written out
        // before its list is replaced, which keeps the order of the file.
        flushOpenSectionAsText();
        sectionOrgLineList = listCreate("sectionOrgLineList");
        if (sectionOrgLineList == nullptr) throw std::bad_alloc();
        sectionFlag = 1;
        sectionFile = fileIdentity;
        lastSectionName = sectionNameOf(text);
    }
    if (!sectionFlag) {
        putLineEntry(fileIdentity, textTypeOf(type), text);
        return;
    }
    auto *raw = static_cast<_orgLine *>(calloc(1, sizeof(_orgLine)));
    if (raw == nullptr) throw std::bad_alloc();
    raw->line = strdup(text.c_str());
    raw->flag = flag;
    raw->lineType = type;
    if (raw->line == nullptr ||
        listInsertEntryAtBack(sectionOrgLineList, reinterpret_cast<LIST_ENTRY_T *>(raw)) < 0) {
        LiC_freeOrgLineList(raw);
        throw std::bad_alloc();
    }
    // The footer is stored with the raw lines first, since buildSection expects to find it among
    // them.
    if (type == L_FOOTER) putSectionEntry(fileIdentity);
}

/* Lines of one file never end up in another's model. */
void finishOtherFile(int fileIdentity) {
    // The pending line is completed first because it may belong to the section still open for the
    // earlier file, or even be its footer.
    if (longLine && longLineFile != fileIdentity) takeAssembledLine();
    if (sectionFlag && sectionFile != fileIdentity) flushOpenSectionAsText();
}

/* ---- Walking a conditional reader's tree ---- */

bool conditionOn(struct tqConf *conf, const char *cond) {
    return tqConfCondValue(conf, cond) != 0;
}

int walkNodes(int fileIdentity, struct tqConf *conf, struct confNode *node, int active);

int directive(int fileIdentity, const char *word, const char *cond, int active) {
    std::string line = word;
    if (cond) line += std::string(" ") + cond;
    // Directives pass through the listener like any line; as they begin with a hash sign they are
    // classified as comments and also keep their place inside an open section.
    return LiC_lineListenerFunc(fileIdentity, line.c_str(), active);
}

/* An #if node (or, as elif, an #elif node of its chain) with its branches.
 * The tree keeps no directive lines, so they are written back from the
 * conditions; a node's own condition and every condition around it decide
 * whether its lines are active. */
int walkConditional(int fileIdentity, struct tqConf *conf, struct confNode *node, int active, bool asElif) {
    // The trim changes the tree's own string and must precede the evaluation, which receives the
    // same text.
    LiC_trimCommentsOneCond(node->cond);
    bool on = conditionOn(conf, node->cond);
    if (directive(fileIdentity, asElif ? "#elif" : "#if", node->cond, active) != 0) return -1;
    // With active 1 and a false condition, the left branch is replayed with 0 and the right one
    // with 1. With active 0 both get 0, whatever the condition says.
    if (node->leftPtr && walkNodes(fileIdentity, conf, node->leftPtr, active && on) != 0) return -1;
    struct confNode *other = node->rightPtr;
    if (other != nullptr) {
        // A right branch that is a single conditional node is replayed as #elif, anything else as
        // #else. The #elif inherits active && !on, so once one branch of a chain holds, all later
        // ones are inactive.
        if (other->cond != nullptr && other->fwPtr == nullptr) {
            if (walkConditional(fileIdentity, conf, other, active && !on, true) != 0) return -1;
        } else {
            if (directive(fileIdentity, "#else", nullptr, active) != 0) return -1;
            if (walkNodes(fileIdentity, conf, other, active && !on) != 0) return -1;
        }
    }
    // Nested #elif calls skip this, so a chain gets a single #endif, written by its first node.
    if (!asElif && directive(fileIdentity, "#endif", nullptr, active) != 0) return -1;
    return 0;
}

int walkNodes(int fileIdentity, struct tqConf *conf, struct confNode *node, int active) {
    for (struct confNode *n = node; n != nullptr; n = n->fwPtr) {
        if (n->cond != nullptr) {
            if (walkConditional(fileIdentity, conf, n, active, false) != 0) return -1;
            continue;
        }
        // Branches hanging on a node without a condition are replayed as inactive, ahead of the
        // node's own lines. A null node gives 0, and the first failing line stops the walk.
        if (n->leftPtr && walkNodes(fileIdentity, conf, n->leftPtr, 0) != 0) return -1;
        if (n->rightPtr && walkNodes(fileIdentity, conf, n->rightPtr, 0) != 0) return -1;
        for (int i = 0; i < n->numLines; i++)
            if (n->lines && n->lines[i] && LiC_lineListenerFunc(fileIdentity, n->lines[i], active) != 0)
                return -1;
    }
    return 0;
}

} // namespace

/* ---- Items ---- */

_lineEntry *LiC_createItemEntry(const char *text, int lineType, _section *section, LIST_T *rawLines,
                                int fileIdentity) {
    // Returns an L_ITEM entry whose item is in the item table, an L_COMMENTS entry holding the
    // original text when no item can be made, or null for a null section or exhausted memory.
    // Vertical sections pass one row in text; horizontal ones pass null and the whole body through
    // rawLines.
    if (section == nullptr) return nullptr;
    auto *entry = static_cast<_lineEntry *>(calloc(1, sizeof(_lineEntry)));
    auto *item = static_cast<_item *>(calloc(1, sizeof(_item)));
    LIST_T *tokens = listCreate("itemInfoList");
    if (entry == nullptr || item == nullptr || tokens == nullptr) {
        memoryFailure("LiC_createItemEntry", entry && item ? "listCreate" : "calloc");
        free(entry);
        free(item);
        if (tokens) listDestroy(tokens, nullptr);
        return nullptr;
    }
    entry->name = L_ITEM;
    item->section = section;
    item->lineEntry = entry;
    item->itemInfoList = tokens;
    char name[LIC_NAME_BUF] = "";
    std::string asText; /* the object's text, should it have to stay text */

    /* The object cannot be modelled: its text stays as a comment line. */
    auto keepAsText = [&]() -> _lineEntry * {
        // The item goes, but its entry is reused as the comment. entry->data is released in case
        // the attempt to enter the item had already set it.
        LiC_freeItemInTable(item);
        char *copy = strdup(asText.c_str());
        if (copy == nullptr) {
            memoryFailure("LiC_createItemEntry", "putstr_");
            free(entry);
            return nullptr;
        }
        free(entry->data);
        entry->name = L_COMMENTS;
        entry->data = copy;
        return entry;
    };

    try {
        if (section->sectionType == 'H') {
            bool started = false;
            for (_orgLine *r : rawLinesOf(rawLines)) {
                int t = r->lineType;
                if (t == L_HEADER || t == L_TITLE || t == L_FOOTER) continue;
                // Comments and empty lines ahead of the first body line are left out, since
                // buildSection stores them as entries of their own. Later ones become tokens of
                // the item and so keep their place between the keywords.
                if (!started && !isBodyLine(t)) continue;
                started = true;
                asText += r->line;
                if (t == L_ITEM) {
                    // A keyword line that cannot be parsed is kept as text tokens and does not
                    // spoil the rest of the body, unlike a vertical row, which becomes a comment
                    // as a whole.
                    if (LiC_fillListWithOneItem(r->line, tokens, section, 0, name) != 0)
                        appendTextTokens(tokens, r->line);
                } else if (t == L_EMPTYLINE && strcmp(r->line, "\n") == 0) {
                    appendTextTokens(tokens, "\n");
                } else {
                    appendTextTokens(tokens, r->line);
                }
            }
        } else {
            asText = text ? text : "";
            if (LiC_fillListWithOneItem(asText.c_str(), tokens, section, 0, name) != 0) {
                if (LiC_debugOn() && !quiet())
                    tq_syslog(LOG_DEBUG, "%s: format error: <%s>", __func__, asText.c_str());
                return keepAsText();
            }
            if (lineType == L_OUTOFTIME) {
                // The placeholder needs 19 bytes with its terminator, so LIC_NAME_BUF must not be
                // smaller.
                strcpy(name, LIC_OUTOFTIME_NAME);
            } else if (name[0] == '\0' || strcmp(name, "-") == 0) {
                if (LiC_Psis_getName4LimitV == nullptr) {
                    if (LiC_debugOn() && !quiet())
                        tq_syslog(LOG_DEBUG, "%s: LiC_Psis_getName4LimitV is not registered.", __func__);
                    return keepAsText();
                }
                // A row without a name, or with "-", gets one from the callback. The buffer is
                // emptied first so that a callback that writes nothing is noticed below.
                name[0] = '\0';
                LiC_Psis_getName4LimitV(section->sectionName ? section->sectionName : "", LiC_Psis_newStart,
                                        name);
                name[LIC_NAME_BUF - 1] = '\0';
                // The callback sees a non-zero LiC_Psis_newStart once; names generated afterwards
                // get 0 until it is set again.
                if (LiC_Psis_newStart) LiC_Psis_newStart = 0;
                if (name[0] == '\0') return keepAsText();
            }
        }
    } catch (const std::bad_alloc &) {
        memoryFailure("LiC_createItemEntry", "calloc");
        LiC_freeItemInTable(item);
        free(entry);
        return nullptr;
    }
    // An item the table does not accept falls back to text, so the file's line is not lost.
    if (LiC_putItemToTable(item, name, fileIdentity) != 0) {
        if (section->sectionType == 'H' && !quiet())
            tq_syslog(LOG_WARNING, "%s: Create item failed.", __func__);
        return keepAsText();
    }
    return entry;
}

/* ---- Entry points ---- */

int LiC_lineListenerFunc(int fileIdentity, const char *line, int flag) {
    if (line == nullptr) return -1;
    if (LiC_debugOn()) tq_syslog(LOG_DEBUG3, "%s: Flag:<%d> Line:<%s>", __func__, flag, line);
    try {
        finishOtherFile(fileIdentity);
        // Any inactive line marks its file, comments included, before it is known what the line
        // contains.
        if (!flag) LiC_setTimebaseFlag(fileIdentity);
        std::string text = line;
        // A bare "End" gets the name of the open section, so within "Begin Host" it is stored as
        // "End Host"; with no section open it is ignored. The comparison is exact, so "end" or a
        // trailing blank passes unchanged.
        if (text == "End") {
            if (!sectionFlag) return 0;
            text = "End " + lastSectionName;
        }
        myLine = text;
        if (longLine != nullptr) {
            // The backslash and newline stay in the joined text, so the original line breaks
            // survive. The line keeps the flag of its first part, whatever flag the later parts
            // bring.
            std::string joined = std::string(longLine->line) + text + "\n";
            char *copy = strdup(joined.c_str());
            // The old text is freed only once the new copy exists, so longLine remains whole for
            // the cleanup below.
            if (copy == nullptr) throw std::bad_alloc();
            free(longLine->line);
            longLine->line = copy;
        } else {
            longLine = static_cast<_orgLine *>(calloc(1, sizeof(_orgLine)));
            if (longLine == nullptr) throw std::bad_alloc();
            longLine->line = strdup((text + "\n").c_str());
            longLine->flag = flag;
            longLineFile = fileIdentity;
            if (longLine->line == nullptr) throw std::bad_alloc();
        }
        // Only the newest physical line is tested; the joined text still contains the earlier
        // backslashes.
        if (isContinued(myLine)) return 0;
        takeAssembledLine();
        myLine.clear();
        return 0;
    } catch (const std::bad_alloc &) {
        memoryFailure(__func__, "calloc");
        if (longLine) LiC_freeOrgLineList(longLine);
        longLine = nullptr;
        return -1;
    }
}

void LiC_trimCommentsOneCond(char *cond) {
    if (cond == nullptr) return;
    // Cuts in place: "x > 1  # note" becomes "x > 1", while leading blanks stay. A condition that
    // is all comment becomes empty, and the length test stops the loop there.
    char *hash = strchr(cond, '#');
    if (hash) *hash = '\0';
    size_t n = strlen(cond);
    while (n > 0 && isspace((unsigned char)cond[n - 1]))
        cond[--n] = '\0';
}

void LiC_trimCommentsInConds(struct tqConf *conf) {
    if (conf == nullptr || conf->conds == nullptr) return;
    for (int i = 0; i < conf->numConds; i++)
        if (conf->conds[i] && *conf->conds[i]) LiC_trimCommentsOneCond(conf->conds[i]);
}

int LiC_readFileByConf(int fileIdentity, struct tqConf *conf, struct confNode *node, int flag) {
    if (conf == nullptr || node == nullptr) return -1;
    // With persistence switched off no model is built, and this counts as success.
    if (!LiC_Psis_enablePersist) return 0;
    int rc = walkNodes(fileIdentity, conf, node, flag ? 1 : 0);
    // The file is finished only when the walk began at the root, and then even after a failed
    // walk, so no pending line is left behind. Whoever starts at an inner node must call
    // LiC_endOfFile after the last one.
    if (conf->confhandle && node == conf->confhandle->rootNode && LiC_endOfFile(fileIdentity) != 0) return -1;
    return rc;
}

int LiC_endOfFile(int fileIdentity) {
    try {
        /* A last continued line is complete, and a section without footer
         * stays as the text it was. */
        if (longLine && longLineFile == fileIdentity) takeAssembledLine();
        // Comes after the pending line, which may itself be the footer that completes the section.
        // Pending state of another file is left untouched.
        if (sectionFlag && sectionFile == fileIdentity) flushOpenSectionAsText();
        return 0;
    } catch (const std::bad_alloc &) {
        memoryFailure(__func__, "calloc");
        return -1;
    }
}

void LiC_resetReader(void) {
    // Unlike LiC_endOfFile, this discards the pending line and section without storing them in any
    // file's list. The two file numbers may keep old values, as they are read only while a line or
    // a section is pending.
    if (longLine) LiC_freeOrgLineList(longLine);
    longLine = nullptr;
    myLine.clear();
    releaseOpenSection();
    isLastHeader = 0;
}
