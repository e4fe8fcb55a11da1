/*
 * Builds an R-tree bottom up, in memory, as fixed-size node blobs. packRtree first works out how
 * many nodes each level needs, then goes from the leaves to the root: tile groups the level's
 * cells into nodes, blobOf writes each node, and boundsOf turns each node into one cell of the
 * level above. A cell's id is therefore an entry id in a leaf and a node number higher up. The
 * level sizes and the nodes from tile must agree, since node numbers and blob positions follow
 * from both. rtreeMinimum and rtreeMaximum round coordinates outwards to floats, so that a box
 * never shrinks.
 */
#include "gis/rtree_packing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace trelvane::gis {

namespace {

// A node: its depth (the root's alone counts), its number of cells, then
// the cells, each an id and four coordinates, all big-endian.
constexpr std::size_t HeaderBytes = 4;
// An id of 8 bytes and four floats of 4: 8 + 4 * 4.
constexpr std::size_t CellBytes = 24;

// SQLite's factors for stepping a float past its double.
constexpr double TowardZero = 1.0 - 1.0 / 8388608.0;
constexpr double AwayFromZero = 1.0 + 1.0 / 8388608.0;

using Node = std::vector<RtreeEntry>;

// Twice the centre, which sorts the same as the centre; summed as double so that large floats do
// not lose digits.
double centreX(const RtreeEntry& e) {
    return static_cast<double>(e.minX) + e.maxX;
}

double centreY(const RtreeEntry& e) {
    return static_cast<double>(e.minY) + e.maxY;
}

// One level: its cells cut into nodes of capacity cells, the last maybe
// fewer, in vertical slices by x and each slice by y, so that a node holds
// near cells.
std::vector<Node> tile(std::vector<RtreeEntry> cells, std::size_t capacity) {
    const std::size_t nodes = (cells.size() + capacity - 1) / capacity;
    // With 10 cells and a capacity of 2: 5 nodes, 3 slices, 6 cells to a slice, so slices of 6 and
    // 4 cells give 3 + 2 nodes. A slice holds a whole number of full nodes, so only the very last
    // node can be short.
    const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const std::size_t sliceCells = slices * capacity;
    std::stable_sort(cells.begin(), cells.end(), [](const RtreeEntry& a, const RtreeEntry& b) {
        return centreX(a) < centreX(b);
    });
    std::vector<Node> out;
    for (std::size_t s = 0; s < cells.size(); s += sliceCells) {
        const std::size_t end = std::min(cells.size(), s + sliceCells);
        std::stable_sort(
            cells.begin() + static_cast<std::ptrdiff_t>(s),
            cells.begin() + static_cast<std::ptrdiff_t>(end),
            [](const RtreeEntry& a, const RtreeEntry& b) { return centreY(a) < centreY(b); });
        for (std::size_t first = s; first < end; first += capacity) {
            const std::size_t last = std::min(end, first + capacity);
            out.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(first),
                             cells.begin() + static_cast<std::ptrdiff_t>(last));
        }
    }
    return out;
}

// The node must not be empty; tile makes no empty ones.
RtreeEntry boundsOf(const Node& node, int64_t number) {
    RtreeEntry b = node.front();
    b.id = number;
    for (const RtreeEntry& c : node) {
        b.minX = std::min(b.minX, c.minX);
        b.maxX = std::max(b.maxX, c.maxX);
        b.minY = std::min(b.minY, c.minY);
        b.maxY = std::max(b.maxY, c.maxY);
    }
    return b;
}

void putBigEndian(std::string& blob, std::size_t at, uint64_t value, std::size_t bytes) {
    // Fills from the last byte back, lowest bits first: 300 in two bytes becomes 1, 44.
    for (std::size_t k = bytes; k-- > 0;) {
        blob[at + k] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
}

std::string blobOf(const Node& node, std::size_t nodeBytes, std::size_t depth) {
    // Cells beyond the node's own stay zero bytes, and the blob has its full size however few
    // cells it holds.
    std::string blob(nodeBytes, '\0');
    putBigEndian(blob, 0, depth, 2);
    putBigEndian(blob, 2, node.size(), 2);
    for (std::size_t i = 0; i < node.size(); ++i) {
        const RtreeEntry& c = node[i];
        const std::size_t at = HeaderBytes + i * CellBytes;
        putBigEndian(blob, at, static_cast<uint64_t>(c.id), 8);
        const float coordinates[] = {c.minX, c.maxX, c.minY, c.maxY};
        for (std::size_t k = 0; k < 4; ++k)
            putBigEndian(blob, at + 8 + 4 * k, std::bit_cast<uint32_t>(coordinates[k]), 4);
    }
    return blob;
}

}  // namespace

float rtreeMinimum(double value) {
    auto f = static_cast<float>(value);
    // 0.1 becomes the float 0.1000000015, which is above it, so it is stepped down to about
    // 0.099999987. A negative value moves down by growing in magnitude, hence the choice of
    // factor.
    if (f > value) f = static_cast<float>(value * (value < 0 ? AwayFromZero : TowardZero));
    return f;
}

float rtreeMaximum(double value) {
    auto f = static_cast<float>(value);
    // 16777217 has no float of its own and becomes 16777216, which is below it; the step gives
    // 16777220.
    if (f < value) f = static_cast<float>(value * (value < 0 ? TowardZero : AwayFromZero));
    return f;
}

PackedRtree packRtree(std::vector<RtreeEntry> entries, std::size_t nodeBytes) {
    PackedRtree tree;
    if (entries.empty()) return tree;
    const std::size_t capacity = (nodeBytes - HeaderBytes) / CellBytes;
    // Below HeaderBytes the unsigned subtraction above wraps to a huge capacity, so that case is
    // tested separately. With a capacity of 1 the levels would never shrink to a single root.
    if (nodeBytes < HeaderBytes || capacity < 2)
        throw std::invalid_argument("R-tree nodes of " + std::to_string(nodeBytes) + " bytes");
    // The number of nodes of each level, from the leaves up to the root.
    std::vector<std::size_t> sizes = {(entries.size() + capacity - 1) / capacity};
    while (sizes.back() > 1) sizes.push_back((sizes.back() + capacity - 1) / capacity);
    std::size_t total = 0;
    for (std::size_t size : sizes) total += size;
    // Sized beforehand because the root, made last, goes into the first place.
    tree.nodes.resize(total);
    // Node k of them all, leaves first, is node k + 2; the root is node 1.
    std::size_t below = 0;
    std::vector<RtreeEntry> cells = std::move(entries);
    for (std::size_t level = 0; level < sizes.size(); ++level) {
        std::vector<Node> nodes = tile(std::move(cells), capacity);
        cells.clear();
        const bool root = level + 1 == sizes.size();
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            // Five entries at a capacity of 2 give levels of 3, 2 and 1 nodes: leaves 2 to 4, then
            // 5 and 6, then the root as 1.
            const auto number = static_cast<int64_t>(root ? 1 : below + j + 2);
            for (const RtreeEntry& c : nodes[j]) {
                if (level == 0)
                    tree.entryNodes.emplace_back(c.id, number);
                else
                    tree.parents.emplace_back(c.id, number);
            }
            tree.nodes[static_cast<std::size_t>(number) - 1] =
                blobOf(nodes[j], nodeBytes, root ? level : 0);
            cells.push_back(boundsOf(nodes[j], number));
        }
        below += nodes.size();
    }
    return tree;
}

}  // namespace trelvane::gis
