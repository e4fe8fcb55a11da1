/*
 * Returns text without special characters unchanged, otherwise copies it between quotes, putting
 * an extra quote before each quote.
 */
#include "textio/csv_field.h"

namespace trelvane {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace trelvane
