/*
 * Builds the strings that the report's plots are made of: escaped text, numbers as coordinates,
 * and line and text elements. Each append function adds to the end of the caller's string, so the
 * order of calls is the order in the markup. Coordinates pass through appendCoordinate, which
 * keeps them finite and short. wholePixelCoordinates works afterwards on finished markup, in one
 * pass that tracks whether it stands in a quoted attribute value.
 */
#include "report/markup.h"

#include <cctype>
#include <cstdlib>

#include <charconv>
#include <cmath>

namespace trelvane {

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void appendCoordinate(std::string& out, double value) {
    // NaN and infinities become 0 before the clamp; fmin would otherwise turn a NaN into 1e6.
    // After the clamp the longest text is "-1000000.0", well within the buffer.
    if (!std::isfinite(value)) value = 0.0;
    value = std::fmax(-1e6, std::fmin(1e6, value));
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    // A small negative value such as -0.04 rounds to "-0.0", which is written without its sign.
    out += text == "-0.0" ? "0.0" : text;
}

std::string wholePixelCoordinates(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    bool inTag = false;
    bool inValue = false;
    for (std::size_t i = 0; i < markup.size();) {
        char c = markup[i];
        bool startsNumber = inValue && (std::isdigit(static_cast<unsigned char>(c)) ||
                                        (c == '-' && i + 1 < markup.size() &&
                                         std::isdigit(static_cast<unsigned char>(markup[i + 1]))));
        // A digit right after a letter or digit belongs to a name, so "v2.5" in a value is copied
        // unchanged. A minus sign starts a number when a digit follows it.
        if (startsNumber && (i == 0 || !std::isalnum(static_cast<unsigned char>(markup[i - 1])))) {
            std::size_t end = i + 1;
            while (end < markup.size() &&
                   (std::isdigit(static_cast<unsigned char>(markup[end])) || markup[end] == '.'))
                ++end;
            std::string_view number = markup.substr(i, end - i);
            if (number.find('.') == std::string_view::npos) {
                out += number;
            } else {
                double value = std::round(std::strtod(std::string(number).c_str(), nullptr));
                char digits[32];
                auto result = std::to_chars(digits, digits + sizeof digits, value,
                                            std::chars_format::fixed, 0);
                std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
                // A value such as -0.4 rounds to minus zero and is written as "0".
                out += text == "-0" ? "0" : text;
            }
            i = end;
            continue;
        }
        if (c == '<' && !inValue) inTag = true;
        // A > inside a quoted value does not end the tag, and a quote in the text between tags
        // does not open a value.
        if (c == '>' && !inValue) inTag = false;
        if (c == '"' && inTag) inValue = !inValue;
        out += c;
        ++i;
    }
    return out;
}

void appendPoint(std::string& out, double x, double y) {
    appendCoordinate(out, x);
    out += ',';
    appendCoordinate(out, y);
    out += ' ';
}

void appendAttribute(std::string& out, const char* name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendCoordinate(out, value);
    out += '"';
}

void appendLine(std::string& out, std::string_view cls, double x1, double y1, double x2,
                double y2) {
    out += "<line class=\"";
    out += cls;
    out += '"';
    appendAttribute(out, "x1", x1);
    appendAttribute(out, "y1", y1);
    appendAttribute(out, "x2", x2);
    appendAttribute(out, "y2", y2);
    out += "/>";
}

// The text alone is escaped here; cls and anchor go in as they are and must already be valid
// attribute text.
void appendText(std::string& out, std::string_view cls, double x, double y, std::string_view anchor,
                std::string_view text) {
    out += "<text class=\"";
    out += cls;
    out += '"';
    appendAttribute(out, "x", x);
    appendAttribute(out, "y", y);
    out += " text-anchor=\"";
    out += anchor;
    out += "\">";
    out += escapeHtml(text);
    out += "</text>";
}

}  // namespace trelvane
