// Small pieces of the report's markup: escaped text and the few SVG elements
// that the plots are made of.
#pragma once

#include <string>
#include <string_view>

namespace trelvane {

// Text with &, <, > and " replaced by their character references, for HTML
// text and attribute values.
//   escapeHtml("a<b & \"c\"") gives "a&lt;b &amp; &quot;c&quot;"
std::string escapeHtml(std::string_view text);

// A page coordinate with one decimal, plenty for a drawing:
//   appendCoordinate(out, 12.345) appends "12.3"
// Values beyond +-1e6 pixels (or not finite) are clamped, so that no value
// can make the drawing invalid.
void appendCoordinate(std::string& out, double value);

// The markup with every number that has a fraction in an attribute value
// rounded to a whole pixel, half away from zero; text between tags is kept.
//   "<line x1=\"12.5\" y1=\"-3.4\"/><text>17.5</text>" gives
//   "<line x1=\"13\" y1=\"-3\"/><text>17.5</text>"
std::string wholePixelCoordinates(std::string_view markup);

// "x,y " of a point of a polyline or polygon.
void appendPoint(std::string& out, double x, double y);

// ` name="value"` with the value as a coordinate.
void appendAttribute(std::string& out, const char* name, double value);

// <line class="cls" x1=.. y1=.. x2=.. y2=../>
void appendLine(std::string& out, std::string_view cls, double x1, double y1, double x2, double y2);

// <text class="cls" x=.. y=.. text-anchor="anchor">text</text>, the text escaped.
void appendText(std::string& out, std::string_view cls, double x, double y, std::string_view anchor,
                std::string_view text);

}  // namespace trelvane
