/*
 * Builds a layer's R-tree in bulk, beside the writing of its features. add reduces a feature's
 * vertices to an envelope and gathers it in entries_; finish then creates the virtual table, has
 * packRtree lay out the nodes and writes them as SQL text. The registration row and the triggers
 * follow. finish is for one call after the last add, as its CREATE statements would fail on a
 * second. The object holds references to the file name, dataset and layer, which must outlive it.
 */
#include "gis/gpkg_spatial_index.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>

#include "gis/gis_error.h"

namespace trelvane::gis {

namespace {

// Rows per INSERT statement: a few statements per layer rather than one per
// row, each of some tens of KB of text.
constexpr std::size_t RowsPerStatement = 1000;
// Fewer than the rows above because a node's blob is long: in hex it takes two characters a byte,
// so 32 nodes of 1,000 bytes make about 64 KB.
constexpr std::size_t NodesPerStatement = 32;

// Room for two cells: SQLite's nodes, of a page less 64 bytes, have more.
constexpr std::size_t MinimumNodeBytes = 4 + 2 * 24;

// A quote inside the text is doubled, which is SQL's escape for names and strings alike: a"b
// becomes "a""b" as an identifier.
std::string quoted(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

std::string identifier(const std::string& name) {
    return quoted(name, '"');
}

std::string literal(const std::string& text) {
    return quoted(text, '\'');
}

void appendHex(std::string& sql, const std::string& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    sql += "X'";
    for (char c : bytes) {
        // char may be signed, and a byte of 128 or more would then give a negative index into
        // Digits. The byte 175 is written as AF.
        auto b = static_cast<unsigned char>(c);
        sql += Digits[b >> 4];
        sql += Digits[b & 15];
    }
    sql += '\'';
}

// INSERT statements of the rows, each written by row into the statement.
template <typename Rows, typename AppendRow>
std::vector<std::string> insertsOf(const std::string& table, const Rows& rows,
                                   std::size_t perStatement, AppendRow appendRow) {
    // 2,500 rows at 1,000 a statement give three statements, the last of 500 rows. No rows give no
    // statement, so an INSERT without values is not produced.
    std::vector<std::string> statements;
    for (std::size_t first = 0; first < rows.size(); first += perStatement) {
        std::string sql = "INSERT INTO " + table + " VALUES ";
        const std::size_t last = std::min(rows.size(), first + perStatement);
        for (std::size_t i = first; i < last; ++i) {
            sql += i == first ? "(" : ",(";
            appendRow(sql, rows[i]);
            sql += ')';
        }
        statements.push_back(std::move(sql));
    }
    return statements;
}

using NumberedNode = std::pair<int64_t, const std::string*>;

// The number comes before the blob because the INSERT names no columns and so follows the order of
// the node table, nodeno then data.
void appendNode(std::string& sql, const NumberedNode& node) {
    sql += std::to_string(node.first);
    sql += ',';
    appendHex(sql, *node.second);
}

std::vector<std::string> insertsOfPairs(const std::string& table,
                                        const std::vector<std::pair<int64_t, int64_t>>& pairs) {
    // The pair's order is likewise the table's column order: node then parent in the _parent
    // table, row then node in the _rowid table.
    return insertsOf(table, pairs, RowsPerStatement, [](std::string& sql, const auto& p) {
        sql += std::to_string(p.first);
        sql += ',';
        sql += std::to_string(p.second);
    });
}

// The names that the index's SQL is put together from, worked out once for finish and triggers.
struct IndexNames {
    std::string table;  // all quoted for SQL
    std::string column;
    std::string fid;
    std::string rtree;
    std::string rtreeName;  // unquoted, for the trigger and shadow table names
};

IndexNames indexNames(OGRLayer& layer) {
    std::string table = layer.GetName();
    std::string column = layer.GetGeometryColumn();
    // A suffix such as _node has to go inside the quotes, so the bare name is kept beside the
    // quoted one. Table pipes with column geom gives rtree_pipes_geom.
    std::string rtree = "rtree_" + table + "_" + column;
    return {identifier(table), identifier(column), identifier(layer.GetFIDColumn()),
            identifier(rtree), rtree};
}

// The table and the row as the GDAL driver writes them.
std::vector<std::string> registration(OGRLayer& layer) {
    // The table may exist already from another layer, hence IF NOT EXISTS. The row is inserted
    // without such a test and is held unique by ge_tce, so this runs once for a layer.
    return {
        "CREATE TABLE IF NOT EXISTS gpkg_extensions (table_name TEXT,column_name TEXT,"
        "extension_name TEXT NOT NULL,definition TEXT NOT NULL,scope TEXT NOT NULL,"
        "CONSTRAINT ge_tce UNIQUE (table_name, column_name, extension_name))",
        "INSERT INTO gpkg_extensions (table_name,column_name,extension_name,definition,scope) "
        "VALUES (" +
            literal(layer.GetName()) + ", " + literal(layer.GetGeometryColumn()) +
            ", 'gpkg_rtree_index', 'http://www.geopackage.org/spec120/#extension_rtree', "
            "'write-only')"};
}

// The GeoPackage standard's triggers, in the GDAL driver's text, which keep
// the index right through later edits.
std::vector<std::string> triggers(const IndexNames& n) {
    const std::string& c = n.column;
    auto trigger = [&n](const char* suffix) {
        return "CREATE TRIGGER " + identifier(n.rtreeName + suffix) + " AFTER ";
    };
    // This piece ends with END and deleteOld does not, so that _update3 can put the delete before
    // the insert within one trigger body.
    const std::string insertNew = "INSERT OR REPLACE INTO " + n.rtree + " VALUES (NEW." + n.fid +
                                  ",ST_MinX(NEW." + c + "), ST_MaxX(NEW." + c + "),ST_MinY(NEW." +
                                  c + "), ST_MaxY(NEW." + c + ")); END";
    const std::string deleteOld = "DELETE FROM " + n.rtree + " WHERE id = OLD." + n.fid + ";";
    const std::string sameFid = " WHEN OLD." + n.fid + " = NEW." + n.fid;
    const std::string otherFid = " WHEN OLD." + n.fid + " != NEW." + n.fid;
    const std::string present = " AND (NEW." + c + " NOTNULL AND NOT ST_IsEmpty(NEW." + c + "))";
    const std::string absent = " AND (NEW." + c + " ISNULL OR ST_IsEmpty(NEW." + c + "))";
    // The four update triggers divide the cases by whether the fid stays the same and whether the
    // new geometry has an extent. Same fid: replace the entry or delete it. Changed fid: delete
    // the old entry and insert the new, or delete under both fids.
    return {
        trigger("_insert") + "INSERT ON " + n.table + " WHEN (new." + c +
            " NOT NULL AND NOT ST_IsEmpty(NEW." + c + ")) BEGIN " + insertNew,
        trigger("_update1") + "UPDATE OF " + c + " ON " + n.table + sameFid + present + " BEGIN " +
            insertNew,
        trigger("_update2") + "UPDATE OF " + c + " ON " + n.table + sameFid + absent + " BEGIN " +
            deleteOld + " END",
        trigger("_update3") + "UPDATE ON " + n.table + otherFid + present + " BEGIN " + deleteOld +
            " " + insertNew,
        trigger("_update4") + "UPDATE ON " + n.table + otherFid + absent + " BEGIN DELETE FROM " +
            n.rtree + " WHERE id IN (OLD." + n.fid + ", NEW." + n.fid + "); END",
        trigger("_delete") + "DELETE ON " + n.table + " WHEN old." + c + " NOT NULL BEGIN " +
            deleteOld + " END",
    };
}

}  // namespace

bool LayerSpatialIndex::add(int64_t featureId, std::span<const Vertex> vertices) {
    if (vertices.empty()) return true;
    // As GDAL's envelope: the first vertex, widened by each later one, so
    // that a later NaN is passed over.
    double minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    // std::min and std::max keep their first argument when the comparison is false, as it is with
    // NaN. That is why the running bound stands first.
    for (const Vertex& v : vertices.subspan(1)) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // A NaN in the first vertex is still in the bounds here, and an infinite x or y in whichever
    // vertex has become a bound. z is not looked at.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY))
        return false;
    // The bounds stand in the order of the virtual table's columns: id, minx, maxx, miny, maxy.
    entries_.push_back({featureId, rtreeMinimum(minX), rtreeMaximum(maxX), rtreeMinimum(minY),
                        rtreeMaximum(maxY)});
    return true;
}

// The R-tree's nodes are written straight into the module's own tables, as
// SQLite's documented storage of it has them; SQLite reads them as its own.
void LayerSpatialIndex::finish() const {
    const IndexNames names = indexNames(layer_);
    // Creating the virtual table also makes its _node, _parent and _rowid tables and stores an
    // empty root as node 1.
    execute("CREATE VIRTUAL TABLE " + names.rtree + " USING rtree(id, minx, maxx, miny, maxy)");
    const std::string nodeTable = identifier(names.rtreeName + "_node");
    // The size of a node is SQLite's choice, so it is read from that empty root; the packed nodes
    // must match it.
    const auto nodeBytes = static_cast<std::size_t>(
        queryInteger("SELECT length(data) FROM " + nodeTable + " WHERE nodeno = 1"));
    // The least is 4 + 2 * 24 = 52 bytes. A query that gives 0 is stopped here as well.
    if (nodeBytes < MinimumNodeBytes)
        throw GisError(file_ + ": cannot build the spatial index of layer " + layer_.GetName() +
                       ": R-tree nodes of " + std::to_string(nodeBytes) + " bytes");
    const PackedRtree tree = packRtree(entries_, nodeBytes);
    // With no nodes to write, SQLite's own empty root stays. Otherwise the root's row is there
    // already and takes an UPDATE, where the other nodes are inserted.
    if (!tree.nodes.empty()) {
        std::string root = "UPDATE " + nodeTable + " SET data = ";
        appendHex(root, tree.nodes.front());
        execute(root + " WHERE nodeno = 1");
    }
    // Node numbers start at 1, so nodes[1] is stored as node 2. The pairs point into tree.nodes,
    // which must not change while they are in use.
    std::vector<NumberedNode> others;
    for (std::size_t i = 1; i < tree.nodes.size(); ++i)
        others.emplace_back(static_cast<int64_t>(i + 1), &tree.nodes[i]);
    for (const std::string& sql : insertsOf(nodeTable, others, NodesPerStatement, appendNode))
        execute(sql);
    for (const std::string& sql :
         insertsOfPairs(identifier(names.rtreeName + "_parent"), tree.parents))
        execute(sql);
    for (const std::string& sql :
         insertsOfPairs(identifier(names.rtreeName + "_rowid"), tree.entryNodes))
        execute(sql);
    for (const std::string& sql : registration(layer_)) execute(sql);
    // The features are in the table by now, so the triggers do not fire for them and act on later
    // edits.
    for (const std::string& sql : triggers(names)) execute(sql);
}

int64_t LayerSpatialIndex::queryInteger(const std::string& sql) const {
    CPLErrorReset();
    OGRLayer* result = dataset_.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    OGRFeatureUniquePtr row(result != nullptr ? result->GetNextFeature() : nullptr);
    // The value is taken before the result set is released, and the release comes before the error
    // is raised, so that a failure does not leak it.
    const int64_t value = row ? row->GetFieldAsInteger64(0) : 0;
    if (result != nullptr) dataset_.ReleaseResultSet(result);
    if (!row)
        raiseGdalError(file_,
                       std::string("cannot build the spatial index of layer ") + layer_.GetName());
    return value;
}

void LayerSpatialIndex::execute(const std::string& sql) const {
    // ExecuteSQL returns null for a statement without rows as well as for a failure, so the error
    // state is what tells them apart. It is reset first to keep an older error from being taken
    // for this one; a warning does not count as failure.
    CPLErrorReset();
    OGRLayer* result = dataset_.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (result != nullptr) dataset_.ReleaseResultSet(result);
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        raiseGdalError(file_,
                       std::string("cannot build the spatial index of layer ") + layer_.GetName());
}

}  // namespace trelvane::gis
