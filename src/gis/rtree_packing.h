// An R-tree packed whole from its entries, as SQLite's rtree module stores
// one: fixed-size node blobs, node 1 the root, and the tables that map each
// entry and each node to the node that holds it. Packing sort-tile-recursive
// fills every node but the last of each level and keeps near entries in one
// node, in a fraction of the time of inserting the entries one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace trelvane::gis {

// A coordinate as the rtree module keeps it, a 32-bit float: a minimum
// rounded down, a maximum up, by SQLite's own steps. Finite values only.
float rtreeMinimum(double value);
float rtreeMaximum(double value);

struct RtreeEntry {
    int64_t id;
    float minX, maxX, minY, maxY;
};

struct PackedRtree {
    std::vector<std::string> nodes;                    // the blob of node i + 1, so the root first
    std::vector<std::pair<int64_t, int64_t>> parents;  // (node, its parent), but the root
    std::vector<std::pair<int64_t, int64_t>> entryNodes;  // (entry id, its leaf)
};

// nodeBytes is the size of the rtree's node blobs, that of its root node;
// no entries give no nodes.
PackedRtree packRtree(std::vector<RtreeEntry> entries, std::size_t nodeBytes);

}  // namespace trelvane::gis
