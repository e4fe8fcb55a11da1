/*
 * Compares PlanTransform with a projection computed here by series, so that a mistake in using
 * PROJ, such as swapped axes, cannot hide in the expected values. Each place goes from longitude
 * and latitude to the grid, is checked against project, and is taken back by the opposite
 * transform. A second test covers failures: unreadable systems stop the constructor, and a point
 * that cannot be projected stops apply without changing the list.
 */
#include "gis/crs_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gis/crs_definition.h"
#include "gis/gis_error.h"

namespace trelvane::gis {
namespace {

constexpr double Deg = 3.14159265358979323846 / 180;

// What differs between the two grids; the semi-major axis and the scale on the meridian are the
// same for both and stand below as constants. Angles are in degrees, lengths in metres.
struct TransverseMercator {
    double inverseFlattening;
    double centralMeridian;
    double falseEasting;
    double falseNorthing;
};
constexpr double SemiMajorAxis = 6378137;
constexpr double ScaleOnMeridian = 0.9996;
// GRS80 and the New Zealand Transverse Mercator 2000 grid; WGS 84 and UTM zone 59 south.
constexpr TransverseMercator Nztm{298.257222101, 173, 1600000, 10000000};
constexpr TransverseMercator Utm59South{298.257223563, 171, 500000, 10000000};

// The oracle, independent of PROJ: Krueger's series for the transverse Mercator projection to
// the third order in the third flattening n, within 0.1 mm over a zone.
PlanPoint project(const TransverseMercator& grid, double longitude, double latitude) {
    // For GRS80 f is about 0.0033528 and n about 0.0016792; the series below run in powers of n,
    // so their terms shrink quickly.
    const double f = 1 / grid.inverseFlattening;
    const double n = f / (2 - f);
    const double rectifyingRadius = SemiMajorAxis / (1 + n) * (1 + n * n / 4);
    const double alpha[3] = {n / 2 - 2 * n * n / 3 + 5 * n * n * n / 16,
                             13 * n * n / 48 - 3 * n * n * n / 5, 61 * n * n * n / 240};
    // The first eccentricity written in terms of n, about 0.0818.
    const double e = 2 * std::sqrt(n) / (1 + n);
    const double phi = latitude * Deg;
    const double lambda = (longitude - grid.centralMeridian) * Deg;
    // The tangent of the conformal latitude, which carries the ellipsoid over to a sphere; xi and
    // eta are then the transverse Mercator coordinates on that sphere.
    const double t = std::sinh(std::atanh(std::sin(phi)) - e * std::atanh(e * std::sin(phi)));
    const double xi = std::atan2(t, std::cos(lambda));
    const double eta = std::atanh(std::sin(lambda) / std::sqrt(1 + t * t));
    // Sums apart from xi and eta, because each term of the loop needs the uncorrected values.
    double easting = eta;
    double northing = xi;
    for (int j = 1; j <= 3; ++j) {
        easting += alpha[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
        northing += alpha[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
    }
    // At longitude 173 and latitude 0 both sums are 0, so Nztm gives its false origin (1600000,
    // 10000000).
    return {grid.falseEasting + ScaleOnMeridian * rectifyingRadius * easting,
            grid.falseNorthing + ScaleOnMeridian * rectifyingRadius * northing};
}

// Longitude first, as every vector file gives it; back again to within 1e-8 degrees (1 mm).
TEST(CrsTransformTest, GeographicToTransverseMercatorAndBack) {
    struct Case {
        const char* target;
        TransverseMercator grid;
        double longitude, latitude;
        const char* where;
    };
    const Case cases[] = {
        {"EPSG:2193", Nztm, 173, 0, "grid origin"},
        {"EPSG:2193", Nztm, 171.5855, -41.7535, "Westport"},
        {"EPSG:2193", Nztm, 174.7762, -41.2865, "Wellington"},
        {"EPSG:32759", Utm59South, 171, -0.0, "zone origin"},
        {"EPSG:32759", Utm59South, 171.5855, -41.7535, "Westport"},
        {"EPSG:32759", Utm59South, 169.1, -46.6, "Catlins, west of the meridian"},
    };
    const std::string geographic = crsFromUserInput("EPSG:4326").wkt;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.where);
        const std::string target = crsFromUserInput(c.target).wkt;
        std::vector<PlanPoint> points = {{c.longitude, c.latitude}};
        // The points are changed in place: from here on points[0] holds metres on the grid.
        PlanTransform(geographic, target).apply(points);
        const PlanPoint expected = project(c.grid, c.longitude, c.latitude);
        EXPECT_NEAR(points[0].x, expected.x, 0.001);
        EXPECT_NEAR(points[0].y, expected.y, 0.001);
        // Starts from the transformed point and not from the expected one, so this measures the
        // round trip alone.
        PlanTransform(target, geographic).apply(points);
        EXPECT_NEAR(points[0].x, c.longitude, 1e-8);
        EXPECT_NEAR(points[0].y, c.latitude, 1e-8);
    }
}

TEST(CrsTransformTest, UnreadableSystemsAndPointsAreErrors) {
    const std::string nztm = crsFromUserInput("EPSG:2193").wkt;
    for (const std::string text : {"EPSG:999999", "not a system", ""}) {
        SCOPED_TRACE(text);
        for (const bool source : {true, false}) {
            try {
                // The constructor itself has to throw; no points are needed to find a bad system.
                source ? PlanTransform(text, nztm) : PlanTransform(nztm, text);
                ADD_FAILURE() << "no error";
            } catch (const GisError& error) {
                // The error says which of the two systems was at fault, and the length compared
                // takes in the closing quote after the text.
                const std::string start =
                    source ? "cannot read the source CRS \"" : "cannot read the target CRS \"";
                EXPECT_EQ(start + text + "\"",
                          std::string(error.what()).substr(0, start.size() + text.size() + 1));
            }
        }
    }

    // A latitude beyond the pole cannot be projected: the error names the point, and no point
    // is changed.
    const PlanTransform toNztm(crsFromUserInput("EPSG:4326").wkt, nztm);
    // The bad point stands between two good ones, so a transform that wrote its results one by one
    // would already have changed the first.
    std::vector<PlanPoint> points = {{172, -41}, {172, -95}, {172, -42}};
    try {
        toNztm.apply(points);
        ADD_FAILURE() << "no error";
    } catch (const GisError& error) {
        // Points are counted from 0 here, so the second is point 1.
        EXPECT_NE(std::string(error.what()).find("point 1 (172, -95)"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(points[0].x, 172);
    EXPECT_EQ(points[0].y, -41);
    EXPECT_EQ(points[2].y, -42);
}

}  // namespace
}  // namespace trelvane::gis
