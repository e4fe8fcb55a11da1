/*
 * Settles the CRS of the output coordinates and moves section lines into it. The constructor fixes
 * the output WKT and the later calls only read it, so one CrsChoice can serve several layers. A
 * geographic choice is accepted at construction and refused only when checkProjected is called.
 * Problems that stop the run are thrown as GisError, while assumptions and transformations are
 * reported through PrepareNotes.
 */
#include "prepare/crs_choice.h"

#include <cmath>

#include "gis/crs_definition.h"
#include "gis/crs_transform.h"
#include "gis/gis_error.h"
#include "prepare/prepared_files.h"

namespace trelvane::prepare {

using gis::GisError;

namespace {

// The member pointer selects which line of each Section is transformed in place. When one section
// fails, those before it are already transformed, so the sections are not usable after the throw.
void transformLines(const gis::PlanTransform& transform, std::vector<Section>& sections,
                    std::vector<gis::PlanPoint> Section::*line, const std::string& file) {
    for (Section& section : sections) {
        try {
            transform.apply(section.*line);
        } catch (const GisError& error) {
            throw GisError(file + ", " + sectionName(section) + ": " + error.what());
        }
    }
}

}  // namespace

bool isGeographicCrs(const std::string& wkt) {
    if (wkt.empty()) return false;
    try {
        return gis::crsFromWkt(wkt, "CRS").geographic;
    } catch (const GisError&) {
        // A WKT that cannot be parsed counts as not geographic, so the checks built on this
        // function let it pass.
        return false;
    }
}

void checkLonLatRange(const gis::SurveyLayer& layer) {
    if (!isGeographicCrs(layer.crsWkt)) return;
    for (const gis::SurveySection& section : layer.sections) {
        for (const gis::SurveyPoint& point : section.points) {
            // The bounds are inclusive, and 360 admits longitudes counted from 0 to 360 as well as
            // from -180 to 180. A point such as (500000, 5400000) fails, and so does a NaN, since
            // its comparison is false.
            if (std::fabs(point.x) <= 360 && std::fabs(point.y) <= 90) continue;
            throw GisError(layerPlace(layer) + ": its CRS is " + crsName(layer.crsWkt) +
                           ", but section id " + section.sourceId + " has the point (" +
                           threeDecimals(point.x) + ", " + threeDecimals(point.y) +
                           "), which is no longitude and latitude (a GeoJSON file without a "
                           "\"crs\" member is read as WGS 84)");
        }
    }
}

CrsChoice::CrsChoice(const std::string& demWkt, const std::string& surveyWkt) : outputWkt_(demWkt) {
    if (demWkt.empty() && surveyWkt.empty()) {
        // outputWkt_ stays empty here, which makes checkProjected pass and bringIntoOutputCrs
        // return without touching a line.
        notes_.warnings.push_back(
            "neither the survey nor the DEM has a CRS: the coordinates are "
            "taken as they are and no crs.wkt is written");
    } else if (demWkt.empty()) {
        outputWkt_ = surveyWkt;
        notes_.warnings.push_back("the DEM has no CRS: it is taken to be the survey's, " +
                                  crsName(surveyWkt));
    }
}

void CrsChoice::checkProjected() const {
    if (isGeographicCrs(outputWkt_)) {
        throw GisError("the coordinates would be written in " + crsName(outputWkt_) +
                       ", whose plan units are degrees; give a DEM in a projected CRS "
                       "(metres)");
    }
}

PrepareNotes CrsChoice::bringIntoOutputCrs(const gis::SurveyLayer& layer, const std::string& what,
                                           std::vector<Section>& sections,
                                           std::vector<gis::PlanPoint> Section::*line) const {
    PrepareNotes notes;
    if (outputWkt_.empty()) return notes;
    if (layer.crsWkt.empty()) {
        // Only the warning is added; the coordinates stay as they were read.
        notes.warnings.push_back(layer.path + " has no CRS: it is taken to be " +
                                 crsName(outputWkt_));
        return notes;
    }
    if (gis::sameCrs(layer.crsWkt, outputWkt_)) return notes;
    notes.notes.push_back(what + " transformed from " + crsName(layer.crsWkt) + " into " +
                          crsName(outputWkt_));
    // One transform is built for the whole layer and used for all its sections.
    transformLines(gis::PlanTransform(layer.crsWkt, outputWkt_), sections, line, layer.path);
    return notes;
}

}  // namespace trelvane::prepare
