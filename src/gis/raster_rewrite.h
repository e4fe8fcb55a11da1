// A raster written as a copy of another with some of its blocks changed, on
// exactly the grid of the input: size, geotransform, CRS, data type, nodata
// value, band scale and offset. Cells are handed out as levels (cell * scale
// + offset) a block at a time, so that memory stays bounded whatever the
// raster's size.
//
// - A tiled GeoTIFF in one file without overviews is copied byte for byte and
//   only the changed blocks are written again: its block size and compression
//   stay, and no block that nobody changes is decoded.
// - Any other raster becomes a tiled GeoTIFF of 256 x 256 blocks, DEFLATE with
//   the floating-point predictor (the horizontal one for integer cells),
//   BIGTIFF when it may need it; its blocks are read and written in order.
// Blocks are written in increasing order (row of blocks, then column), so the
// file's bytes do not depend on how the changes were worked out. An unchanged
// cell keeps its bits; a changed one is the nearest cell value to the
// level asked for (rounded down for integer cells), never above the cell's
// own level, and never the nodata value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gis/raster_sampler.h"
#include "parallel/worker_pool.h"

namespace trelvane::gis {

// Cells (column0 + i, row0 + j) at index j * width + i.
struct LevelBlock {
    int column0 = 0;
    int row0 = 0;
    int width = 0;
    int height = 0;
    std::vector<double> levels;
    std::vector<uint8_t> valid;  // 0: nodata (the nodata value, or NaN)
};

struct RasterLayout {
    RasterGrid grid;
    int blockWidth = 0;
    int blockHeight = 0;
    int blocksAcross = 0;
    int blocksDown = 0;
    std::string dataType;      // GDAL's name: "Float32"
    std::string compression;   // as the output has it: "DEFLATE"
    bool copiedWhole = false;  // the input's bytes, with the changed blocks written again
};

struct RewriteRequest {
    std::string input;
    std::string output;
    std::string depth;          // DEM - output as Float32; empty: none
    std::string threads = "1";  // for GDAL's compression: a count or "ALL_CPUS"
};

struct BlockIndex {
    int column = 0;
    int row = 0;
};

// Called with each block to change, as it was read (`before`) and to be
// changed (`block`, the same cells to begin with), and its place in the list
// of blocks, on any worker of the pool, side by side with the calls for
// other blocks: gives whether it changed the block.
using BlockChange =
    std::function<bool(const LevelBlock& before, LevelBlock& block, std::size_t position)>;

// Told, on the calling thread, how many of the listed blocks are written.
using WriteProgress = std::function<void(std::size_t written)>;

struct RewriteTotals {
    std::size_t blocksWritten = 0;
    std::size_t cellsChanged = 0;
    std::size_t cellsFilled = 0;  // nodata cells that got a level
};

// The blocks in hand between reading and writing take at most about this
// much memory, whatever the block size.
inline constexpr std::size_t LookAheadBytes = std::size_t{64} << 20;

// How many blocks beyond the next one to write the workers may read and
// change: twice the workers, fewer when the blocks are large, at least 1.
std::size_t blocksAhead(unsigned workers, int blockWidth, int blockHeight, int cellBytes);

// GDAL's compression of the output holds a few copies of a block on each
// of its threads; they hold about this much memory at most.
inline constexpr std::size_t CompressionBytes = std::size_t{64} << 20;

// The threads to give GDAL's compression (its NUM_THREADS): those asked
// ("ALL_CPUS" or a count), fewer when the blocks are large, at least 1.
std::string compressionThreads(const std::string& threads, int blockWidth, int blockHeight,
                               int cellBytes);

class RasterRewrite {
  public:
    // GisError "<input>: ..." when it cannot be read as a raster with a grid.
    explicit RasterRewrite(RewriteRequest request);
    ~RasterRewrite();
    RasterRewrite(const RasterRewrite&) = delete;
    RasterRewrite& operator=(const RasterRewrite&) = delete;

    const RasterLayout& layout() const { return layout_; }

    // The input's metadata item, empty when it has none.
    std::string inputMetadata(const std::string& domain, const std::string& item) const;

    // A metadata item that the output gets, in place of the input's.
    void setOutputMetadata(const std::string& domain, const std::string& item, std::string value);

    class Impl;  // the GDAL side

    // When the output is a copy of the input's bytes, starts that copy, and
    // the opening of it for writing, on a thread of its own, so that they go
    // on while the caller works out the changes; write() waits for them and
    // reports their failure.
    void startCopy();

    // Writes the output (and the depth raster), giving change() the blocks
    // listed, which must be in increasing order (by row, then column). The
    // pool's workers read and change blocks a window at a time while the
    // calling thread writes the window before, in order. GisError
    // "<output>: ..." when a write fails; the output may then be
    // incomplete, and the caller removes it.
    RewriteTotals write(const std::vector<BlockIndex>& blocks, const BlockChange& change,
                        WorkerPool& pool, const WriteProgress& progress = {});
    // Completes the files that write() wrote: GDAL compresses their last
    // blocks and writes their directories. It may run on another thread
    // than write() did, after it. GisError "<output>: ..." when that fails.
    void close();

  private:
    // The input's bytes copied to the output, which is then opened for
    // writing the changed blocks.
    void copyAndOpenForWriting();

    struct MetadataItem {
        std::string domain;
        std::string item;
        std::string value;
    };

    RewriteRequest request_;
    std::vector<MetadataItem> outputMetadata_;
    RasterLayout layout_;
    std::unique_ptr<Impl> impl_;
    // The copy started early (see startCopy), and what it threw.
    std::exception_ptr copyFailure_;
    std::optional<WorkerPool> copier_;
};

}  // namespace trelvane::gis
