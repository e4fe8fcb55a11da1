/*
 * Reads one layer of a vector file into sections, each an id with its points, for surveys (which
 * need levels) and for cut lines (which do not). Both public functions go through readLayer, which
 * opens the file, chooses the layer and hands it to a LayerReader. The reader looks up its fields
 * first, then walks the features once; the first feature decides whether the layer is one of lines
 * or of points. A line becomes a section at once, while points are gathered by section id and put
 * in order after the last feature. Input that does not fit raises a GisError that names the file
 * and, where known, the layer and feature.
 */
#include "gis/survey_layer.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "gis/crs_definition.h"
#include "gis/gdal_registration.h"
#include "gis/gis_error.h"

namespace trelvane::gis {

namespace {

constexpr const char* XNames = "x,easting,east,lon,long,longitude,xcoord,x_coord";
constexpr const char* YNames = "y,northing,north,lat,latitude,ycoord,y_coord";
constexpr const char* ZNames = "z,elevation,elev,height,level,zcoord,z_coord,altitude";
constexpr const char* ZAttributeNames[] = {"z", "elevation", "height", "elev"};

// Null when GDAL cannot open the file; the caller has to test for it.
GDALDatasetUniquePtr openVector(const std::string& path, char** openOptions) {
    return GDALDatasetUniquePtr(GDALDataset::FromHandle(
        GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, openOptions, nullptr)));
}

// A CSV of points is reopened with the column names of x, y and z, so that its
// rows become points with a z.
GDALDatasetUniquePtr openSurveyFile(const std::string& path) {
    registerGdal();
    // Clears what earlier GDAL calls left behind, so that an error found after a failed open comes
    // from this one.
    CPLErrorReset();
    GDALDatasetUniquePtr dataset = openVector(path, nullptr);
    if (!dataset) {
        throw GisError(path + ": cannot open as a vector file: " + whyNotOpened(path, "vector"));
    }
    if (EQUAL(dataset->GetDriver()->GetDescription(), "CSV")) {
        // Closes the first handle before the same file is opened again.
        dataset.reset();
        CPLStringList options;
        options.SetNameValue("X_POSSIBLE_NAMES", XNames);
        options.SetNameValue("Y_POSSIBLE_NAMES", YNames);
        options.SetNameValue("Z_POSSIBLE_NAMES", ZNames);
        dataset = openVector(path, options.List());
        if (!dataset) raiseGdalError(path, "cannot open as a CSV file");
    }
    return dataset;
}

std::string layerNames(GDALDataset& dataset) {
    std::string names;
    for (OGRLayer* layer : dataset.GetLayers()) {
        if (!names.empty()) names += ", ";
        names += layer->GetName();
    }
    return names;
}

// A layer asked for by name must exist; without a name the file must have exactly one, as picking
// among several would be a guess. The layer belongs to the dataset, which must stay open while the
// reference is in use.
OGRLayer& chooseLayer(GDALDataset& dataset, const VectorRequest& request) {
    if (!request.layerName.empty()) {
        OGRLayer* layer = dataset.GetLayerByName(request.layerName.c_str());
        if (layer == nullptr) {
            throw GisError(request.path + ": no layer " + request.layerName + " (it has " +
                           layerNames(dataset) + ")");
        }
        return *layer;
    }
    int count = dataset.GetLayerCount();
    if (count == 0) throw GisError(request.path + ": no vector layer in the file");
    if (count > 1) {
        throw GisError(request.path + ": " + std::to_string(count) + " layers (" +
                       layerNames(dataset) + "): choose one with " + request.names.layer);
    }
    return *dataset.GetLayer(0);
}

// Empty when the layer has no CRS.
std::string layerCrsWkt(OGRLayer& layer) {
    const OGRSpatialReference* crs = layer.GetSpatialRef();
    return crs == nullptr ? std::string() : wktOf(*crs);
}

// Where a message about the layer, or one of its features, applies.
struct LayerPlace {
    std::string path;
    std::string layer;

    std::string of() const { return path + ", layer " + layer; }
    // For example "river.gpkg, layer axes, feature 3 (section id P12)".
    std::string ofFeature(GIntBig feature, const std::string& id) const {
        return of() + ", feature " + std::to_string(feature) + " (section id " + id + ")";
    }
};

// Never returns -1: a missing field raises an error that lists the fields there are. calledIn is
// how the message names the setting that asked for the field.
int requiredField(OGRLayer& layer, const std::string& name, const LayerPlace& place,
                  const std::string& calledIn) {
    OGRFeatureDefn* definition = layer.GetLayerDefn();
    int index = definition->GetFieldIndex(name.c_str());
    if (index >= 0) return index;
    std::string fields;
    for (int i = 0; i < definition->GetFieldCount(); ++i) {
        if (i > 0) fields += ", ";
        fields += definition->GetFieldDefn(i)->GetNameRef();
    }
    throw GisError(place.of() + ": no field " + name + " (" + calledIn + "); its fields are " +
                   (fields.empty() ? "none" : fields));
}

// The order of the names is their priority; -1 when the layer has none of them.
int firstFieldOf(OGRLayer& layer, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        int index = layer.GetLayerDefn()->GetFieldIndex(name);
        if (index >= 0) return index;
    }
    return -1;
}

// Without an id field the feature's FID serves as id. A null value gives an empty id, which read()
// refuses only when a section field was asked for.
std::string idOf(const OGRFeature& feature, int idField) {
    if (idField < 0) return std::to_string(feature.GetFID());
    if (!feature.IsFieldSetAndNotNull(idField)) return "";
    return feature.GetFieldAsString(idField);
}

// NaN and infinities stop here, so the points that go into sections are finite.
SurveyPoint checkedPoint(double x, double y, double z, const std::string& where) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        throw GisError(where + ": a coordinate or level that is not a finite number");
    }
    return {x, y, z};
}

// Takes only what shapeOf has accepted as lines, since anything but a LineString is cast to a
// MultiLineString. One with a single part counts as that line; one with no part is refused like
// one with several. The line returned still belongs to the geometry.
const OGRLineString* singleLine(const OGRGeometry& geometry, const std::string& where) {
    OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbLineString) return geometry.toLineString();
    const OGRMultiLineString* lines = geometry.toMultiLineString();
    if (lines->getNumGeometries() != 1) {
        throw GisError(where + ": a MultiLineString of " +
                       std::to_string(lines->getNumGeometries()) +
                       " parts; a section must be one line");
    }
    return lines->getGeometryRef(0);
}

std::vector<SurveyPoint> lineVertices(const OGRGeometry& geometry, bool needZ,
                                      const std::string& where) {
    if (needZ && !geometry.Is3D()) throw GisError(where + ": the line has no z");
    const OGRLineString* line = singleLine(geometry, where);
    std::vector<SurveyPoint> points;
    points.reserve(static_cast<std::size_t>(line->getNumPoints()));
    for (int i = 0; i < line->getNumPoints(); ++i) {
        // Cut lines get level 0, even where the file has a z.
        double z = needZ ? line->getZ(i) : 0.0;
        points.push_back(checkedPoint(line->getX(i), line->getY(i), z, where));
    }
    return points;
}

SurveyShape shapeOf(const OGRGeometry& geometry, const std::string& where) {
    // Flattening drops the Z and M variants, so a LineString Z counts as a LineString. A
    // MultiPoint is refused, unlike a MultiLineString.
    OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbLineString || type == wkbMultiLineString) return SurveyShape::lines;
    if (type == wkbPoint) return SurveyShape::points;
    throw GisError(where + ": a " + OGRGeometryTypeToName(geometry.getGeometryType()) +
                   ", not a line or a point");
}

const char* shapeName(SurveyShape shape) {
    return shape == SurveyShape::lines ? "line" : "point";
}

// Points of one section, with the order field's value of each.
struct PointGroup {
    SurveySection section;
    // Runs parallel to section.points, value i belonging to point i; stays empty without an order
    // field.
    std::vector<double> orderValues;
};

// Good for one read(): the groups fill up as features are read and are moved out at the end. The
// layer and the request are held by reference and must outlive the reader.
class LayerReader {
  public:
    LayerReader(OGRLayer& layer, const VectorRequest& request, bool needZ)
        : layer_(layer), request_(request), needZ_(needZ), place_{request.path, layer.GetName()} {
        // Fields are looked up before any feature is read, so a wrong field name is reported even
        // for a layer without features.
        if (!request.sectionField.empty()) {
            sectionField_ =
                requiredField(layer, request.sectionField, place_, request.names.sectionField);
        }
        if (!request.orderField.empty()) {
            orderField_ =
                requiredField(layer, request.orderField, place_, request.names.orderField);
        }
        zField_ = -1;
        // The first name found wins: with both "elevation" and "height", the level comes from
        // "elevation". Only points without a z of their own use it.
        for (const char* name : ZAttributeNames) {
            zField_ = layer.GetLayerDefn()->GetFieldIndex(name);
            if (zField_ >= 0) break;
        }
        // A name or id field found this way only labels the sections; it does not let points be
        // grouped, which takes a section field.
        idField_ = sectionField_ >= 0 ? sectionField_ : firstFieldOf(layer, {"name", "id"});
    }

    SurveyLayer read() {
        // The shape is provisional until the first feature sets it.
        SurveyLayer result{
            request_.path, layer_.GetName(), layerCrsWkt(layer_), SurveyShape::lines, {}};
        layer_.ResetReading();
        bool shapeKnown = false;
        GIntBig ordinal = 0;
        for (const OGRFeatureUniquePtr& feature : layer_) {
            std::string id = idOf(*feature, idField_);
            // The number in messages counts features from 1 in reading order; it is not the FID.
            std::string where = place_.ofFeature(++ordinal, id);
            const OGRGeometry* geometry = feature->GetGeometryRef();
            if (geometry == nullptr) throw GisError(where + ": no geometry");
            SurveyShape shape = shapeOf(*geometry, where);
            if (!shapeKnown) {
                result.shape = shape;
                shapeKnown = true;
                // Checked here because only the first feature tells that the layer holds points.
                if (shape == SurveyShape::points) checkPointsCanBeGrouped();
            } else if (shape != result.shape) {
                throw GisError(where + ": a " + shapeName(shape) + " among " +
                               shapeName(result.shape) + "s");
            }
            if (sectionField_ >= 0 && id.empty()) throw GisError(where + ": no section id");
            if (shape == SurveyShape::lines) {
                // Each line is a section of its own, with its vertices in file order; two lines
                // with the same id are not joined.
                result.sections.push_back({id, lineVertices(*geometry, needZ_, where)});
            } else {
                addPoint(*feature, *geometry->toPoint(), id, where);
            }
        }
        if (!shapeKnown) throw GisError(place_.of() + ": no features");
        // Points of one section may lie scattered through the file, so their sections are complete
        // only now.
        if (result.shape == SurveyShape::points) result.sections = orderedGroups();
        return result;
    }

  private:
    void checkPointsCanBeGrouped() const {
        // needZ_ is false only for cut lines, so it also tells which kind of layer was asked for.
        if (!needZ_) throw GisError(place_.of() + ": cut lines must be lines, not points");
        if (sectionField_ < 0) {
            throw GisError(place_.of() +
                           ": the survey is made of points; name the field that groups them "
                           "into sections with " +
                           request_.names.sectionField);
        }
    }

    void addPoint(const OGRFeature& feature, const OGRPoint& point, const std::string& id,
                  const std::string& where) {
        double z = 0;
        // The geometry's own z goes before the attribute: a Point Z at 12.5 with an elevation of
        // 13 gets 12.5. A null attribute counts as missing rather than as level 0.
        if (point.Is3D()) {
            z = point.getZ();
        } else if (zField_ >= 0 && feature.IsFieldSetAndNotNull(zField_)) {
            z = feature.GetFieldAsDouble(zField_);
        } else {
            throw GisError(where + ": the point has no z (neither a Point Z nor a z attribute)");
        }
        // The map gives a section's place in groups_, which keeps sections in the order their ids
        // first appear. An index stays valid when groups_ grows, where a pointer would not.
        auto [entry, added] = groupIndex_.try_emplace(id, groups_.size());
        if (added) groups_.push_back({{id, {}}, {}});
        PointGroup& group = groups_[entry->second];
        group.section.points.push_back(checkedPoint(point.getX(), point.getY(), z, where));
        if (orderField_ >= 0) group.orderValues.push_back(feature.GetFieldAsDouble(orderField_));
    }

    std::vector<SurveySection> orderedGroups() {
        std::vector<SurveySection> sections;
        for (PointGroup& group : groups_) {
            if (orderField_ >= 0) sortByOrderField(group);
            sections.push_back(std::move(group.section));
        }
        return sections;
    }

    static void sortByOrderField(PointGroup& group) {
        // Sorts indices rather than the points, as the values sit in a separate vector: values 30,
        // 10, 20 give the order 1, 2, 0. Points with equal values keep their file order.
        std::vector<std::size_t> order(group.orderValues.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return group.orderValues[a] < group.orderValues[b];
        });
        std::vector<SurveyPoint> sorted;
        for (std::size_t i : order) sorted.push_back(group.section.points[i]);
        group.section.points = std::move(sorted);
    }

    OGRLayer& layer_;
    const VectorRequest& request_;
    bool needZ_;
    LayerPlace place_;
    // For the field indices below, -1 means there is no such field.
    int sectionField_ = -1;
    int orderField_ = -1;
    int zField_ = -1;
    int idField_ = -1;
    std::vector<PointGroup> groups_;
    std::map<std::string, std::size_t> groupIndex_;
};

SurveyLayer readLayer(const VectorRequest& request, bool needZ) {
    // Held here until read() has finished, because the layer lives inside it.
    GDALDatasetUniquePtr dataset = openSurveyFile(request.path);
    return LayerReader(chooseLayer(*dataset, request), request, needZ).read();
}

}  // namespace

SurveyLayer readSurveyLayer(const VectorRequest& request) {
    return readLayer(request, true);
}

SurveyLayer readCutLines(const VectorRequest& request) {
    // Tested before the file is opened: without the field, a line's id would fall back to a name,
    // an id or the FID, which need not match any section of the survey.
    if (request.sectionField.empty()) {
        throw GisError(request.path + ": cut lines are matched to sections on " +
                       request.names.sectionField + ", which is not given");
    }
    return readLayer(request, false);
}

}  // namespace trelvane::gis
