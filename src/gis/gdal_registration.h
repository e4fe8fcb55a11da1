// GDAL's drivers, registered once per process: every entry into GDAL that
// opens or creates a file calls registerGdal() first.
#pragma once

namespace trelvane::gis {

// Registers GDAL's drivers on the first call; later calls return at once.
// Registering scans GDAL's plugin folders, which costs once, not per file.
void registerGdal();

}  // namespace trelvane::gis
