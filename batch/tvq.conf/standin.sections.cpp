#include "batch/tvq.conf/standin.sections.h"

#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.split.h"
#include "batch/tvq.conf/standin.confhandle.h"

int keyMatch(struct keymap *keyList, char *line, int exact) {
    if (!keyList || !keyList[0].key) return 0;
    for (int i = 0; keyList[i].key; i++)
        keyList[i].position = -1;
    std::vector<std::string> ws = tqSplit(line ? line : "", " \t\n\r\f\v");
    for (size_t col = 0; col < ws.size(); col++) {
        int row = -1;
        for (int i = 0; keyList[i].key; i++)
            if (*keyList[i].key && strcasecmp(keyList[i].key, ws[col].c_str()) == 0) row = i;
        if (row < 0 || keyList[row].position != -1) return 0;
        keyList[row].position = (int)col;
    }
    for (int i = 0; exact && keyList[i].key; i++)
        if (keyList[i].position < 0) return 0;
    return 1;
}

int mapValues(struct keymap *keyList, char *line) {
    if (!keyList) return -1;
    freekeyval(keyList);
    int columns = 0;
    for (int i = 0; keyList[i].key; i++)
        if (keyList[i].position != -1) columns++;
    std::vector<std::string> ws = tqSplit(line ? line : "", " \t\n\r\f\v");
    std::vector<std::string> values;
    for (size_t i = 0; i < ws.size(); i++) {
        if (ws[i][0] != '(') {
            values.push_back(ws[i]);
            continue;
        }
        std::string v = ws[i].substr(1);
        while (v.find(')') == std::string::npos && i + 1 < ws.size())
            v += " " + ws[++i];
        size_t close = v.find(')');
        if (close == std::string::npos || close + 1 != v.size()) break;
        v.resize(close);
        values.push_back(v);
    }
    if ((int)values.size() != columns) return -1;
    for (int i = 0; keyList[i].key; i++)
        if (keyList[i].position >= 0)
            putValue(keyList, keyList[i].key, values[(size_t)keyList[i].position].c_str());
    return 0;
}
