// The cells of one raster band as Float64, read a block at a time and kept
// in a bounded cache of the most recently used blocks. Points sampled along
// a line touch the same few blocks again and again, so a small cache serves
// them with few reads whatever the raster's size.
//
// A block is the band's own block (a tile of a tiled GeoTIFF, a strip of a
// striped one) when that holds at most MaxBlockCells cells, or else a window
// of at most that many cells cut from it, so that a file stored as one huge
// block is still read piecewise. The band's own blocks are read straight
// from the driver, past GDAL's block cache; a window is read with RasterIO
// and GDAL's cached copy of what it read is dropped at once (for this
// dataset only: the process-wide cache settings are left alone). So the
// cache here is the only one that grows.
//
// The blocks of a Float32 band, the common DEM type, are kept as the file
// holds them, read straight into place: every float is a double, so the
// cells read the same, in half the memory of Float64 copies.
//
// Example: a 10000 x 10000 Float32 GeoTIFF in tiles of 256 x 256 has blocks
// of 256 x 256 cells (256 KiB); with 64 MiB the cache keeps the 256 most
// recently used of its 1600. A 20000 x 20000 GeoTIFF stored as one
// compressed strip is read in windows of 2048 x 512 cells (8 MiB), 8 of them
// kept.
#pragma once

#include <gdal.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace trelvane::gis {

class BlockCache {
  public:
    static constexpr std::size_t DefaultBytes = std::size_t{64} << 20;
    static constexpr std::size_t MaxBlockCells = std::size_t{1} << 20;
    // At least this many blocks are kept whatever the byte bound, since one
    // bilinear sample may need the cells of four blocks.
    static constexpr std::size_t MinBlocks = 4;

    // band belongs to a dataset that outlives the cache; path names the file
    // in error messages.
    BlockCache(GDALRasterBandH band, std::string path, std::size_t maxBytes);

    // The cell at (column, row), both inside the band. GisError
    // "<path>: cannot read cells ..." when GDAL fails.
    double cell(int column, int row) {
        const int blockColumn = column / blockWidth_;
        const int blockRow = row / blockHeight_;
        const Block& block = (blockColumn == last_->blockColumn && blockRow == last_->blockRow)
                                 ? *last_
                                 : find(blockColumn, blockRow);
        const std::size_t inBlock = static_cast<std::size_t>(row - blockRow * blockHeight_) *
                                        static_cast<std::size_t>(block.width) +
                                    static_cast<std::size_t>(column - blockColumn * blockWidth_);
        return floats_ ? block.floats[inBlock] : block.cells[inBlock];
    }

    int blockWidth() const { return blockWidth_; }
    int blockHeight() const { return blockHeight_; }
    std::size_t capacityBlocks() const { return capacity_; }
    // The memory a block takes in the cache.
    std::size_t blockBytes() const;
    std::size_t residentBlocks() const { return blocks_.size(); }
    std::size_t blockReads() const { return reads_; }

  private:
    struct Block {
        int blockColumn = -1;
        int blockRow = -1;
        int width = 0;  // the cells of a row, apart from the last block's
        std::vector<double> cells;
        std::vector<float> floats;  // in place of cells, for a Float32 band's own blocks
    };

    GDALRasterBandH band_;
    std::string path_;
    int columns_ = 0;
    int rows_ = 0;
    int blockWidth_ = 1;
    int blockHeight_ = 1;
    std::size_t capacity_ = MinBlocks;
    std::size_t reads_ = 0;
    bool wholeBlocks_ = true;  // blocks are the band's own: read past GDAL's cache
    bool otherBands_ = false;
    bool floats_ = false;  // the band's own Float32 blocks, kept as they are read
    GDALDataType type_ = GDT_Float64;
    std::size_t cellBytes_ = sizeof(double);
    std::vector<unsigned char> scratch_;  // one block in the band's own type, when converted
    std::list<Block> blocks_;             // most recently used first
    std::unordered_map<std::uint64_t, std::list<Block>::iterator> index_;
    Block none_;
    const Block* last_ = &none_;

    const Block& find(int blockColumn, int blockRow);
    void read(Block& block, int blockColumn, int blockRow);
    bool readWholeBlock(Block& block, int blockColumn, int blockRow, int width, int height);
    bool readWindow(Block& block, int left, int top, int width, int height);
    std::uint64_t key(int blockColumn, int blockRow) const;
};

}  // namespace trelvane::gis
