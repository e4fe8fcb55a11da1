/*
 * Words GDAL failures from its last error, so these functions must be called before another GDAL
 * call changes that state.
 */
#include "gis/gis_error.h"

#include <cpl_error.h>
#include <gdal.h>
#include <unistd.h>

#include <filesystem>

namespace trelvane::gis {

std::string lastGdalMessage() {
    const char* message = CPLGetLastErrorMsg();
    if (message == nullptr || *message == '\0') return "unknown GDAL error";
    return message;
}

void raiseGdalError(const std::string& file, const std::string& what) {
    throw GisError(file + ": " + what + ": " + lastGdalMessage());
}

std::string whyNotOpened(const std::string& path, const char* kind) {
    const char* message = CPLGetLastErrorMsg();
    if (message != nullptr && *message != '\0') return message;
    // GDAL's virtual paths, such as those in /vsizip/, mean nothing to the file system tests
    // below.
    if (path.rfind("/vsi", 0) == 0) return "GDAL cannot read it";
    std::error_code error;
    // With an error code, status reports a failure through its result instead of throwing.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "it is a folder";
    // Tested after existence, since access also fails for a missing file.
    if (::access(path.c_str(), R_OK) != 0) return "the file cannot be read (permission denied)";
    return std::string("not a ") + kind + " format that GDAL reads";
}

}  // namespace trelvane::gis
