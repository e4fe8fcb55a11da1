#include "prepare/prepare_program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "gis/crs_definition.h"
#include "gis/crs_transform.h"
#include "gis/gis_error.h"
#include "gis/progress_lines.h"
#include "gis/quiet_gdal_errors.h"
#include "gis/raster_sampler.h"
#include "gis/survey_layer.h"
#include "prepare/dem_profiles.h"
#include "prepare/prepared_files.h"
#include "prepare/section_line.h"
#include "prepare/section_numbering.h"
#include "prepare/staged_folder.h"
#include "run/run_files.h"

namespace trelvane::prepare {

namespace {

using gis::GisError;
using gis::PlanPoint;

constexpr auto MaxSurveyedPoints = static_cast<std::size_t>(MaxInputPointsPerSection);

struct Section {
    int number = 0;
    std::string sourceId;
    std::vector<PlanPoint> plan;  // in the CRS of the written coordinates
    std::vector<double> levels;
    std::vector<PlanPoint> cutLine;  // before its lengthening; empty: the surveyed line
    DemProfile dem;
};

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string sectionName(const Section& section) {
    return "section " + std::to_string(section.number) + " (id " + section.sourceId + ")";
}

// What the summary and the messages call a CRS given as WKT: its name with
// its EPSG code, "no CRS" for none.
std::string crsName(const std::string& wkt) {
    if (wkt.empty()) return "no CRS";
    try {
        return gis::crsTitle(gis::crsFromWkt(wkt, "CRS"));
    } catch (const GisError&) {
        return "an unreadable CRS";
    }
}

// True for a CRS whose plan coordinates are longitude and latitude.
bool isGeographicCrs(const std::string& wkt) {
    if (wkt.empty()) return false;
    try {
        return gis::crsFromWkt(wkt, "CRS").geographic;
    } catch (const GisError&) {
        return false;
    }
}

std::string layerPlace(const gis::SurveyLayer& layer) {
    return layer.path + ", layer " + layer.layerName;
}

std::vector<Section> numberedSections(const gis::SurveyLayer& survey, bool idsFromField,
                                      bool& idsAreNumbers) {
    std::vector<std::string> ids;
    for (const gis::SurveySection& section : survey.sections) ids.push_back(section.sourceId);
    SectionNumbering numbering = numberSections(ids, idsFromField, layerPlace(survey));
    idsAreNumbers = numbering.idsAreNumbers;
    std::vector<Section> sections;
    for (std::size_t i = 0; i < survey.sections.size(); ++i) {
        Section section;
        section.number = numbering.numbers[i];
        section.sourceId = ids[i];
        for (const gis::SurveyPoint& point : survey.sections[i].points) {
            section.plan.push_back({point.x, point.y});
            section.levels.push_back(point.z);
        }
        sections.push_back(std::move(section));
    }
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return a.number < b.number; });
    return sections;
}

void checkSurveyedPoints(const std::vector<Section>& sections, const gis::SurveyLayer& survey) {
    for (const Section& section : sections) {
        std::size_t count = section.plan.size();
        std::string where = layerPlace(survey) + ", " + sectionName(section);
        if (count < 2) {
            throw GisError(where + ": " + std::to_string(count) +
                           " surveyed point(s); a section needs at least 2");
        }
        if (count > MaxSurveyedPoints) {
            throw GisError(where + ": " + std::to_string(count) + " surveyed points; at most " +
                           std::to_string(MaxSurveyedPoints) + " are taken");
        }
    }
}

// GDAL reads a GeoJSON file without a "crs" member as WGS 84, which a survey
// in metres is not: caught here, before PROJ makes nonsense of it.
void checkLonLatRange(const gis::SurveyLayer& layer) {
    if (!isGeographicCrs(layer.crsWkt)) return;
    for (const gis::SurveySection& section : layer.sections) {
        for (const gis::SurveyPoint& point : section.points) {
            if (std::fabs(point.x) <= 360 && std::fabs(point.y) <= 90) continue;
            throw GisError(layerPlace(layer) + ": its CRS is " + crsName(layer.crsWkt) +
                           ", but section id " + section.sourceId + " has the point (" +
                           fixed(point.x, 3) + ", " + fixed(point.y, 3) +
                           "), which is no longitude and latitude (a GeoJSON file without a "
                           "\"crs\" member is read as WGS 84)");
        }
    }
}

// How a layer's coordinates reach the CRS of the written coordinates.
class CrsChoice {
  public:
    CrsChoice(const std::string& demWkt, const gis::SurveyLayer& survey,
              std::vector<std::string>& warnings)
        : outputWkt_(demWkt) {
        if (demWkt.empty() && survey.crsWkt.empty()) {
            warnings.push_back(
                "neither the survey nor the DEM has a CRS: the coordinates are "
                "taken as they are and no crs.wkt is written");
        } else if (demWkt.empty()) {
            outputWkt_ = survey.crsWkt;
            warnings.push_back("the DEM has no CRS: it is taken to be the survey's, " +
                               crsName(survey.crsWkt));
        }
        if (isGeographicCrs(outputWkt_)) {
            throw GisError("the coordinates would be written in " + crsName(outputWkt_) +
                           ", whose plan units are degrees; give a DEM in a projected CRS "
                           "(metres)");
        }
    }

    const std::string& outputWkt() const { return outputWkt_; }

    // The transformation of the layer into the output CRS, none when it is
    // already there or lacks a CRS (then warned about).
    std::optional<gis::PlanTransform> bringIntoOutputCrs(const gis::SurveyLayer& layer,
                                                         const std::string& what,
                                                         std::vector<std::string>& warnings,
                                                         std::vector<std::string>& notes) const {
        if (outputWkt_.empty()) return std::nullopt;
        if (layer.crsWkt.empty()) {
            warnings.push_back(layer.path + " has no CRS: it is taken to be " +
                               crsName(outputWkt_));
            return std::nullopt;
        }
        if (gis::sameCrs(layer.crsWkt, outputWkt_)) return std::nullopt;
        notes.push_back(what + " transformed from " + crsName(layer.crsWkt) + " into " +
                        crsName(outputWkt_));
        return gis::PlanTransform(layer.crsWkt, outputWkt_);
    }

  private:
    std::string outputWkt_;
};

void transformAll(const std::optional<gis::PlanTransform>& transform,
                  std::vector<Section>& sections, std::vector<PlanPoint> Section::*line,
                  const std::string& file) {
    if (!transform) return;
    for (Section& section : sections) {
        try {
            transform->apply(section.*line);
        } catch (const GisError& error) {
            throw GisError(file + ", " + sectionName(section) + ": " + error.what());
        }
    }
}

void attachCutLines(const PrepareOptions& options, const CrsChoice& crs,
                    std::vector<Section>& sections, std::vector<std::string>& warnings,
                    std::vector<std::string>& notes) {
    if (options.cutLines.empty()) return;
    gis::SurveyLayer cuts = gis::readCutLines(
        {options.cutLines, options.cutLayer, options.sectionField, std::string()});
    checkLonLatRange(cuts);
    std::map<std::string, std::size_t> byId;
    for (std::size_t i = 0; i < cuts.sections.size(); ++i) {
        if (!byId.try_emplace(cuts.sections[i].sourceId, i).second) {
            throw GisError(layerPlace(cuts) + ": two cut lines for section id " +
                           cuts.sections[i].sourceId);
        }
    }
    for (Section& section : sections) {
        auto found = byId.find(section.sourceId);
        if (found == byId.end()) {
            throw GisError(layerPlace(cuts) + ": no cut line for " + sectionName(section));
        }
        for (const gis::SurveyPoint& point : cuts.sections[found->second].points) {
            section.cutLine.push_back({point.x, point.y});
        }
        if (section.cutLine.size() < 2) {
            throw GisError(layerPlace(cuts) + ": the cut line for " + sectionName(section) +
                           " has fewer than 2 points");
        }
        byId.erase(found);
    }
    if (!byId.empty()) {
        warnings.push_back(layerPlace(cuts) + ": " + std::to_string(byId.size()) +
                           " cut line(s) match no section and are not used");
    }
    transformAll(crs.bringIntoOutputCrs(cuts, "the cut lines", warnings, notes), sections,
                 &Section::cutLine, cuts.path);
}

void checkPlanLengths(const std::vector<Section>& sections, const gis::SurveyLayer& survey) {
    for (const Section& section : sections) {
        if (!(planLength(section.plan) > 0)) {
            throw GisError(layerPlace(survey) + ", " + sectionName(section) +
                           ": all its points lie at one plan position");
        }
    }
}

void sampleDemProfiles(const PrepareOptions& options, gis::RasterSampler& sampler,
                       std::vector<Section>& sections, gis::ProgressLines& progress) {
    SpacingRule rule{options.spacing.value_or(sampler.grid().smallerCellSize),
                     options.spacing.has_value(), options.skipNoData};
    LevelSampler levels = [&](std::span<const PlanPoint> points) { return sampler.sample(points); };
    std::size_t done = 0;
    for (Section& section : sections) {
        const std::vector<PlanPoint>& cut =
            section.cutLine.empty() ? section.plan : section.cutLine;
        std::vector<PlanPoint> line = extendedLine(cut, options.extend);
        const char* lineName = section.cutLine.empty() ? "DEM line" : "cut line";
        section.dem =
            sampleDemProfile(line, rule, levels, sectionName(section), options.dem, lineName);
        progress.advance(++done, sections.size());
    }
}

NumberedProfile surveyedProfile(const Section& section) {
    std::vector<double> stations = stationsAlong(section.plan);
    NumberedProfile profile{section.number, {}};
    for (std::size_t i = 0; i < section.plan.size(); ++i) {
        profile.points.push_back(
            {section.plan[i].x, section.plan[i].y, stations[i], section.levels[i]});
    }
    return profile;
}

std::vector<SectionIndexEntry> sectionIndex(const std::vector<Section>& sections) {
    std::vector<SectionIndexEntry> entries;
    for (const Section& section : sections) {
        entries.push_back(
            {section.number, section.sourceId, section.plan.size(), planLength(section.plan)});
    }
    return entries;
}

void writeResults(const PrepareOptions& options, const std::vector<Section>& sections,
                  const std::string& outputWkt, gis::ProgressLines& progress) {
    std::vector<std::filesystem::path> inputs{options.survey, options.dem};
    if (!options.cutLines.empty()) inputs.push_back(options.cutLines);
    StagedFolder staged(options.out, inputs);
    const RunConfig config = preparedRunConfig();
    const RunFiles files(config);
    writeTextFile(staged.stagedPath(files[RunFile::config]), runConfigText(config));
    // Highest number first; one profile at a time, at full capacity they are
    // some 30 MB each.
    std::size_t count = sections.size();
    writePointFile(staged.stagedPath(files[RunFile::surveyedInput]), count, [&](std::size_t i) {
        progress.advance(i, 2 * count);
        return surveyedProfile(sections[count - 1 - i]);
    });
    writePointFile(staged.stagedPath(files[RunFile::demInput]), count, [&](std::size_t i) {
        progress.advance(count + i, 2 * count);
        const Section& section = sections[count - 1 - i];
        return NumberedProfile{section.number, section.dem.points};
    });
    writeTextFile(staged.stagedPath(SectionIndexFileName),
                  sectionIndexText(sectionIndex(sections)));
    if (!outputWkt.empty()) writeTextFile(staged.stagedPath(files[RunFile::crs]), outputWkt + "\n");
    staged.commit({RunOutputFolder});
}

struct Totals {
    std::size_t surveyedPoints = 0;
    std::size_t demPoints = 0;
    std::size_t skippedNoData = 0;
    std::vector<const Section*> widened;
};

Totals totalsOf(const std::vector<Section>& sections) {
    Totals totals;
    for (const Section& section : sections) {
        totals.surveyedPoints += section.plan.size();
        totals.demPoints += section.dem.points.size();
        totals.skippedNoData += section.dem.skippedNoData;
        if (section.dem.widened) totals.widened.push_back(&section);
    }
    return totals;
}

void printNumbering(std::ostream& out, const std::vector<Section>& sections) {
    out << "  number  points  plan length  source id\n";
    for (const Section& section : sections) {
        char line[96];
        std::snprintf(line, sizeof line, "  %6d  %6zu  %11.3f  ", section.number,
                      section.plan.size(), planLength(section.plan));
        out << line << section.sourceId << "\n";
    }
}

struct Context {
    const gis::SurveyLayer& survey;
    const gis::RasterGrid& grid;
    bool idsAreNumbers;
    std::string outputWkt;
    std::vector<std::string> notes;
};

void printSummary(std::ostream& out, const PrepareOptions& options, const Context& context,
                  const std::vector<Section>& sections) {
    Totals totals = totalsOf(sections);
    const char* shape = context.survey.shape == gis::SurveyShape::lines ? "3D lines" : "points";
    out << "Survey: " << layerPlace(context.survey) << ": " << sections.size() << " sections of "
        << shape << ", " << totals.surveyedPoints << " points\n";
    out << "Numbering: "
        << (context.idsAreNumbers ? "the section ids as they stand"
                                  : "in order of first appearance")
        << "\n";
    printNumbering(out, sections);
    out << "DEM: " << context.grid.path << ", band " << context.grid.band << ": "
        << context.grid.columns << " x " << context.grid.rows << " cells of "
        << fixed(context.grid.smallerCellSize, 3) << "\n";
    out << "CRS: " << crsName(context.outputWkt) << "\n";
    for (const std::string& note : context.notes) out << "  " << note << "\n";
    double spacing = options.spacing.value_or(context.grid.smallerCellSize);
    out << "Spacing: " << fixed(spacing, 3) << " m"
        << (options.spacing ? " (--spacing)" : " (the DEM's cell size)") << "\n";
    for (const Section* section : totals.widened) {
        out << "  widened to " << fixed(section->dem.spacing, 3) << " m for "
            << sectionName(*section) << ", to keep its DEM profile within " << MaxProfilePoints
            << " points\n";
    }
    out << "DEM profiles: " << sections.size() << " sections, " << totals.demPoints << " points";
    if (options.skipNoData) out << "; " << totals.skippedNoData << " on nodata cells left out";
    out << "\nWrote Trelvane.txt, surveyed.txt, dem.txt, section_index.csv"
        << (context.outputWkt.empty() ? "" : ", crs.wkt") << " and out/ in " << options.out << "\n";
}

void checkOptions(const PrepareOptions& options) {
    if (options.spacing && !(std::isfinite(*options.spacing) && *options.spacing > 0)) {
        throw GisError("--spacing must be a number of metres above 0");
    }
    if (!(std::isfinite(options.extend) && options.extend >= 0)) {
        throw GisError("--extend must be a number of metres, 0 or more");
    }
    if (options.band < 1) throw GisError("--band must be 1 or more");
}

}  // namespace

void runPrepare(const PrepareOptions& options, std::ostream& summary, std::ostream& warnings) {
    checkOptions(options);
    gis::ProgressLines progress(options.progress ? &summary : nullptr);
    progress.stage("reading the survey", 0, 10);
    gis::QuietGdalErrors quiet;
    gis::registerGdal();
    gis::SurveyLayer survey = gis::readSurveyLayer(
        {options.survey, options.surveyLayer, options.sectionField, options.orderField});
    checkLonLatRange(survey);
    bool idsAreNumbers = false;
    std::vector<Section> sections =
        numberedSections(survey, !options.sectionField.empty(), idsAreNumbers);
    survey.sections = {};  // the sections hold the points now
    checkSurveyedPoints(sections, survey);
    progress.stage("opening the DEM", 10, 15);
    gis::RasterSampler sampler(options.dem, options.band);
    std::vector<std::string> warningLines;
    if (survey.shape == gis::SurveyShape::lines && !options.orderField.empty()) {
        warningLines.push_back("--order-field orders points; the lines keep their vertex order");
    }
    Context context{survey, sampler.grid(), idsAreNumbers, {}, {}};
    CrsChoice crs(sampler.grid().crsWkt, survey, warningLines);
    context.outputWkt = crs.outputWkt();
    transformAll(crs.bringIntoOutputCrs(survey, "the survey", warningLines, context.notes),
                 sections, &Section::plan, survey.path);
    checkPlanLengths(sections, survey);
    attachCutLines(options, crs, sections, warningLines, context.notes);
    progress.stage("sampling DEM profiles", 15, 75);
    sampleDemProfiles(options, sampler, sections, progress);
    progress.stage("writing the point files", 75, 100);
    writeResults(options, sections, context.outputWkt, progress);
    progress.finish();
    for (const std::string& line : warningLines) {
        warnings << "trelvane-prepare: warning: " << line << "\n";
    }
    printSummary(summary, options, context, sections);
}

}  // namespace trelvane::prepare
