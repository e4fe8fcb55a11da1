/*
 * Writes survey sections as GeoJSON lines, GeoPackage points or CSV rows, so that tests can read
 * the same sections back from different forms. The text forms are built whole in a string and
 * written at once, with coordinates printed by number; the GeoPackage goes through GDAL, one
 * feature per point. Two further helpers add an empty line layer to an existing file and convert a
 * point to longitude and latitude.
 */
#include "gis/test_vectors.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "gis/gdal_registration.h"

namespace trelvane::testing {

namespace {

// Seventeen significant digits bring a double back unchanged from its text: 500010.25 prints as it
// stands, 0.1 as 0.10000000000000001. The longest result has 24 characters, well within the
// buffer.
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

OGRSpatialReference epsgCrs(int epsg) {
    OGRSpatialReference crs;
    crs.importFromEPSG(epsg);
    // Puts easting or longitude first whatever order the authority defines. Without it EPSG:4326
    // would take latitude first and toLonLat would return x and y swapped.
    crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return crs;
}

}  // namespace

void writeLinesGeoJson(const std::string& path, const std::vector<gis::SurveySection>& sections,
                       int epsg) {
    std::string text = "{\"type\": \"FeatureCollection\",\n";
    // An epsg of 0 leaves the crs member out, and GDAL then takes the coordinates as WGS 84
    // longitude and latitude.
    if (epsg != 0) {
        text +=
            "\"crs\": {\"type\": \"name\", \"properties\": {\"name\": "
            "\"urn:ogc:def:crs:EPSG::" +
            std::to_string(epsg) + "\"}},\n";
    }
    text += "\"features\": [\n";
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The comma goes before each feature but the first, so none trails. Ids are inserted
        // without escaping and must hold no quotes or backslashes; number counts from 1.
        text += std::string(i == 0 ? "" : ",\n") +
                "{\"type\": \"Feature\", \"properties\": " + "{\"name\": \"" +
                sections[i].sourceId + "\", \"number\": " + std::to_string(i + 1) +
                "}, \"geometry\": {\"type\": \"LineString\", \"coordinates\": [";
        for (std::size_t j = 0; j < sections[i].points.size(); ++j) {
            const gis::SurveyPoint& p = sections[i].points[j];
            text += std::string(j == 0 ? "" : ", ") + "[" + number(p.x) + ", " + number(p.y) +
                    ", " + number(p.z) + "]";
        }
        text += "]}}";
    }
    text += "\n]}\n";
    std::ofstream(path, std::ios::binary) << text;
}

void writePointsGpkg(const std::string& path, const std::vector<gis::SurveySection>& sections,
                     int epsg, bool interleave) {
    gis::registerGdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    // Zero size and zero bands make a dataset for vectors only. The owning pointer closes it on
    // return, which completes the file.
    GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) throw std::runtime_error("cannot make " + path);
    OGRSpatialReference crs = epsgCrs(epsg);
    OGRLayer* layer =
        dataset->CreateLayer("points", epsg == 0 ? nullptr : &crs, wkbPoint25D, nullptr);
    OGRFieldDefn xs("xs", OFTString);
    OGRFieldDefn seq("seq", OFTInteger);
    layer->CreateField(&xs);
    layer->CreateField(&seq);
    // seq is the point's index within its own section, starting at 0, so the order along a section
    // stays known when rows are interleaved.
    auto add = [&](const gis::SurveySection& section, std::size_t j) {
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetField("xs", section.sourceId.c_str());
        feature.SetField("seq", static_cast<int>(j));
        const gis::SurveyPoint& p = section.points[j];
        OGRPoint point(p.x, p.y, p.z);
        feature.SetGeometry(&point);
        if (layer->CreateFeature(&feature) != OGRERR_NONE) throw std::runtime_error(path);
    };
    // The longest section sets the number of rounds, and shorter ones drop out once used up:
    // sections B and A of 3 and 2 points give B0, A0, B1, A1, B2.
    std::size_t most = 0;
    for (const gis::SurveySection& section : sections) most = std::max(most, section.points.size());
    if (interleave) {
        for (std::size_t j = 0; j < most; ++j) {
            for (const gis::SurveySection& section : sections) {
                if (j < section.points.size()) add(section, j);
            }
        }
    } else {
        for (const gis::SurveySection& section : sections) {
            for (std::size_t j = 0; j < section.points.size(); ++j) add(section, j);
        }
    }
}

void addLinesLayer(const std::string& path, const std::string& name) {
    gis::registerGdal();
    // Update mode needs an existing file and keeps its layers. The new layer gets no CRS, fields
    // or features.
    GDALDatasetUniquePtr dataset(GDALDataset::FromHandle(
        GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr)));
    if (!dataset ||
        dataset->CreateLayer(name.c_str(), nullptr, wkbLineString25D, nullptr) == nullptr) {
        throw std::runtime_error("cannot add a layer to " + path);
    }
}

void writePointsCsv(const std::string& path, const std::vector<gis::SurveySection>& sections) {
    // Ids go in unquoted, so they must hold no comma, quote or line break.
    std::string text = "Line_ID,X,Y,Z\n";
    for (const gis::SurveySection& section : sections) {
        for (const gis::SurveyPoint& p : section.points) {
            text +=
                section.sourceId + "," + number(p.x) + "," + number(p.y) + "," + number(p.z) + "\n";
        }
    }
    std::ofstream(path, std::ios::binary) << text;
}

gis::SurveyPoint toLonLat(const gis::SurveyPoint& point, int from) {
    OGRSpatialReference source = epsgCrs(from);
    OGRSpatialReference target = epsgCrs(4326);
    std::unique_ptr<OGRCoordinateTransformation> transform(
        OGRCreateCoordinateTransformation(&source, &target));
    // Transform overwrites its arguments, so it works on copies. Only the plan position is
    // converted; z passes through unchanged.
    double x = point.x, y = point.y;
    if (!transform || !transform->Transform(1, &x, &y)) throw std::runtime_error("transform");
    return {x, y, point.z};
}

}  // namespace trelvane::testing
