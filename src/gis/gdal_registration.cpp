/*
 * Runs GDALAllRegister in a static's initialiser, which C++ runs once even when threads arrive
 * together.
 */
#include "gis/gdal_registration.h"

#include <gdal.h>

namespace trelvane::gis {

void registerGdal() {
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
}

}  // namespace trelvane::gis
