#include "gis/gpkg_spatial_index.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gis/gis_error.h"

namespace trelvane::gis {

namespace {

// Rows per INSERT statement: batches small enough that the last one, which
// follows the last feature, is soon written, and large enough that a layer
// takes few statements.
constexpr std::size_t RowsPerStatement = 128;

// GDAL takes a statement with "insert into " and a layer's name in it for
// one that adds features to that layer and forgets the layer's feature
// count; the line break after INTO keeps the index's rows from being taken
// for features while the layer is being written.
constexpr const char* InsertInto = "INSERT INTO\n";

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

// As a real literal even when integral, so that -0.0 keeps its sign. SQLite
// 3.40 reads 17 digits back to the same double down to about 1e-290, and
// below that to one whose 32-bit float in the R-tree is the same.
void appendReal(std::string& sql, double value) {
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, "%.17g", value);
    sql.append(digits, static_cast<std::size_t>(n));
    if (std::string_view(digits).find_first_of(".e") == std::string_view::npos) sql += ".0";
}

struct IndexNames {
    std::string table;  // all quoted for SQL
    std::string column;
    std::string fid;
    std::string rtree;
    std::string rtreeName;  // unquoted, for the trigger names
};

IndexNames indexNames(OGRLayer& layer) {
    std::string table = layer.GetName();
    std::string column = layer.GetGeometryColumn();
    std::string rtree = "rtree_" + table + "_" + column;
    return {identifier(table), identifier(column), identifier(layer.GetFIDColumn()),
            identifier(rtree), rtree};
}

// The table and the row as the GDAL driver writes them.
std::vector<std::string> registration(OGRLayer& layer) {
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
    const std::string insertNew = "INSERT OR REPLACE INTO " + n.rtree + " VALUES (NEW." + n.fid +
                                  ",ST_MinX(NEW." + c + "), ST_MaxX(NEW." + c + "),ST_MinY(NEW." +
                                  c + "), ST_MaxY(NEW." + c + ")); END";
    const std::string deleteOld = "DELETE FROM " + n.rtree + " WHERE id = OLD." + n.fid + ";";
    const std::string sameFid = " WHEN OLD." + n.fid + " = NEW." + n.fid;
    const std::string otherFid = " WHEN OLD." + n.fid + " != NEW." + n.fid;
    const std::string present = " AND (NEW." + c + " NOTNULL AND NOT ST_IsEmpty(NEW." + c + "))";
    const std::string absent = " AND (NEW." + c + " ISNULL OR ST_IsEmpty(NEW." + c + "))";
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

LayerSpatialIndex::LayerSpatialIndex(const std::string& file, GDALDataset& dataset, OGRLayer& layer)
    : file_(file), dataset_(dataset), layer_(layer) {
    execute("CREATE VIRTUAL TABLE " + indexNames(layer_).rtree +
            " USING rtree(id, minx, maxx, miny, maxy)");
}

bool LayerSpatialIndex::add(int64_t featureId, std::span<const Vertex> vertices) {
    if (vertices.empty()) return true;
    // As GDAL's envelope: the first vertex, widened by each later one, so
    // that a later NaN is passed over.
    Row row{featureId, vertices[0].x, vertices[0].x, vertices[0].y, vertices[0].y};
    for (const Vertex& v : vertices.subspan(1)) {
        row.minX = std::min(row.minX, v.x);
        row.maxX = std::max(row.maxX, v.x);
        row.minY = std::min(row.minY, v.y);
        row.maxY = std::max(row.maxY, v.y);
    }
    if (!std::isfinite(row.minX) || !std::isfinite(row.maxX) || !std::isfinite(row.minY) ||
        !std::isfinite(row.maxY))
        return false;
    rows_.push_back(row);
    if (rows_.size() == RowsPerStatement) writeRows();
    return true;
}

void LayerSpatialIndex::writeRows() {
    if (rows_.empty()) return;
    std::string sql = InsertInto + indexNames(layer_).rtree + " VALUES ";
    for (const Row& row : rows_) {
        sql += &row == rows_.data() ? "(" : ",(";
        sql += std::to_string(row.id);
        for (double value : {row.minX, row.maxX, row.minY, row.maxY}) {
            sql += ',';
            appendReal(sql, value);
        }
        sql += ')';
    }
    execute(sql);
    rows_.clear();
}

void LayerSpatialIndex::finish() {
    writeRows();
    for (const std::string& sql : registration(layer_)) execute(sql);
    for (const std::string& sql : triggers(indexNames(layer_))) execute(sql);
}

void LayerSpatialIndex::execute(const std::string& sql) const {
    CPLErrorReset();
    OGRLayer* result = dataset_.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (result != nullptr) dataset_.ReleaseResultSet(result);
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        raiseGdalError(file_,
                       std::string("cannot build the spatial index of layer ") + layer_.GetName());
}

}  // namespace trelvane::gis
