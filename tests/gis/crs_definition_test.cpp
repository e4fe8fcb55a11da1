/*
 * Reads coordinate systems from the forms a person may give (EPSG codes, a URN, WKT, a PROJ
 * string) and checks the title, code and kind found for each. The WKT that crsFromUserInput makes
 * is then passed to crsFromWkt and sameCrs, so the tests also hold these functions to one another.
 * Texts that cannot be read must throw an error that begins with their source, while sameCrs
 * answers false for them.
 */
#include "gis/crs_definition.h"

#include <gtest/gtest.h>

#include <string>

#include "gis/gis_error.h"

namespace trelvane::gis {
namespace {

// A WKT 1 of WGS 84 / UTM zone 32N whose projected system carries no
// identifier, as some tools write it.
constexpr const char* UtmWithoutId =
    R"(PROJCS["WGS 84 / UTM zone 32N",GEOGCS["WGS 84",DATUM["WGS_1984",)"
    R"(SPHEROID["WGS 84",6378137,298.257223563]],PRIMEM["Greenwich",0],)"
    R"(UNIT["degree",0.0174532925199433],AUTHORITY["EPSG","4326"]],PROJECTION["Transverse_Mercator"],)"
    R"(PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",9],)"
    R"(PARAMETER["scale_factor",0.9996],PARAMETER["false_easting",500000],)"
    R"(PARAMETER["false_northing",0],UNIT["metre",1]])";

TEST(CrsDefinitionTest, NameCodeAndUnitsOfWhatThePersonGives) {
    // The title ends in the code only when there is one: the PROJ string has no code and is titled
    // plain "unknown". In UtmWithoutId the only identifier is 4326, that of the geographic system
    // inside; the code expected is 32632, so the inner one must not be taken for that of the
    // whole.
    struct Case {
        const char* text;
        const char* title;
        const char* epsgCode;
        bool geographic;
    } cases[] = {
        {"EPSG:2193", "NZGD2000 / New Zealand Transverse Mercator 2000 (EPSG:2193)", "2193", false},
        {"epsg:25832", "ETRS89 / UTM zone 32N (EPSG:25832)", "25832", false},
        {"urn:ogc:def:crs:EPSG::4326", "WGS 84 (EPSG:4326)", "4326", true},
        {UtmWithoutId, "WGS 84 / UTM zone 32N (EPSG:32632)", "32632", false},
        {"+proj=tmerc +lon_0=171.5 +k=1 +x_0=0 +y_0=0 +ellps=GRS80 +units=m", "unknown", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CrsDefinition crs = crsFromUserInput(c.text);
        EXPECT_EQ(c.title, crsTitle(crs));
        EXPECT_EQ(c.epsgCode, crs.epsgCode);
        EXPECT_EQ(c.geographic, crs.geographic);
        // The WKT written is read back as the same system, by the file reader as well.
        EXPECT_TRUE(sameCrs(crs.wkt, c.text));
        // Title and code have to survive the WKT, including a code that the text given did not
        // carry.
        EXPECT_EQ(c.title, crsTitle(crsFromWkt(crs.wkt, "crs.wkt")));
    }
    // A definition that was not filled in has an empty title, not "unknown".
    EXPECT_EQ("", crsTitle(CrsDefinition{}));
}

TEST(CrsDefinitionTest, UnreadableTextIsAnErrorNamingIt) {
    // Only the start is compared, since the first message goes on with words not fixed here. A
    // message shorter than expected compares unequal, as substr stops at the end.
    struct Case {
        std::string text;
        std::string message;  // the start of the message
    } cases[] = {
        {"EPSG:999999", "cannot read the CRS \"EPSG:999999\": "},
        {"not a system", "cannot read the CRS \"not a system\": not a CRS that GDAL reads"},
        {"", "cannot read the CRS \"\": no CRS given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            crsFromUserInput(c.text);
            ADD_FAILURE() << "no error";
        } catch (const GisError& error) {
            EXPECT_EQ(c.message, std::string(error.what()).substr(0, c.message.size()));
        }
    }
    // Empty text, blanks with a line end, and WKT that breaks off.
    for (const char* wkt : {"", " \r\n", "PROJCS[nonsense"}) {
        SCOPED_TRACE(wkt);
        try {
            crsFromWkt(wkt, "crs.wkt");
            ADD_FAILURE() << "no error";
        } catch (const GisError& error) {
            // Nine characters are the length of "crs.wkt: ", the name passed in and its separator.
            EXPECT_EQ("crs.wkt: ", std::string(error.what()).substr(0, 9));
        }
    }
}

TEST(CrsDefinitionTest, SameCrsComparesTheSystemNotTheText) {
    const std::string nztm = crsFromUserInput("EPSG:2193").wkt;
    struct Case {
        std::string a, b;
        bool same;
    };
    // Text that is empty or unreadable is the same as nothing, so even two empty texts give false,
    // and no error is thrown.
    const Case cases[] = {
        {"EPSG:2193", nztm, true},
        {"urn:ogc:def:crs:EPSG::2193", nztm, true},
        {"EPSG:2193", "EPSG:32759", false},
        {"EPSG:4326", "WGS84", true},
        {nztm, "", false},
        {"", "", false},
        {nztm, "no such system", false},
    };
    for (const Case& c : cases) {
        // Cut to 20 characters because a WKT would fill the trace.
        SCOPED_TRACE(c.a.substr(0, 20) + " / " + c.b.substr(0, 20));
        EXPECT_EQ(sameCrs(c.a, c.b), c.same);
    }
}

}  // namespace
}  // namespace trelvane::gis
