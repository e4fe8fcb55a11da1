/*
 * Writes small GeoTIFFs from a description and a cell function, and reads back a file's CRS or
 * first band. writeRaster turns the description into creation options, sets the georeferencing and
 * fills each band row by row; writeRasterAtCentres goes through it after turning cells into plan
 * positions. The functions that touch a file register GDAL first, and a failure to create, open,
 * read or write becomes a std::runtime_error.
 */
#include "gis/test_rasters.h"

#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include <stdexcept>

#include "gis/gdal_registration.h"

namespace trelvane::testing {

namespace {

// Tiling takes precedence over strips: tileSide 16 with stripRows 4 gives TILED=YES, BLOCKXSIZE=16
// and BLOCKYSIZE=16. With both at 0 no block option is passed and the driver decides.
std::vector<std::string> creationOptions(const TestRaster& raster) {
    std::vector<std::string> options;
    if (raster.tileSide > 0) {
        options.push_back("TILED=YES");
        options.push_back("BLOCKXSIZE=" + std::to_string(raster.tileSide));
        options.push_back("BLOCKYSIZE=" + std::to_string(raster.tileSide));
    } else if (raster.stripRows > 0) {
        options.push_back("BLOCKYSIZE=" + std::to_string(raster.stripRows));
    }
    if (raster.compressed) options.push_back("COMPRESS=DEFLATE");
    return options;
}

void setCrs(GDALDatasetH dataset, const std::string& crs) {
    OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
    if (OSRSetFromUserInput(reference, crs.c_str()) != OGRERR_NONE)
        throw std::runtime_error("test raster: bad CRS " + crs);
    // The dataset takes its own copy, so the reference is still this function's to destroy.
    GDALSetSpatialRef(dataset, reference);
    OSRDestroySpatialReference(reference);
}

}  // namespace

void writeRaster(const std::string& path, const TestRaster& raster,
                 const std::function<double(int column, int row)>& cell) {
    gis::registerGdal();
    const std::vector<std::string> options = creationOptions(raster);
    // GDAL expects a null-terminated array of C strings. The pointers refer into options, which
    // must stay alive and unchanged until GDALCreate returns.
    std::vector<const char*> optionPointers;
    for (const std::string& option : options) optionPointers.push_back(option.c_str());
    optionPointers.push_back(nullptr);
    GDALDatasetH dataset =
        GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), raster.columns, raster.rows,
                   raster.bands, raster.type, const_cast<char**>(optionPointers.data()));
    if (dataset == nullptr) throw std::runtime_error("test raster: cannot create " + path);
    if (raster.georeferenced) {
        std::array<double, 6> g = raster.geoTransform;
        GDALSetGeoTransform(dataset, g.data());
    }
    if (!raster.crs.empty()) setCrs(dataset, raster.crs);
    std::vector<double> row(static_cast<std::size_t>(raster.columns));
    // GDAL counts bands from 1, so band - 1 leaves the first band unshifted: a cell of 5 with
    // bandStep 100 gives 5, 105 and 205 in three bands.
    for (int band = 1; band <= raster.bands; ++band) {
        GDALRasterBandH handle = GDALGetRasterBand(dataset, band);
        if (raster.noData) GDALSetRasterNoDataValue(handle, *raster.noData);
        if (raster.scale) GDALSetRasterScale(handle, *raster.scale);
        if (raster.offset) GDALSetRasterOffset(handle, *raster.offset);
        for (int r = 0; r < raster.rows; ++r) {
            for (int c = 0; c < raster.columns; ++c)
                row[static_cast<std::size_t>(c)] = cell(c, r) + raster.bandStep * (band - 1);
            // The buffer is always Float64 and GDAL converts it to the raster's type, rounding and
            // clamping for integer types.
            if (GDALRasterIO(handle, GF_Write, 0, r, raster.columns, 1, row.data(), raster.columns,
                             1, GDT_Float64, 0, 0) != CE_None)
                throw std::runtime_error("test raster: cannot write " + path);
        }
    }
    // Closing flushes cached blocks to the file, so it has to come before anyone reads the raster.
    GDALClose(dataset);
}

void writeRasterAtCentres(const std::string& path, const TestRaster& raster,
                          const std::function<double(double x, double y)>& level) {
    writeRaster(path, raster, [&](int column, int row) {
        // Adding 0.5 moves from the cell's corner to its centre: column 2, row 0 under the default
        // geotransform gives (2.5, -0.5).
        const std::array<double, 2> centre =
            planPosition(raster.geoTransform, column + 0.5, row + 0.5);
        return level(centre[0], centre[1]);
    });
}

std::array<double, 2> planPosition(const std::array<double, 6>& g, double pixel, double line) {
    return {g[0] + pixel * g[1] + line * g[2], g[3] + pixel * g[4] + line * g[5]};
}

std::string rasterCrsWkt(const std::string& path) {
    gis::registerGdal();
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    if (dataset == nullptr) throw std::runtime_error("test raster: cannot open " + path);
    std::string wkt;
    // The handle belongs to the dataset, so it is exported before the close and not released here.
    if (OGRSpatialReferenceH crs = GDALGetSpatialRef(dataset)) {
        char* text = nullptr;
        const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
        if (OSRExportToWktEx(crs, &text, options) == OGRERR_NONE && text != nullptr) wkt = text;
        // GDAL allocated the text, so CPLFree releases it; null is accepted.
        CPLFree(text);
    }
    GDALClose(dataset);
    return wkt;
}

std::vector<double> readWholeBand(const std::string& path) {
    gis::registerGdal();
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    if (dataset == nullptr) throw std::runtime_error("test raster: cannot open " + path);
    const int columns = GDALGetRasterXSize(dataset);
    const int rows = GDALGetRasterYSize(dataset);
    std::vector<double> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    const CPLErr result = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, columns, rows,
                                       cells.data(), columns, rows, GDT_Float64, 0, 0);
    // Closed before the result is checked, so that a failed read releases the dataset too.
    GDALClose(dataset);
    if (result != CE_None) throw std::runtime_error("test raster: cannot read " + path);
    return cells;
}

}  // namespace trelvane::testing
