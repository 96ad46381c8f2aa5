/* The command text of a submission request: the job text of a script
 * without its marker lines, joined into one line for the wire. */
#include <string.h>

#include <string>

#include "base/lib/lib.string.h"
#include "batch/tvq.submit/tvq.subjob.h"

namespace {

const size_t SUB_COMMAND_MAX = 4095;

} // namespace

std::string subJobText(const char *command) {
    std::string text(command, boundedLength(command, SUB_COMMAND_MAX));
    static const char marker[] = "SCRIPT_\n";
    size_t first = text.find(marker);
    if (first == std::string::npos) return text;
    size_t start = first + strlen(marker);
    size_t second = text.find(marker, start);
    if (second == std::string::npos) return text.substr(start);
    size_t end = text.rfind('\n', second);
    if (end == std::string::npos || end < start) end = start;
    return text.substr(start, end - start);
}

std::string subJoinLines(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    auto lastSignificant = [&out]() -> char {
        for (size_t i = out.size(); i > 0; i--)
            if (out[i - 1] != ' ' && out[i - 1] != '\t') return out[i - 1];
        return '\0';
    };
    for (char c : text) {
        if (c != '\n') {
            out += c;
            continue;
        }
        char last = lastSignificant();
        out += (last == '\0' || last == '&' || last == ';') ? ' ' : ';';
    }
    for (size_t i = out.size(); i > 0; i--) {
        if (out[i - 1] == ' ' || out[i - 1] == '\t') continue;
        if (out[i - 1] == ';') out.erase(i - 1, 1);
        break;
    }
    return out;
}

int subCommandFirstWordOk(const char *command) {
    if (command == nullptr || command[0] == '\0') return 0;
    size_t n = strcspn(command, " ;&><|\t\n");
    return n > 0 || command[0] == ' ';
}
