#include "gis/block_cache.h"

#include <algorithm>
#include <utility>

#include "gis/gis_error.h"
#include "gis/quiet_gdal_errors.h"

namespace trelvane::gis {

namespace {

constexpr int MaxWindowSide = 512;

struct BlockShape {
    int width;
    int height;
};

// The band's own block when it is small enough; otherwise a window of at
// most MaxBlockCells cells that keeps whole rows of the block where it can,
// since a strip is decoded whole whatever part of it is asked for.
BlockShape blockShape(GDALRasterBandH band) {
    int width = 0;
    int height = 0;
    GDALGetBlockSize(band, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    const auto maxCells = static_cast<long long>(BlockCache::MaxBlockCells);
    if (static_cast<long long>(width) * height <= maxCells) return {width, height};
    const int windowHeight = std::min(height, MaxWindowSide);
    const auto widest = std::max<long long>(MaxWindowSide, maxCells / windowHeight);
    return {static_cast<int>(std::min<long long>(width, widest)), windowHeight};
}

}  // namespace

BlockCache::BlockCache(GDALRasterBandH band, std::string path, std::size_t maxBytes)
    : band_(band), path_(std::move(path)) {
    columns_ = GDALGetRasterBandXSize(band);
    rows_ = GDALGetRasterBandYSize(band);
    const BlockShape shape = blockShape(band);
    blockWidth_ = std::min(shape.width, std::max(columns_, 1));
    blockHeight_ = std::min(shape.height, std::max(rows_, 1));
    int nativeWidth = 0;
    int nativeHeight = 0;
    GDALGetBlockSize(band, &nativeWidth, &nativeHeight);
    wholeBlocks_ = nativeWidth == blockWidth_ && nativeHeight == blockHeight_;
    type_ = GDALGetRasterDataType(band);
    cellBytes_ = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(type_));
    floats_ = wholeBlocks_ && type_ == GDT_Float32;
    capacity_ = std::max(MinBlocks, maxBytes / blockBytes());
    if (wholeBlocks_ && !floats_)
        scratch_.resize(static_cast<std::size_t>(nativeWidth) *
                        static_cast<std::size_t>(nativeHeight) * cellBytes_);
    GDALDatasetH dataset = GDALGetBandDataset(band);
    otherBands_ = dataset != nullptr && GDALGetRasterCount(dataset) > 1;
}

std::size_t BlockCache::blockBytes() const {
    return static_cast<std::size_t>(blockWidth_) * static_cast<std::size_t>(blockHeight_) *
           (floats_ ? sizeof(float) : sizeof(double));
}

std::uint64_t BlockCache::key(int blockColumn, int blockRow) const {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(blockRow)) << 32) |
           static_cast<std::uint32_t>(blockColumn);
}

const BlockCache::Block& BlockCache::find(int blockColumn, int blockRow) {
    const std::uint64_t wanted = key(blockColumn, blockRow);
    if (const auto found = index_.find(wanted); found != index_.end()) {
        blocks_.splice(blocks_.begin(), blocks_, found->second);
        last_ = &*found->second;
        return *last_;
    }
    if (blocks_.size() >= capacity_) {
        // The least recently used block gives up its place and its storage.
        index_.erase(key(blocks_.back().blockColumn, blocks_.back().blockRow));
        blocks_.splice(blocks_.begin(), blocks_, std::prev(blocks_.end()));
    } else {
        blocks_.emplace_front();
    }
    Block& block = blocks_.front();
    block.blockColumn = -1;  // unusable until read succeeds
    last_ = &none_;
    read(block, blockColumn, blockRow);
    index_.emplace(wanted, blocks_.begin());
    last_ = &block;
    return block;
}

void BlockCache::read(Block& block, int blockColumn, int blockRow) {
    const int left = blockColumn * blockWidth_;
    const int top = blockRow * blockHeight_;
    const int width = std::min(blockWidth_, columns_ - left);
    const int height = std::min(blockHeight_, rows_ - top);
    if (!floats_)
        block.cells.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const QuietGdalErrors quiet;
    const bool done = wholeBlocks_ ? readWholeBlock(block, blockColumn, blockRow, width, height)
                                   : readWindow(block, left, top, width, height);
    ++reads_;
    if (!done) {
        blocks_.pop_front();
        raiseGdalError(path_, "cannot read the cells of columns " + std::to_string(left) + ".." +
                                  std::to_string(left + width - 1) + ", rows " +
                                  std::to_string(top) + ".." + std::to_string(top + height - 1));
    }
    block.blockColumn = blockColumn;
    block.blockRow = blockRow;
    block.width = floats_ ? blockWidth_ : width;
}

// The band's own block straight from the driver, past GDAL's block cache:
// into place for Float32, else into the scratch buffer and converted to
// Float64. A block at the right
// or bottom edge comes in the block's full size with its cells at the top
// left. Other bands of a pixel-interleaved file may be put in GDAL's cache
// on the way: they are dropped.
bool BlockCache::readWholeBlock(Block& block, int blockColumn, int blockRow, int width,
                                int height) {
    if (floats_) {
        block.floats.resize(static_cast<std::size_t>(blockWidth_) *
                            static_cast<std::size_t>(blockHeight_));
        if (GDALReadBlock(band_, blockColumn, blockRow, block.floats.data()) != CE_None)
            return false;
        if (otherBands_) GDALFlushCache(GDALGetBandDataset(band_));
        return true;
    }
    if (GDALReadBlock(band_, blockColumn, blockRow, scratch_.data()) != CE_None) return false;
    const std::size_t stride = static_cast<std::size_t>(blockWidth_) * cellBytes_;
    for (int r = 0; r < height; ++r) {
        const unsigned char* from = scratch_.data() + static_cast<std::size_t>(r) * stride;
        double* to =
            block.cells.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        GDALCopyWords(from, type_, static_cast<int>(cellBytes_), to, GDT_Float64, sizeof(double),
                      width);
    }
    if (otherBands_) GDALFlushCache(GDALGetBandDataset(band_));
    return true;
}

// A window of a block too large to keep whole; GDAL reads the block into its
// cache to cut the window from it, and its copy is dropped at once.
bool BlockCache::readWindow(Block& block, int left, int top, int width, int height) {
    const CPLErr result = GDALRasterIO(band_, GF_Read, left, top, width, height, block.cells.data(),
                                       width, height, GDT_Float64, 0, 0);
    GDALFlushCache(GDALGetBandDataset(band_));
    return result == CE_None;
}

}  // namespace trelvane::gis
