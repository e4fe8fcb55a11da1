#include "gis/gis_error.h"

#include <cpl_error.h>
#include <gdal.h>

namespace trelvane::gis {

std::string lastGdalMessage() {
    const char* message = CPLGetLastErrorMsg();
    if (message == nullptr || *message == '\0') return "unknown GDAL error";
    return message;
}

void raiseGdalError(const std::string& file, const std::string& what) {
    throw GisError(file + ": " + what + ": " + lastGdalMessage());
}

void registerGdal() {
    GDALAllRegister();
}

}  // namespace trelvane::gis
