#include "burn/burn_program.h"

#include <gdal.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "burn/block_burn.h"
#include "burn/burn_outputs.h"
#include "burn/burn_plan.h"
#include "burn/burn_styles.h"
#include "burn/process_ending.h"
#include "burn/run_sections.h"
#include "burn/sanitized_build.h"
#include "burn/self_check.h"
#include "burn/temporary_outputs.h"
#include "burn/water_record.h"
#include "gis/block_cache.h"
#include "gis/crs_definition.h"
#include "gis/gdal_registration.h"
#include "gis/gis_error.h"
#include "gis/gpkg_writer.h"
#include "gis/progress_lines.h"
#include "gis/quiet_gdal_errors.h"
#include "gis/raster_rewrite.h"
#include "gis/raster_sampler.h"
#include "parallel/lowest_first.h"
#include "parallel/made_ahead.h"
#include "parallel/ordered_hand_over.h"
#include "parallel/worker_pool.h"
#include "report/report_crs.h"
#include "textio/same_file.h"

namespace trelvane::burn {

namespace {

using gis::GisError;

// Samples along section lines touch a few blocks at a time: a small cache
// serves them, and the few that work side by side stay well inside the
// burn's memory bound.
constexpr std::size_t SamplerCacheBytes = std::size_t{16} << 20;
constexpr unsigned SamplingThreads = 4;
// The samplers of the water widths keep this much of the DEM's blocks
// each, at least, and all of them about this much in all.
constexpr std::size_t PlanSamplerCacheBytes = std::size_t{6} << 20;
constexpr std::size_t PlanSamplingBytes = std::size_t{96} << 20;
// A 512 x 512 block of Float64 levels and more; smaller buffers stay in the
// heap.
constexpr int MappedBufferBytes = 2 << 20;

// Under LeakSanitizer everything is freed before the end, so that a leak
// shows.
constexpr bool LeakChecked = AddressSanitized;

// 0 when everything printed reached standard output.
int flushedStatus() {
    std::cout.flush();
    return std::fflush(stdout) == 0 && std::cout ? 0 : 1;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

struct Paths {
    std::string raster;
    std::string gpkg;
    std::string csv;
    std::string depth;
    std::string rasterStyle;  // the raster's QGIS sidecar
    std::string depthStyle;   // the depth raster's, when there is one
};

Paths outputPaths(const BurnOptions& options, const RunFiles& files) {
    std::string raster = options.out.empty() ? files[RunFile::burnedDem] : options.out;
    return {raster,
            files[RunFile::burnGpkg],
            files[RunFile::conditionedCsv],
            options.depth,
            stylePathOf(raster),
            options.depth.empty() ? "" : stylePathOf(options.depth)};
}

std::vector<std::string> demFiles(const std::string& dem) {
    std::vector<std::string> files{dem};
    for (const char* sidecar : {".aux.xml", ".ovr", ".msk"}) files.push_back(dem + sidecar);
    return files;
}

void refuseOverInputs(const Paths& paths, std::vector<std::string> inputs) {
    std::vector<std::string> outputs{paths.raster, paths.gpkg, paths.csv, paths.rasterStyle};
    if (!paths.depth.empty()) {
        outputs.push_back(paths.depth);
        outputs.push_back(paths.depthStyle);
    }
    for (const std::string& output : outputs) {
        if (const std::string* input = sameFileAmong(output, inputs)) {
            throw GisError("cannot write " + output + ": it is the same file as " + *input +
                           ", which the burn reads");
        }
        std::string folder = std::filesystem::path(output).parent_path().string();
        if (!folder.empty() && !std::filesystem::is_directory(folder)) {
            throw GisError("cannot write " + output + ": no folder " + folder);
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[i] == outputs[j] || isSameFile(outputs[i], outputs[j])) {
                throw GisError("cannot write " + outputs[i] +
                               " twice: give another --out or --depth");
            }
        }
    }
}

// The run's coordinates and the raster must be in one CRS: the burn does
// not reproject.
std::string checkCrs(const BurnOptions& options, const std::string& rasterWkt,
                     const RunFiles& files) {
    const std::string& crsFile = files[RunFile::crs];
    bool fromFile = options.crs.empty() && std::filesystem::exists(crsFile);
    if (options.crs.empty() && !fromFile) return rasterWkt;
    ReportCrs run = chooseReportCrs(options.crs, crsFile);
    std::string source = fromFile ? crsFile : "--crs";
    if (rasterWkt.empty()) {
        throw GisError(options.dem + ": the raster has no CRS, but the run's coordinates are in " +
                       gis::crsTitle(run.crs) + " (" + source + "); give the DEM with its CRS set");
    }
    if (!gis::sameCrs(rasterWkt, run.crs.wkt)) {
        throw GisError(options.dem + ": the raster is in " + gis::crsName(rasterWkt) +
                       ", but the run's coordinates are in " + gis::crsTitle(run.crs) + " (" +
                       source + "); the burn does not reproject");
    }
    return run.crs.wkt;
}

// The blocks that each strip's bounding box meets, with the strips that meet
// each, in the order the raster is written.
std::map<std::pair<int, int>, std::vector<std::size_t>> blocksOfStrips(
    const std::vector<PairStrip>& strips, const gis::RasterLayout& layout) {
    std::map<std::pair<int, int>, std::vector<std::size_t>> blocks;
    for (std::size_t s = 0; s < strips.size(); ++s) {
        const PairStrip& strip = strips[s];
        auto range = [](double low, double high, int side, int count) {
            int first = std::max(0, static_cast<int>(std::floor((low - 0.5) / side)));
            int last = std::min(count - 1, static_cast<int>(std::floor((high - 0.5) / side)));
            return std::pair<int, int>{first, last};
        };
        auto [c0, c1] =
            range(strip.low.pixel, strip.high.pixel, layout.blockWidth, layout.blocksAcross);
        auto [r0, r1] =
            range(strip.low.line, strip.high.line, layout.blockHeight, layout.blocksDown);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) blocks[{r, c}].push_back(s);
        }
    }
    return blocks;
}

struct Burned {
    gis::RewriteTotals totals;
    double largestLowering = 0;
};

// What the burn did to each block, so that the sums over the pairs come
// out in block order whichever thread burned which block.
struct BlockEffects {
    const std::vector<std::size_t>* strips = nullptr;
    std::vector<StripEffect> effects;
};

void addEffects(const BlockEffects& block, BurnPlan& plan, Burned& burned) {
    for (std::size_t k = 0; k < block.effects.size(); ++k) {
        const StripEffect& e = block.effects[k];
        StripEffect& total = plan.pairs[plan.stripPair[(*block.strips)[k]]].effect;
        total.cells += e.cells;
        total.filled += e.filled;
        total.loweringSum += e.loweringSum;
        total.loweringMax = std::fmax(total.loweringMax, e.loweringMax);
        burned.largestLowering = std::fmax(burned.largestLowering, e.loweringMax);
    }
}

bool anyChange(const BlockEffects& block) {
    for (const StripEffect& e : block.effects) {
        if (e.cells + e.filled > 0) return true;
    }
    return false;
}

Burned burnRaster(const BurnOptions& options, BurnPlan& plan, gis::RasterRewrite& rewrite,
                  gis::ProgressLines& progress, unsigned threads) {
    const gis::RasterLayout& layout = rewrite.layout();
    auto blocks = blocksOfStrips(plan.strips, layout);
    std::vector<gis::BlockIndex> order;
    std::vector<BlockEffects> effects;
    for (const auto& entry : blocks) {
        order.push_back({entry.first.second, entry.first.first});
        effects.push_back({&entry.second, {}});
    }
    BurnRules rules{options.mode, options.waterTolerance, options.fillNoData};
    WorkerPool pool(threads > 1 ? threads : 0, "trelvane-burn");
    Burned burned;
    burned.totals = rewrite.write(
        order,
        [&](const gis::LevelBlock& before, gis::LevelBlock& block, std::size_t k) {
            std::vector<const PairStrip*> strips;
            for (std::size_t s : *effects[k].strips) strips.push_back(&plan.strips[s]);
            burnBlock(strips, rules, before, block, effects[k].effects);
            return anyChange(effects[k]);
        },
        pool, [&](std::size_t written) { progress.advance(written, order.size()); });
    for (const BlockEffects& block : effects) addEffects(block, plan, burned);
    return burned;
}

// Samplers of one raster, one per worker of a walk, each made when its
// worker first asks. Each decodes again the blocks it reads, so only a few
// work side by side, with a share of the cache each.
class WorkerSamplers {
  public:
    WorkerSamplers(std::string raster, unsigned workers)
        : WorkerSamplers(std::move(raster), workers,
                         workers > 1 ? SamplerCacheBytes / 2 : SamplerCacheBytes) {}
    WorkerSamplers(std::string raster, unsigned workers, std::size_t cacheBytes)
        : raster_(std::move(raster)), samplers_(workers), cacheBytes_(cacheBytes) {}

    gis::RasterSampler& of(unsigned worker) {
        std::unique_ptr<gis::RasterSampler>& sampler = samplers_[worker];
        if (!sampler) sampler = std::make_unique<gis::RasterSampler>(raster_, 1, cacheBytes_);
        return *sampler;
    }

  private:
    std::string raster_;
    std::vector<std::unique_ptr<gis::RasterSampler>> samplers_;
    std::size_t cacheBytes_;
};

// A few samplers, one a lane: each decodes again the blocks it reads, so
// more of them would decode more than they save. The other workers work out
// the offsets, which cost several times the sampling.
unsigned samplingLanes(unsigned threads) {
    return std::clamp((threads + 1) / 3, 1u, SamplingThreads);
}

// Called on the worker that completed the checks of sections first ..
// last - 1 (0-based), once for each section.
using SectionsChecked = std::function<void(std::size_t first, std::size_t last)>;

// The burned levels at every section's DEM points and the offsets after the
// burn, into checks, one per section. Each lane samples its share of the
// sections in order, consecutive sections sharing blocks, and hands each run
// of them on to the other workers, which make the levels of its samples and
// its offsets, the lowest sampled run first, so that the runs are complete
// in about their order. (Lanes that took every few runs would each decode
// most blocks: three times the sampling.) A failure is the one that the
// plain loop, all sampling first, meets first.
void checkSections(RunSections& run, const BurnPlan& plan, const PlanGrid& grid,
                   const std::string& raster, std::vector<SectionCheck>& checks,
                   const SectionsChecked& checked) {
    const unsigned threads = run.threads.count;
    const unsigned lanes = samplingLanes(threads);
    const std::size_t runs = std::min<std::size_t>(checks.size(), 8 * threads);
    auto firstOf = [&](std::size_t r) { return r * checks.size() / runs; };
    std::vector<std::exception_ptr> samplingFailures(runs);
    std::vector<std::exception_ptr> offsetFailures(runs);
    std::vector<char> handedOn(runs, 0);
    std::vector<std::vector<gis::Sample>> samples(checks.size());
    LowestFirst sampled;
    WorkerSamplers samplers(raster, lanes);
    CheckScratches scratches(std::max(threads, 1u));
    {
        WorkerPool pool(threads > 1 ? threads : 0, "burn-check");
        auto offsetsOf = [&](std::size_t r) {
            try {
                for (std::size_t s = firstOf(r); s < firstOf(r + 1); ++s) {
                    checks[s] = checkOfSamples(run.sections[s], plan.frames[s], grid, samples[s]);
                    std::vector<gis::Sample>().swap(samples[s]);
                }
                if (checkKeptOffsets(run.sections, checks, firstOf(r), firstOf(r + 1), scratches)) {
                    checked(firstOf(r), firstOf(r + 1));
                    handedOn[r] = 1;
                }
            } catch (...) {
                offsetFailures[r] = std::current_exception();
            }
        };
        auto sampleRun = [&](std::size_t r, unsigned lane) {
            try {
                gis::RasterSampler& sampler = samplers.of(lane);
                for (std::size_t s = firstOf(r); s < firstOf(r + 1); ++s) {
                    samples[s] = sampleDemPoints(run.sections[s], sampler);
                }
                return true;
            } catch (...) {
                samplingFailures[r] = std::current_exception();
                return false;
            }
        };
        for (unsigned lane = 0; lane < lanes; ++lane) {
            pool.submit([&, lane] {
                for (std::size_t r = lane * runs / lanes; r < (lane + 1) * runs / lanes; ++r) {
                    if (!sampleRun(r, lane)) continue;
                    sampled.put(r);
                    pool.submit([&] { offsetsOf(sampled.take()); });
                }
            });
        }
        pool.waitForJobs();
    }
    for (const std::exception_ptr& failure : samplingFailures) {
        if (failure) std::rethrow_exception(failure);
    }
    for (const std::exception_ptr& failure : offsetFailures) {
        if (failure) std::rethrow_exception(failure);
    }
    try {
        checkOtherOffsets(*run.folder, run.sections, checks);
    } catch (const RunFolderError& error) {
        throw GisError(error.message);
    }
    for (std::size_t r = 0; r < runs; ++r) {
        if (!handedOn[r]) checked(firstOf(r), firstOf(r + 1));
    }
}

// A text file written piece by piece; the first failure is kept, and
// finish() raises it.
class TextOut {
  public:
    explicit TextOut(std::string path) : path_(std::move(path)) {
        file_ = std::fopen(path_.c_str(), "wb");
        if (file_ == nullptr) throw GisError(path_ + ": cannot create it: " + std::strerror(errno));
    }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;
    ~TextOut() {
        if (file_ != nullptr) std::fclose(file_);
    }

    void write(const std::string& text) {
        if (written_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
            written_ = false;
            error_ = errno;
        }
    }

    void finish() {
        int closed = std::fclose(file_);
        file_ = nullptr;
        if (closed != 0 && written_) {
            written_ = false;
            error_ = errno;
        }
        if (!written_) throw GisError(path_ + ": cannot write it: " + std::strerror(error_));
    }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool written_ = true;
    int error_ = 0;
};

// The pieces one after the other, so that a large text need not be joined.
void writeText(const std::string& path, const std::vector<std::string>& pieces) {
    TextOut out(path);
    for (const std::string& text : pieces) out.write(text);
    out.finish();
}

// SQLite's failures come back with the whole statement that failed; its
// reason is what follows it.
std::string sqliteReason(const std::string& message) {
    std::size_t failed = message.rfind(") failed: ");
    return failed == std::string::npos ? message : message.substr(failed + 10);
}

// The two layers of section lines hold every DEM point twice, 24 bytes
// each: large pages pay from some tens of megabytes.
bool manyLongLines(const std::vector<SectionInput>& sections) {
    std::size_t points = 0;
    for (const SectionInput& section : sections) points += section.dem.size();
    return points * 2 * 24 >= std::size_t{16} << 20;
}

using GeoPackageAhead = MadeAhead<gis::GeoPackageWriter>;

// The burned raster, completed.
struct RasterClosed {};

// burn.gpkg made with its layers, on a worker of its own while the burn goes on.
std::function<std::unique_ptr<gis::GeoPackageWriter>()> burnGeoPackage(const std::string& temporary,
                                                                       const std::string& crsWkt,
                                                                       const RunSections& run) {
    return [&temporary, &crsWkt, &run] {
        return std::make_unique<gis::GeoPackageWriter>(
            temporary, burnLayerSchemas(), crsWkt,
            gis::GeoPackageOptions{.largePages = manyLongLines(run.sections),
                                   .indexFromVertices = true});
    };
}

struct VectorOutputs {
    const std::string& gpkg;  // the name that messages give
    GeoPackageAhead& gpkgAhead;
    std::vector<gis::VectorFeature> pairs;
    const std::string& csvTemporary;
};

// The check came to no end: what the writer of burn.gpkg stops on.
struct CheckGivenUp {};

// The check, and burn.gpkg and the CSV from it. burn.gpkg is one thread's
// work in GDAL: it is written on a worker of its own, which takes each
// section's rows as the check completes them, while the workers of the
// check format the CSV's rows. A failure of the check is the one reported,
// then one of the GeoPackage, as when they came one after the other.
void checkAndWriteOutputs(RunSections& run, const BurnRecord& record,
                          std::vector<SectionCheck>& checks, const std::string& raster,
                          VectorOutputs& out, gis::ProgressLines& progress) {
    const unsigned threads = run.threads.count;
    std::vector<std::string> csv(checks.size() + 1);
    csv[0] = ConditionedSectionsHeader;
    std::exception_ptr gpkgFailure;
    std::exception_ptr csvFailure;
    // burn.gpkg and the CSV each have a writer of their own, which follows
    // the check section by section; the CSV's writer lets go of each
    // section's rows once they are in the file.
    WorkerPool writer(threads > 1 ? 2 : 0, "burn-writers");
    OrderedHandOver checked(checks.size());
    auto writeGpkg = [&] {
        try {
            SectionAwait await = [&checked](std::size_t s) {
                if (!checked.waitFor(s)) throw CheckGivenUp{};
            };
            out.gpkgAhead.take().write(burnLayers(record, std::move(out.pairs), await),
                                       burnLayerStyles());
        } catch (...) {
            gpkgFailure = std::current_exception();
        }
    };
    auto writeCsvInOrder = [&] {
        try {
            TextOut file(out.csvTemporary);
            file.write(csv[0]);
            for (std::size_t s = 0; s < checks.size(); ++s) {
                if (!checked.waitFor(s)) return;
                file.write(csv[s + 1]);
                std::string().swap(csv[s + 1]);
            }
            file.finish();
        } catch (...) {
            csvFailure = std::current_exception();
        }
    };
    const bool alongside = writer.workers() > 0;
    if (alongside) {
        writer.submit(writeGpkg);
        writer.submit(writeCsvInOrder);
    }
    try {
        checkSections(run, record.plan, record.grid, raster, checks,
                      [&](std::size_t first, std::size_t last) {
                          for (std::size_t s = first; s < last; ++s) {
                              csv[s + 1] = conditionedSectionRows(record, s);
                          }
                          checked.markReady(first, last);
                      });
    } catch (...) {
        checked.giveUp();
        writer.waitForJobs();
        throw;
    }
    progress.stage("writing burn.gpkg", 95, 100);
    if (!alongside) {
        writeGpkg();
        writeCsvInOrder();
    }
    writer.waitForJobs();
    if (gpkgFailure) {
        try {
            std::rethrow_exception(gpkgFailure);
        } catch (const GisError& error) {
            throw GisError(out.gpkg + ": cannot write it: " + sqliteReason(error.what()));
        }
    }
    if (csvFailure) std::rethrow_exception(csvFailure);
}

// What the burn holds until its summary is printed: on a large river,
// hundreds of megabytes in millions of pieces.
struct BurnState {
    RunSections run;
    BurnPlan plan;
    std::vector<SectionCheck> checks;
};

struct Summary {
    const BurnOptions& options;
    const RunSections& run;
    const BurnPlan& plan;
    const std::vector<SectionCheck>& checks;
    const gis::RasterLayout& layout;
    const Burned& burned;
    const Paths& paths;
    double seconds;
};

void printPairs(const Summary& s) {
    std::size_t burnedPairs = 0;
    for (const PairReport& pair : s.plan.pairs) burnedPairs += pair.burned ? 1 : 0;
    std::printf("Pairs: %zu burned, %zu skipped\n", burnedPairs, s.plan.pairs.size() - burnedPairs);
    for (const PairReport& pair : s.plan.pairs) {
        if (!pair.warning.empty()) std::printf("  warning: %s\n", pair.warning.c_str());
        if (pair.opposite) {
            std::printf(
                "  sections %d and %d are drawn in opposite directions: matched by their ends\n",
                pair.lower, pair.upper);
        }
    }
    if (s.options.extendEnds > 0) {
        std::printf(
            "  the end sections' shape carried %s m beyond sections 1 and %zu (--extend-ends)\n",
            fixed(s.options.extendEnds, 3).c_str(), s.run.sections.size());
    }
}

std::string sectionList(const std::vector<int32_t>& numbers) {
    std::string list;
    for (int32_t n : numbers) {
        if (!list.empty()) list += ", ";
        list += std::to_string(n);
    }
    return list;
}

void printChecks(const Summary& s) {
    std::printf("Self-check (the burned raster sampled at the run's DEM points):\n");
    std::printf(
        "  section  offset before  offset after  RMS under water  offset of survey  source id\n");
    std::vector<int32_t> failing;
    std::vector<int32_t> failingBySurvey;
    bool surveyMode = s.options.mode == BurnMode::survey;
    for (std::size_t i = 0; i < s.checks.size(); ++i) {
        const SectionCheck& c = s.checks[i];
        std::string after = c.offsetAfter ? fixed(*c.offsetAfter, 3) : "none";
        std::string survey = c.offsetOfSurvey ? fixed(*c.offsetOfSurvey, 3) : "none";
        std::printf("  %7d  %13s  %12s  %15s  %16s  %s\n", c.number,
                    fixed(c.offsetBefore, 3).c_str(), after.c_str(),
                    fixed(c.rmsUnderWater, 3).c_str(), survey.c_str(),
                    s.run.sections[i].sourceId.c_str());
        if (c.passes) continue;
        (surveyMode && c.passesAboveSurvey ? failingBySurvey : failing).push_back(c.number);
    }
    if (failing.empty() && failingBySurvey.empty()) {
        std::printf(
            "  every section's offset after is within the larger of 2 cm and 5 %% of its offset "
            "before\n");
        return;
    }
    if (!failing.empty()) {
        std::printf("  over the larger of 2 cm and 5 %% of the offset before: section(s) %s\n",
                    sectionList(failing).c_str());
    }
    if (!failingBySurvey.empty()) {
        std::printf(
            "  over it, but within it above the offset that the run keeps for the surveyed "
            "levels themselves (offset of survey): section(s) %s\n",
            sectionList(failingBySurvey).c_str());
    }
}

void printSummary(const Summary& s) {
    const gis::RasterGrid& grid = s.layout.grid;
    std::printf("Run: %zu sections\n", s.run.sections.size());
    std::printf("DEM: %s: %d x %d cells of %s, %s, %s\n", s.options.dem.c_str(), grid.columns,
                grid.rows, fixed(grid.smallerCellSize, 3).c_str(), s.layout.dataType.c_str(),
                gis::crsName(grid.crsWkt).c_str());
    std::printf("Mode: %s, water tolerance %s m%s\n",
                s.options.mode == BurnMode::survey ? "survey" : "slot",
                fixed(s.options.waterTolerance, 3).c_str(),
                s.options.fillNoData ? ", nodata filled" : "");
    std::size_t recorded = 0;
    for (const SectionFrame& frame : s.plan.frames) recorded += frame.waterFromRecord ? 1 : 0;
    if (recorded > 0) {
        std::printf(
            "Water surfaces of %zu of %zu sections from the record of the burn that wrote the DEM "
            "(a burned DEM shows the bed, not the water)\n",
            recorded, s.plan.frames.size());
    }
    printPairs(s);
    std::printf("Cells changed: %zu", s.burned.totals.cellsChanged);
    if (s.options.fillNoData)
        std::printf(", nodata cells filled: %zu", s.burned.totals.cellsFilled);
    std::printf("; largest lowering %s m; %zu blocks written\n",
                fixed(s.burned.largestLowering, 3).c_str(), s.burned.totals.blocksWritten);
    printChecks(s);
    std::printf("Wrote %s (%s, blocks %d x %d)\n", s.paths.raster.c_str(),
                s.layout.compression.c_str(), s.layout.blockWidth, s.layout.blockHeight);
    std::printf("Wrote %s (its style, which QGIS applies when it opens the raster)\n",
                s.paths.rasterStyle.c_str());
    if (!s.paths.depth.empty())
        std::printf("Wrote %s and its style %s\n", s.paths.depth.c_str(),
                    s.paths.depthStyle.c_str());
    std::printf("Wrote %s and %s\n", s.paths.gpkg.c_str(), s.paths.csv.c_str());
    std::printf("Time: %s s\n", fixed(s.seconds, 1).c_str());
}

std::vector<WaterRecord> waterRecordsOf(const std::vector<SectionInput>& sections,
                                        const std::vector<SectionFrame>& frames) {
    std::vector<WaterRecord> records;
    for (std::size_t s = 0; s < frames.size() && s < sections.size(); ++s) {
        const ProfilePoint& first = sections[s].surveyed[frames[s].waterEdges[0]];
        const ProfilePoint& last = sections[s].surveyed[frames[s].waterEdges[1]];
        records.push_back({{first.x, first.y}, {last.x, last.y}, frames[s].waterLevel});
    }
    return records;
}

// The samplers of the water widths: one a thread, each with a cache that
// holds the blocks that a few consecutive sections cross, as many as fit in
// PlanSamplingBytes.
struct PlanSampling {
    unsigned lanes = 1;
    std::size_t cacheBytes = 0;
};

PlanSampling planSampling(const std::string& dem, unsigned threads) {
    const gis::RasterSampler probe(dem, 1, 0);
    const std::size_t least = gis::BlockCache::MinBlocks * probe.cache().blockBytes();
    const std::size_t cacheBytes = std::max(PlanSamplerCacheBytes, least);
    const std::size_t fitting = std::max<std::size_t>(PlanSamplingBytes / cacheBytes, 1);
    return {static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), fitting)),
            cacheBytes};
}

// The DEM's cells for the water widths are read only while the frames are
// worked out, by a sampler per worker; the samplers go before the strips
// are made. The water widths give the slot depths alone: a survey burn
// does without them.
BurnPlan planOn(const BurnOptions& options, const RunSections& run, const PlanGrid& grid,
                const gis::RasterLayout& layout, const WaterRecords& recorded) {
    PlanRules rules{options.waterTolerance,
                    options.extendEnds,
                    {},
                    1,
                    run.threads.count,
                    recorded.empty() ? nullptr : &recorded};
    BurnPlan plan;
    if (options.mode == BurnMode::survey) {
        plan = planFrames(run.sections, grid, layout.grid.columns, layout.grid.rows, rules,
                          options.dem);
    } else {
        const PlanSampling sampling = planSampling(options.dem, run.threads.count);
        rules.shareWorkers = sampling.lanes;
        WorkerSamplers samplers(options.dem, sampling.lanes, sampling.cacheBytes);
        rules.waterShares = [&](const std::vector<ProfilePoint>& points, double level,
                                unsigned worker) {
            std::vector<gis::PlanPoint> positions;
            for (const ProfilePoint& p : points) positions.push_back({p.x, p.y});
            return samplers.of(worker).shareAtOrBelow(positions, level);
        };
        plan = planFrames(run.sections, grid, layout.grid.columns, layout.grid.rows, rules,
                          options.dem);
        rules.waterShares = nullptr;
    }
    planPairs(plan, grid, rules);
    return plan;
}

// The sections read and the DEM opened, the DEM on a worker of its own
// meanwhile: its CRS takes PROJ some milliseconds. That worker then frees
// what the reading held. A failure of the reading
// is the one reported, then one of the DEM, as when they came one after the
// other.
void openWhileReading(RunSections& run, const gis::RewriteRequest& request, WorkerPool& opener,
                      std::optional<gis::RasterRewrite>& rewrite) {
    std::exception_ptr openFailure;
    std::atomic<bool> opened{false};
    auto open = [&] {
        // GDAL's messages are the thread's own.
        const gis::QuietGdalErrors quiet;
        try {
            rewrite.emplace(request);
        } catch (...) {
            openFailure = std::current_exception();
        }
        opened.store(true, std::memory_order_release);
    };
    const bool alongside = opener.workers() > 0;
    if (alongside) opener.submit(open);
    try {
        // The reading's buffers are then freed on the opener, while the
        // burn goes on.
        readSections(run, &opener);
    } catch (...) {
        opener.waitForJobs();
        throw;
    }
    opener.waitUntil([&opened] { return opened.load(std::memory_order_acquire); });
    if (!alongside) open();
    if (openFailure) std::rethrow_exception(openFailure);
}

void burn(const BurnOptions& options, BurnState& state, Ending ending) {
    auto start = std::chrono::steady_clock::now();
    if (!(std::isfinite(options.waterTolerance) && options.waterTolerance >= 0)) {
        throw GisError("--water-tolerance must be a number of metres, 0 or more");
    }
    gis::ProgressLines progress(options.progress ? &std::cout : nullptr);
    progress.stage("reading the run", 0, 5);
    gis::registerGdal();
    // GDAL's block cache would otherwise grow to a share of the machine's
    // memory on a raster that is not copied whole; the burn reads each block
    // once, so a small cache costs nothing.
    GDALSetCacheMax64(std::int64_t{64} << 20);
    // The buffers of a block of large tiles take megabytes each, and come
    // and go on every worker: mapped of their own, they go back to the
    // system when freed rather than staying in the workers' heaps. Left to
    // itself, glibc raises that threshold to the largest buffer freed.
    mallopt(M_MMAP_THRESHOLD, MappedBufferBytes);
    RunSections& run = state.run = openRunSections();
    const RunFiles& files = *run.files;
    Paths paths = outputPaths(options, files);
    TemporaryOutputs temporaries;
    gis::RewriteRequest request{options.dem, temporaries.add(paths.raster),
                                paths.depth.empty() ? "" : temporaries.add(paths.depth),
                                std::to_string(run.threads.count)};
    std::string gpkgTemporary = temporaries.add(paths.gpkg);
    temporaries.alsoRemove(gpkgTemporary + ".tmp-" + std::to_string(::getpid()) + ".gpkg");
    std::string csvTemporary = temporaries.add(paths.csv);
    std::string styleTemporary = temporaries.add(paths.rasterStyle);
    std::string depthStyleTemporary = paths.depth.empty() ? "" : temporaries.add(paths.depthStyle);
    // The worker that opens the DEM lives as long as what it opened.
    WorkerPool opener(run.threads.count > 1 ? 1 : 0, "burn-open");
    std::optional<gis::RasterRewrite> opened;
    openWhileReading(run, request, opener, opened);
    gis::RasterRewrite& rewrite = *opened;
    const gis::RasterLayout& layout = rewrite.layout();
    std::string crsWkt = checkCrs(options, layout.grid.crsWkt, files);
    std::vector<std::string> inputs = files.paths(inputsBefore(RunFile::burnedDem));
    for (const std::string& file : demFiles(options.dem)) inputs.push_back(file);
    refuseOverInputs(paths, inputs);
    // The copy of the DEM's bytes goes on while the burn is planned.
    if (run.threads.count > 1) rewrite.startCopy();
    GeoPackageAhead gpkgAhead(burnGeoPackage(gpkgTemporary, crsWkt, run), run.threads.count > 1,
                              "burn-gpkg");
    PlanGrid grid(layout.grid.geoTransform);
    WaterRecords recorded(
        readWaterRecords(rewrite.inputMetadata(WaterRecordDomain, WaterRecordItem), options.dem));
    BurnPlan& plan = state.plan = planOn(options, run, grid, layout, recorded);
    rewrite.setOutputMetadata(WaterRecordDomain, WaterRecordItem,
                              writeWaterRecords(waterRecordsOf(run.sections, plan.frames)));
    progress.stage("burning the raster", 5, 85);
    Burned burned = burnRaster(options, plan, rewrite, progress, run.threads.count);
    // The raster is completed, GDAL's last compressions and its directory,
    // while the outlines and the pairs' polygons are made.
    MadeAhead<RasterClosed> closed(
        [&rewrite] {
            rewrite.close();
            return std::make_unique<RasterClosed>();
        },
        run.threads.count > 1, "burn-close");
    // The strips are the plan's largest part, and nothing after the burn
    // needs them. The outlines, and the pairs' polygons from them, take the
    // room they leave; what is left goes back to the system on a worker of
    // its own, which takes tens of milliseconds, while the check starts.
    std::vector<PairStrip>().swap(plan.strips);
    outlinePairs(plan, run.threads.count);
    std::vector<SectionCheck>& checks = state.checks;
    checks.resize(run.sections.size());
    std::vector<double> chainages = thalwegChainages(run.sections, run.threads.count);
    BurnRecord record{
        run.sections, plan, checks, grid, options.mode == BurnMode::survey ? "survey" : "slot",
        chainages};
    VectorOutputs vectors{paths.gpkg, gpkgAhead, pairFeatures(record, run.threads.count),
                          csvTemporary};
    // The outlines live on in the pairs' features, and their room goes back
    // with the rest below.
    for (PairReport& pair : plan.pairs) std::vector<LocalPoint>().swap(pair.outline);
    closed.take();
    WorkerPool trimmer(run.threads.count > 1 ? 1 : 0, "burn-trim");
    trimmer.submit([] { malloc_trim(0); });
    progress.stage("checking the burned sections", 85, 95);
    checkAndWriteOutputs(run, record, checks, request.output, vectors, progress);
    writeText(styleTemporary, {burnedDemStyle()});
    if (!paths.depth.empty()) writeText(depthStyleTemporary, {depthRasterStyle()});
    const bool leaving = ending == Ending::exitWithoutFreeing && !LeakChecked;
    // The files that the outputs replace are freed by the process's helper
    // once it has ended, where there is one.
    temporaries.commit(run.threads.count,
                       leaving && leavesMemoryToHelper() ? Replaced::heldOpen : Replaced::removed);
    progress.finish();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printSummary({options, run, plan, checks, layout, burned, paths, seconds});
    // The burn's pools, and the DEM that it still holds open, end with the
    // process rather than one by one; its memory goes back after it.
    if (leaving) endLeavingMemoryBehind(flushedStatus(), temporaries.heldOpen());
}

}  // namespace

int runBurnProgram(const BurnOptions& options, Ending ending) {
    gis::QuietGdalErrors quiet;
    auto state = std::make_unique<BurnState>();
    try {
        burn(options, *state, ending);
        return flushedStatus();
    } catch (const GisError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "trelvane-burn: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "trelvane-burn: out of memory\n");
    }
    return 1;
}

}  // namespace trelvane::burn
