#include "gis/raster_rewrite.h"

#include <cpl_string.h>
#include <gdal.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "gis/crs_definition.h"
#include "gis/gdal_registration.h"
#include "gis/gis_error.h"
#include "gis/quiet_gdal_errors.h"
#include "parallel/shelf.h"

namespace trelvane::gis {

namespace {

constexpr int NewBlockSide = 256;

struct DatasetClose {
    void operator()(GDALDatasetH dataset) const {
        if (dataset != nullptr) GDALClose(dataset);
    }
};
using Dataset = std::unique_ptr<void, DatasetClose>;

GDALDatasetH handle(const Dataset& dataset) {
    return static_cast<GDALDatasetH>(dataset.get());
}

class Options {
  public:
    void add(const std::string& key, const std::string& value) {
        list_ = CSLSetNameValue(list_, key.c_str(), value.c_str());
    }
    char** get() const { return list_; }
    ~Options() { CSLDestroy(list_); }

  private:
    char** list_ = nullptr;
};

bool isFloatType(GDALDataType type) {
    return GDALDataTypeIsFloating(type) != 0;
}

// A tiled GeoTIFF that one file holds whole, without overviews that a copy
// would leave showing the old cells.
bool keepsItsFile(GDALDatasetH dataset, GDALRasterBandH band) {
    GDALDriverH driver = GDALGetDatasetDriver(dataset);
    if (driver == nullptr || std::string(GDALGetDriverShortName(driver)) != "GTiff") return false;
    int bw = 0, bh = 0;
    GDALGetBlockSize(band, &bw, &bh);
    if (bw >= GDALGetRasterXSize(dataset)) return false;
    if (GDALGetOverviewCount(band) > 0) return false;
    char** files = GDALGetFileList(dataset);
    int count = CSLCount(files);
    CSLDestroy(files);
    return count == 1;
}

RasterGrid gridOf(const std::string& path, GDALDatasetH dataset, GDALRasterBandH band) {
    RasterGrid grid;
    grid.path = path;
    grid.columns = GDALGetRasterXSize(dataset);
    grid.rows = GDALGetRasterYSize(dataset);
    if (GDALGetGeoTransform(dataset, grid.geoTransform.data()) != CE_None) {
        throw GisError(path + ": the raster has no geotransform");
    }
    const std::array<double, 6>& g = grid.geoTransform;
    grid.smallerCellSize = std::min(std::hypot(g[1], g[4]), std::hypot(g[2], g[5]));
    OGRSpatialReferenceH crs = GDALGetSpatialRef(dataset);
    if (crs != nullptr) grid.crsWkt = wktOf(*OGRSpatialReference::FromHandle(crs));
    int has = 0;
    double noData = GDALGetRasterNoDataValue(band, &has);
    if (has) grid.noData = noData;
    grid.scale = GDALGetRasterScale(band, &has);
    if (!has) grid.scale = 1;
    grid.offset = GDALGetRasterOffset(band, &has);
    if (!has) grid.offset = 0;
    return grid;
}

}  // namespace

class RasterRewrite::Impl {
  public:
    Dataset input;
    GDALRasterBandH inputBand = nullptr;
    Dataset output;
    GDALRasterBandH outputBand = nullptr;
    Dataset depth;
    GDALRasterBandH depthBand = nullptr;
    GDALDataType type = GDT_Float32;
    int cellBytes = 4;
    double noDataCell = 0;
    std::vector<float> depths;
    // Input handles for the jobs that read blocks (see InputReader).
    std::mutex readersMutex;
    std::vector<Dataset> readers;
    // The blocks' buffers, handed out again once a block is done with them:
    // large blocks' buffers would be mapped afresh by malloc, and their
    // pages faulted in again, for each block. Each keeps the buffers that
    // the blocks in hand use at once (see write).
    Shelf<std::vector<unsigned char>> nativeShelf;
    Shelf<std::vector<double>> cellShelf;
    Shelf<LevelBlock> levelShelf;
};

RasterRewrite::RasterRewrite(RewriteRequest request)
    : request_(std::move(request)), impl_(std::make_unique<Impl>()) {
    registerGdal();
    impl_->input.reset(GDALOpenEx(request_.input.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                  nullptr, nullptr, nullptr));
    if (!impl_->input) {
        throw GisError(request_.input +
                       ": cannot open it as a raster: " + whyNotOpened(request_.input, "raster"));
    }
    GDALDatasetH dataset = handle(impl_->input);
    if (GDALGetRasterCount(dataset) < 1) throw GisError(request_.input + ": it has no band");
    impl_->inputBand = GDALGetRasterBand(dataset, 1);
    layout_.grid = gridOf(request_.input, dataset, impl_->inputBand);
    impl_->type = GDALGetRasterDataType(impl_->inputBand);
    impl_->cellBytes = GDALGetDataTypeSizeBytes(impl_->type);
    layout_.dataType = GDALGetDataTypeName(impl_->type);
    layout_.copiedWhole = keepsItsFile(dataset, impl_->inputBand);
    if (layout_.copiedWhole) {
        GDALGetBlockSize(impl_->inputBand, &layout_.blockWidth, &layout_.blockHeight);
        const char* compression = GDALGetMetadataItem(dataset, "COMPRESSION", "IMAGE_STRUCTURE");
        layout_.compression = compression != nullptr ? compression : "NONE";
    } else {
        layout_.blockWidth = layout_.blockHeight = NewBlockSide;
        layout_.compression = "DEFLATE";
    }
    layout_.blocksAcross = (layout_.grid.columns + layout_.blockWidth - 1) / layout_.blockWidth;
    layout_.blocksDown = (layout_.grid.rows + layout_.blockHeight - 1) / layout_.blockHeight;
    if (layout_.grid.noData) {
        double cell = *layout_.grid.noData;
        GDALCopyWords(&cell, GDT_Float64, 8, &impl_->noDataCell, GDT_Float64, 8, 1);
        impl_->noDataCell = cell;
    }
}

RasterRewrite::~RasterRewrite() = default;

std::string RasterRewrite::inputMetadata(const std::string& domain, const std::string& item) const {
    const char* value = GDALGetMetadataItem(handle(impl_->input), item.c_str(), domain.c_str());
    return value != nullptr ? value : "";
}

void RasterRewrite::setOutputMetadata(const std::string& domain, const std::string& item,
                                      std::string value) {
    outputMetadata_.push_back({domain, item, std::move(value)});
}

namespace {

Dataset createTiled(const std::string& path, const RasterLayout& layout, GDALDataType type,
                    const std::string& threads, GDALDatasetH like) {
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (driver == nullptr) throw GisError(path + ": GDAL has no GeoTIFF driver");
    Options options;
    options.add("TILED", "YES");
    options.add("BLOCKXSIZE", std::to_string(layout.blockWidth));
    options.add("BLOCKYSIZE", std::to_string(layout.blockHeight));
    options.add("COMPRESS", "DEFLATE");
    options.add("PREDICTOR", isFloatType(type) ? "3" : "2");
    options.add("BIGTIFF", "IF_SAFER");
    options.add("NUM_THREADS", threads);
    Dataset dataset(GDALCreate(driver, path.c_str(), layout.grid.columns, layout.grid.rows, 1, type,
                               options.get()));
    if (!dataset) raiseGdalError(path, "cannot create the raster");
    GDALDatasetH out = handle(dataset);
    std::array<double, 6> g = layout.grid.geoTransform;
    if (GDALSetGeoTransform(out, g.data()) != CE_None) raiseGdalError(path, "cannot set its grid");
    if (OGRSpatialReferenceH crs = GDALGetSpatialRef(like)) {
        if (GDALSetSpatialRef(out, crs) != CE_None) raiseGdalError(path, "cannot set its CRS");
    }
    return dataset;
}

void copyBandValues(const RasterGrid& grid, GDALRasterBandH band, const std::string& path) {
    if (grid.noData && GDALSetRasterNoDataValue(band, *grid.noData) != CE_None) {
        raiseGdalError(path, "cannot set its nodata value");
    }
    if (grid.scale != 1 && GDALSetRasterScale(band, grid.scale) != CE_None) {
        raiseGdalError(path, "cannot set its scale");
    }
    if (grid.offset != 0 && GDALSetRasterOffset(band, grid.offset) != CE_None) {
        raiseGdalError(path, "cannot set its offset");
    }
}

void copyFileBytes(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw GisError(to + ": cannot copy " + from + " there: " + error.message());
}

bool isNoDataCell(double cell, const RasterGrid& grid) {
    if (std::isnan(cell)) return true;
    return grid.noData && cell == *grid.noData;
}

struct BlockWindow {
    int left, top, width, height;
};

BlockWindow windowOf(const RasterLayout& layout, BlockIndex index) {
    int left = index.column * layout.blockWidth;
    int top = index.row * layout.blockHeight;
    return {left, top, std::min(layout.blockWidth, layout.grid.columns - left),
            std::min(layout.blockHeight, layout.grid.rows - top)};
}

// An input handle of one decoding job, given back when it is done: GDAL's
// datasets are not shared between threads, so each job takes one that no
// other job is using, and the handles outlive the jobs.
class InputReader {
  public:
    InputReader(RasterRewrite::Impl& m, const std::string& path) : m_(m) {
        {
            std::lock_guard lock(m.readersMutex);
            if (!m.readers.empty()) {
                dataset_ = std::move(m.readers.back());
                m.readers.pop_back();
            }
        }
        if (!dataset_) {
            dataset_.reset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr,
                                      nullptr, nullptr));
            if (!dataset_) raiseGdalError(path, "cannot open it again to read its blocks");
        }
        band_ = GDALGetRasterBand(handle(dataset_), 1);
    }
    ~InputReader() {
        std::lock_guard lock(m_.readersMutex);
        m_.readers.push_back(std::move(dataset_));
    }
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    GDALRasterBandH band() const { return band_; }

  private:
    RasterRewrite::Impl& m_;
    Dataset dataset_;
    GDALRasterBandH band_ = nullptr;
};

// A block between its reading and its writing.
struct PendingBlock {
    BlockIndex index;
    BlockWindow window;
    bool listed = false;
    std::size_t position = 0;  // in the list of blocks to change
    std::vector<unsigned char> native;
    std::vector<double> cells;  // as Float64, kept for the depth raster only
    // The levels before the change, kept for the depth raster only.
    LevelBlock before;
    LevelBlock after;
    RewriteTotals totals;  // the cells it changed
    bool changed = false;
    std::exception_ptr failure;  // raised in order, on the writing thread
};

// A tiled input's bytes are the copy's until its blocks are written again,
// so the input's blocks are the copy's.
void readNative(GDALRasterBandH band, RasterRewrite::Impl& m, const RasterLayout& layout,
                const RewriteRequest& request, PendingBlock& block) {
    std::size_t cells =
        static_cast<std::size_t>(layout.blockWidth) * static_cast<std::size_t>(layout.blockHeight);
    block.native = m.nativeShelf.take();
    block.native.assign(cells * static_cast<std::size_t>(m.cellBytes), 0);
    const BlockIndex index = block.index;
    const BlockWindow& w = block.window;
    CPLErr result;
    if (layout.copiedWhole) {
        result = GDALReadBlock(band, index.column, index.row, block.native.data());
    } else {
        result =
            GDALRasterIO(band, GF_Read, w.left, w.top, w.width, w.height, block.native.data(),
                         w.width, w.height, m.type, m.cellBytes, m.cellBytes * layout.blockWidth);
    }
    if (result != CE_None) {
        raiseGdalError(request.input, "cannot read the cells of block " +
                                          std::to_string(index.column) + ", " +
                                          std::to_string(index.row));
    }
}

std::vector<double> cellsOf(const std::vector<unsigned char>& native, RasterRewrite::Impl& m,
                            const RasterLayout& layout) {
    std::vector<double> cells = m.cellShelf.take();
    cells.resize(static_cast<std::size_t>(layout.blockWidth) *
                 static_cast<std::size_t>(layout.blockHeight));
    GDALCopyWords64(native.data(), m.type, m.cellBytes, cells.data(), GDT_Float64, 8,
                    static_cast<GPtrDiff_t>(cells.size()));
    return cells;
}

// The levels of a block's cells, converted a row at a time, so that no
// Float64 copy of the whole block is made on the way.
LevelBlock levelsOf(const std::vector<unsigned char>& native, RasterRewrite::Impl& m,
                    const RasterLayout& layout, const BlockWindow& w) {
    const RasterGrid& grid = layout.grid;
    LevelBlock block = m.levelShelf.take();
    block.column0 = w.left;
    block.row0 = w.top;
    block.width = w.width;
    block.height = w.height;
    std::size_t count = static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height);
    block.levels.resize(count);
    block.valid.resize(count);
    std::vector<double> row(static_cast<std::size_t>(w.width));
    const std::size_t stride =
        static_cast<std::size_t>(layout.blockWidth) * static_cast<std::size_t>(m.cellBytes);
    for (int j = 0; j < w.height; ++j) {
        GDALCopyWords64(native.data() + static_cast<std::size_t>(j) * stride, m.type, m.cellBytes,
                        row.data(), GDT_Float64, 8, w.width);
        for (int i = 0; i < w.width; ++i) {
            double cell = row[static_cast<std::size_t>(i)];
            std::size_t k = static_cast<std::size_t>(j * w.width + i);
            block.valid[k] = isNoDataCell(cell, grid) ? 0 : 1;
            block.levels[k] = block.valid[k] ? cell * grid.scale + grid.offset : 0;
        }
    }
    return block;
}

// The cell value for a level: the nearest one, rounded down for integer
// cells; nullopt when it would not be below `ceiling` (the cell's own level,
// or none for a nodata cell) or would read as nodata.
std::optional<double> cellFor(double level, std::optional<double> ceiling, GDALDataType type,
                              const RasterGrid& grid) {
    double value = (level - grid.offset) / grid.scale;
    if (!isFloatType(type)) value = grid.scale > 0 ? std::floor(value) : std::ceil(value);
    double stored = 0;
    if (type == GDT_Float32 && std::fabs(value) < std::numeric_limits<float>::max()) {
        // GDAL's conversion in range, without a call per cell.
        stored = static_cast<float>(value);
    } else {
        unsigned char bytes[16];
        GDALCopyWords(&value, GDT_Float64, 8, bytes, type, 0, 1);
        GDALCopyWords(bytes, type, 0, &stored, GDT_Float64, 8, 1);
    }
    if (!std::isfinite(stored) || isNoDataCell(stored, grid)) return std::nullopt;
    double back = stored * grid.scale + grid.offset;
    if (ceiling && !(back < *ceiling)) return std::nullopt;
    return stored;
}

void storeChanges(const RasterRewrite::Impl& m, const RasterLayout& layout, PendingBlock& block) {
    const BlockWindow& w = block.window;
    const LevelBlock& before = block.before;
    const LevelBlock& after = block.after;
    for (int j = 0; j < w.height; ++j) {
        for (int i = 0; i < w.width; ++i) {
            std::size_t k = static_cast<std::size_t>(j * w.width + i);
            bool filled = before.valid[k] == 0 && after.valid[k] != 0;
            bool lowered = before.valid[k] != 0 && after.levels[k] < before.levels[k];
            if (!filled && !lowered) continue;
            std::optional<double> ceiling;
            if (lowered) ceiling = before.levels[k];
            std::optional<double> cell = cellFor(after.levels[k], ceiling, m.type, layout.grid);
            if (!cell) continue;
            std::size_t at = static_cast<std::size_t>(j * layout.blockWidth + i);
            unsigned char* native =
                block.native.data() + at * static_cast<std::size_t>(m.cellBytes);
            if (m.type == GDT_Float32) {
                // The cell is a Float32 value already: its bits as they are.
                const float asFloat = static_cast<float>(*cell);
                std::memcpy(native, &asFloat, sizeof asFloat);
            } else {
                GDALCopyWords(&*cell, GDT_Float64, 8, native, m.type, 0, 1);
            }
            if (!block.cells.empty()) block.cells[at] = *cell;
            ++(filled ? block.totals.cellsFilled : block.totals.cellsChanged);
        }
    }
}

void writeDepths(RasterRewrite::Impl& m, const RasterLayout& layout, const RewriteRequest& request,
                 const PendingBlock& block) {
    const RasterGrid& grid = layout.grid;
    const BlockWindow& w = block.window;
    std::size_t cells =
        static_cast<std::size_t>(layout.blockWidth) * static_cast<std::size_t>(layout.blockHeight);
    m.depths.assign(cells, std::numeric_limits<float>::quiet_NaN());
    for (int j = 0; j < w.height; ++j) {
        for (int i = 0; i < w.width; ++i) {
            std::size_t k = static_cast<std::size_t>(j * w.width + i);
            std::size_t at = static_cast<std::size_t>(j * layout.blockWidth + i);
            if (block.before.valid[k] == 0) continue;
            double now = block.cells[at] * grid.scale + grid.offset;
            m.depths[at] = static_cast<float>(block.before.levels[k] - now);
        }
    }
    if (GDALWriteBlock(m.depthBand, block.index.column, block.index.row, m.depths.data()) !=
        CE_None) {
        raiseGdalError(request.depth, "cannot write its cells");
    }
}

// The blocks of a raster that is not a tiled GeoTIFF are windows of its own
// blocks (strips, most often), which the windows beside them read again:
// they are read in order through the one handle, whose cache keeps them.
void readInOrder(RasterRewrite::Impl& m, const RasterLayout& layout, const RewriteRequest& request,
                 PendingBlock& block) {
    try {
        readNative(m.inputBand, m, layout, request, block);
    } catch (...) {
        block.failure = std::current_exception();
    }
}

// Reads a block of a tiled input, has the caller change it when it is
// listed, and puts the changed cells into its bytes: a job of its own, on
// any worker.
void prepareBlock(RasterRewrite::Impl& m, const RasterLayout& layout, const RewriteRequest& request,
                  const BlockChange& change, PendingBlock& block) {
    // GDAL's messages on a worker reach the user as the failure's one
    // message, as on the calling thread.
    const QuietGdalErrors quiet;
    if (block.failure) return;
    try {
        if (layout.copiedWhole) {
            InputReader reader(m, request.input);
            readNative(reader.band(), m, layout, request, block);
        }
        // A block that is only copied needs no levels; once its bytes hold
        // the changes, only the depth raster needs them.
        if (!block.listed && !m.depth) return;
        if (m.depth) block.cells = cellsOf(block.native, m, layout);
        block.before = levelsOf(block.native, m, layout, block.window);
        if (block.listed) {
            block.after = m.levelShelf.take();
            block.after = block.before;
            if (change(block.before, block.after, block.position)) storeChanges(m, layout, block);
            block.changed = block.totals.cellsChanged + block.totals.cellsFilled > 0;
            m.levelShelf.give(std::move(block.after));
        }
        if (!m.depth) m.levelShelf.give(std::move(block.before));
    } catch (...) {
        block.failure = std::current_exception();
    }
}

void writePending(RasterRewrite::Impl& m, const RasterLayout& layout, const RewriteRequest& request,
                  PendingBlock& block, RewriteTotals& totals) {
    if (block.failure) std::rethrow_exception(block.failure);
    totals.cellsChanged += block.totals.cellsChanged;
    totals.cellsFilled += block.totals.cellsFilled;
    if (block.changed || !layout.copiedWhole) {
        if (GDALWriteBlock(m.outputBand, block.index.column, block.index.row,
                           block.native.data()) != CE_None) {
            raiseGdalError(request.output, "cannot write its cells");
        }
        ++totals.blocksWritten;
    }
    if (m.depthBand != nullptr) writeDepths(m, layout, request, block);
}

// The blocks to go through, in the order they are written: the listed ones,
// or every block when every block is written again.
std::vector<PendingBlock> visitsOf(const RasterLayout& layout,
                                   const std::vector<BlockIndex>& blocks, bool everyBlock,
                                   const std::string& output) {
    std::vector<PendingBlock> visits;
    std::size_t next = 0;
    for (int row = 0; row < layout.blocksDown; ++row) {
        for (int column = 0; column < layout.blocksAcross; ++column) {
            bool listed =
                next < blocks.size() && blocks[next].row == row && blocks[next].column == column;
            if (!listed && !everyBlock) continue;
            PendingBlock block;
            block.index = {column, row};
            block.window = windowOf(layout, block.index);
            block.listed = listed;
            block.position = next;
            visits.push_back(std::move(block));
            if (listed) ++next;
        }
    }
    if (next != blocks.size()) throw GisError(output + ": blocks out of order");
    return visits;
}

// Waits for the jobs that use the blocks before the blocks go, whichever
// way they go.
struct JobsDone {
    WorkerPool& pool;
    ~JobsDone() { pool.waitForJobs(); }
};

void closeChecked(Dataset& dataset, const std::string& path) {
    if (!dataset) return;
    CPLErrorReset();
    GDALFlushCache(handle(dataset));
    dataset.reset();
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
        raiseGdalError(path, "cannot complete the raster");
    }
}

}  // namespace

void RasterRewrite::copyAndOpenForWriting() {
    Impl& m = *impl_;
    copyFileBytes(request_.input, request_.output);
    Options open;
    open.add("NUM_THREADS", compressionThreads(request_.threads, layout_.blockWidth,
                                               layout_.blockHeight, m.cellBytes));
    m.output.reset(GDALOpenEx(request_.output.c_str(), GDAL_OF_RASTER | GDAL_OF_UPDATE, nullptr,
                              open.get(), nullptr));
    if (!m.output) raiseGdalError(request_.output, "cannot open the copy for writing");
    // GDAL reads the copy's georeferencing only when it first needs it,
    // which is when it closes the copy: read here, it costs the copy's
    // thread rather than the end of the rewrite.
    GDALGetSpatialRef(handle(m.output));
}

void RasterRewrite::startCopy() {
    if (!layout_.copiedWhole || copier_) return;
    copier_.emplace(1, "trelvane-copy");
    copier_->submit([this] {
        const QuietGdalErrors quiet;
        try {
            copyAndOpenForWriting();
        } catch (...) {
            copyFailure_ = std::current_exception();
        }
    });
}

std::string compressionThreads(const std::string& threads, int blockWidth, int blockHeight,
                               int cellBytes) {
    // A block as given, compressed, and the copies GDAL makes on the way.
    const double bytes = 5.0 * blockWidth * blockHeight * cellBytes;
    const double fitting = std::max(1.0, std::floor(static_cast<double>(CompressionBytes) / bytes));
    unsigned asked = std::max(1u, std::thread::hardware_concurrency());
    if (threads != "ALL_CPUS") {
        unsigned count = 0;
        auto parsed = std::from_chars(threads.data(), threads.data() + threads.size(), count);
        if (parsed.ec != std::errc() || parsed.ptr != threads.data() + threads.size()) {
            return threads;
        }
        asked = std::max(1u, count);
    }
    if (fitting >= asked) return threads;
    return std::to_string(static_cast<unsigned>(fitting));
}

std::size_t blocksAhead(unsigned workers, int blockWidth, int blockHeight, int cellBytes) {
    const double cells = static_cast<double>(blockWidth) * static_cast<double>(blockHeight);
    // Its cells as read, and its levels and valid flags before and after
    // the change.
    const double bytes = cells * (cellBytes + 2 * (8 + 1));
    const double fitting = std::floor(static_cast<double>(LookAheadBytes) / bytes);
    const std::size_t most = std::max<std::size_t>(2 * std::size_t{workers}, 1);
    if (!(fitting >= 1)) return 1;
    return fitting >= static_cast<double>(most) ? most : static_cast<std::size_t>(fitting);
}

RewriteTotals RasterRewrite::write(const std::vector<BlockIndex>& blocks, const BlockChange& change,
                                   WorkerPool& pool, const WriteProgress& progress) {
    Impl& m = *impl_;
    const RasterGrid& grid = layout_.grid;
    if (layout_.copiedWhole) {
        if (copier_) {
            copier_->waitForJobs();
            if (copyFailure_) std::rethrow_exception(copyFailure_);
        } else {
            copyAndOpenForWriting();
        }
    } else {
        m.output = createTiled(request_.output, layout_, m.type,
                               compressionThreads(request_.threads, layout_.blockWidth,
                                                  layout_.blockHeight, m.cellBytes),
                               handle(m.input));
    }
    m.outputBand = GDALGetRasterBand(handle(m.output), 1);
    if (!layout_.copiedWhole) copyBandValues(grid, m.outputBand, request_.output);
    for (const MetadataItem& item : outputMetadata_) {
        if (GDALSetMetadataItem(handle(m.output), item.item.c_str(), item.value.c_str(),
                                item.domain.c_str()) != CE_None) {
            raiseGdalError(request_.output, "cannot set its metadata item " + item.item);
        }
    }
    if (!request_.depth.empty()) {
        RasterLayout depthLayout = layout_;
        m.depth = createTiled(
            request_.depth, depthLayout, GDT_Float32,
            compressionThreads(request_.threads, layout_.blockWidth, layout_.blockHeight, 4),
            handle(m.input));
        m.depthBand = GDALGetRasterBand(handle(m.depth), 1);
        if (GDALSetRasterNoDataValue(m.depthBand, std::numeric_limits<double>::quiet_NaN()) !=
            CE_None) {
            raiseGdalError(request_.depth, "cannot set its nodata value");
        }
    }
    RewriteTotals totals;
    bool everyBlock = !layout_.copiedWhole || m.depth;
    std::vector<PendingBlock> visits = visitsOf(layout_, blocks, everyBlock, request_.output);
    // The workers read and change the blocks up to `ahead` beyond the one
    // that the calling thread writes next, in order, as soon as it is ready.
    const std::size_t ahead =
        blocksAhead(pool.workers(), layout_.blockWidth, layout_.blockHeight, m.cellBytes);
    std::vector<std::atomic<bool>> ready(visits.size());
    // A block in hand holds its bytes, its cells for the depth raster, and
    // its levels before and after the change.
    const auto shelveBuffers = [&m](std::size_t blocksInHand) {
        m.nativeShelf.reset(blocksInHand);
        m.cellShelf.reset(blocksInHand);
        m.levelShelf.reset(2 * blocksInHand);
    };
    shelveBuffers(ahead + 1);
    JobsDone done{pool};
    std::size_t submitted = 0;
    std::size_t listedWritten = 0;
    for (std::size_t written = 0; written < visits.size(); ++written) {
        for (; submitted < visits.size() && submitted <= written + ahead; ++submitted) {
            if (!layout_.copiedWhole) readInOrder(m, layout_, request_, visits[submitted]);
            pool.submit([&, k = submitted] {
                prepareBlock(m, layout_, request_, change, visits[k]);
                ready[k].store(true, std::memory_order_release);
            });
        }
        pool.waitUntil([&] { return ready[written].load(std::memory_order_acquire); });
        PendingBlock& block = visits[written];
        writePending(m, layout_, request_, block, totals);
        if (block.listed && progress) progress(++listedWritten);
        m.nativeShelf.give(std::move(block.native));
        if (m.depth) {
            m.cellShelf.give(std::move(block.cells));
            m.levelShelf.give(std::move(block.before));
        }
        block = PendingBlock{};
    }
    shelveBuffers(0);
    return totals;
}

void RasterRewrite::close() {
    const QuietGdalErrors quiet;
    Impl& m = *impl_;
    closeChecked(m.output, request_.output);
    closeChecked(m.depth, request_.depth);
}

}  // namespace trelvane::gis
