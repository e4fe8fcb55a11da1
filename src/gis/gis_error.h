// The one error of the GIS programs: a message that names the file, the
// layer or section where it applies, and what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace trelvane::gis {

struct GisError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// GDAL's own account of its last failure, or "unknown GDAL error" when it
// left none; used where a GDAL call fails, to finish the message.
std::string lastGdalMessage();

// Raises GisError with "<file>: <what>: <GDAL's last message>".
[[noreturn]] void raiseGdalError(const std::string& file, const std::string& what);

// Why GDAL opened no dataset from path: GDAL's last message when it left
// one, else what the file system says ("no such file", "it is a folder",
// "the file cannot be read (permission denied)"), else
// "not a <kind> format that GDAL reads" (kind "raster" or "vector").
std::string whyNotOpened(const std::string& path, const char* kind);

}  // namespace trelvane::gis
