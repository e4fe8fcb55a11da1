"""The algorithms run in-process through processing.run, as the toolbox, a
model or a script runs them."""

import os
import shutil
import time
import unittest

import numpy

import trelvane_qgis_testing as t

APPLICATION, PLUGIN = t.start_qgis()

import processing  # noqa: E402  (needs the QGIS started above)
from osgeo import gdal, ogr  # noqa: E402
from qgis.core import (  # noqa: E402
    QgsCoordinateReferenceSystem,
    QgsFeature,
    QgsField,
    QgsProcessingException,
    QgsProcessingFeatureSourceDefinition,
    QgsProcessingFeedback,
    QgsProject,
    QgsVectorLayer,
)
from qgis.PyQt.QtCore import QVariant  # noqa: E402

from processing.core.ProcessingConfig import ProcessingConfig  # noqa: E402

POINT_FILES = ["dem.txt", "section_index.csv", "surveyed.txt"]
LONG_FIELD = "cross_section_number"


def example_layer():
    layer = QgsVectorLayer(t.EXAMPLE_SURVEY, "sections", "ogr")
    assert layer.isValid()
    return layer


def memory_copy(layer, section_field):
    """The survey as a memory layer, its section field renamed."""
    memory = QgsVectorLayer("LineStringZ?crs=EPSG:25832", "survey in memory", "memory")
    memory.dataProvider().addAttributes([QgsField(section_field, QVariant.Int)])
    memory.updateFields()
    features = []
    for source in layer.getFeatures():
        feature = QgsFeature(memory.fields())
        feature.setGeometry(source.geometry())
        feature.setAttribute(section_field, source["section"])
        features.append(feature)
    memory.dataProvider().addFeatures(features)
    return memory


def write_subset(path, where, section_field="section"):
    """The example's sections that match `where` as a GeoPackage, the section
    field under the given name."""
    gdal.VectorTranslate(
        path,
        t.EXAMPLE_SURVEY,
        format="GPKG",
        SQLStatement="SELECT section AS {} FROM sections WHERE {}".format(section_field, where),
        layerName="sections",
    )


class CancelingFeedback(QgsProcessingFeedback):
    """Cancels once a console line starts with `trigger`."""

    def __init__(self, trigger):
        super().__init__()
        self.trigger = trigger
        self.canceled_at = None
        self.lines = []

    def pushConsoleInfo(self, text):  # noqa: N802
        super().pushConsoleInfo(text)
        self.lines.append(text)
        if self.canceled_at is None and text.startswith(self.trigger):
            self.canceled_at = time.monotonic()
            self.cancel()


class AlgorithmTest(unittest.TestCase):
    def setUp(self):
        self.folder = t.fresh_folder()
        self.addCleanup(t.remove_folder, self.folder)
        ProcessingConfig.setSettingValue("TRELVANE_FOLDER", "")
        QgsProject.instance().clear()

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def reference(self, name, survey=t.EXAMPLE_SURVEY, options=("--section-field", "section")):
        folder = self.path(name)
        self.assertIsNone(t.run_by_hand(folder, survey, t.EXAMPLE_DEM, options))
        return folder

    def full(self, survey, output, **more):
        parameters = {"SURVEY": survey, "DEM": t.EXAMPLE_DEM, "OUTPUT_FOLDER": output}
        parameters.update(more)
        return processing.run("trelvane:full", parameters)

    def test_surveys_that_are_no_plain_files_reach_prepare_with_their_field_names(self):
        layer = example_layer()
        QgsProject.instance().addMapLayer(layer)
        long_named = self.path("long field.gpkg")
        write_subset(long_named, "1 = 1", LONG_FIELD)
        upstream = self.path("upstream.gpkg")
        write_subset(upstream, "section <= 6")
        layer.selectByExpression('"section" <= 6')
        whole = self.reference("all")
        cases = [
            ("memory layer", memory_copy(layer, LONG_FIELD), LONG_FIELD, whole),
            ("file with a long field name", long_named, LONG_FIELD, whole),
            (
                "selected features",
                QgsProcessingFeatureSourceDefinition(layer.id(), selectedFeaturesOnly=True),
                "section",
                self.reference("upstream", upstream),
            ),
        ]
        for name, survey, field, reference in cases:
            with self.subTest(name):
                output = self.path(name)
                processing.run(
                    "trelvane:prepare",
                    {"SURVEY": survey, "SECTION_FIELD": field, "DEM": t.EXAMPLE_DEM,
                     "OUTPUT_FOLDER": output},
                )
                for file in POINT_FILES:
                    with open(os.path.join(reference, file), "rb") as a:
                        with open(os.path.join(output, file), "rb") as b:
                            self.assertEqual(a.read(), b.read(), file)

    def test_names_with_blanks_and_accents_through_each_step_and_the_whole_flow(self):
        reference = self.reference("reference")
        inputs = self.path("relevé du 3 mai")
        os.makedirs(inputs)
        survey = os.path.join(inputs, "profils en travers ü.geojson")
        shutil.copy(t.EXAMPLE_SURVEY, survey)
        stepwise = self.path("étape par étape", "run ñ")
        prepared = processing.run(
            "trelvane:prepare",
            {"SURVEY": survey, "SECTION_FIELD": "section", "DEM": t.EXAMPLE_DEM,
             "OUTPUT_FOLDER": stepwise},
        )
        processing.run("trelvane:run", {"RUN_FOLDER": prepared["OUTPUT_FOLDER"]})
        report = processing.run("trelvane:report", {"RUN_FOLDER": stepwise})
        self.assertEqual(os.path.join(stepwise, "out", "report.html"), report["REPORT_HTML"])
        burned = processing.run("trelvane:burn", {"RUN_FOLDER": stepwise, "DEM": t.EXAMPLE_DEM})
        self.assertEqual(os.path.join(stepwise, "out", "dem_burned.tif"), burned["BURNED_DEM"])
        whole = self.path("en une fois ø")
        self.full(survey, whole, SECTION_FIELD="section")
        for folder in (stepwise, whole):
            with self.subTest(folder=folder):
                t.assert_same_files(self, reference, folder)

    def test_a_missing_program_says_where_it_was_looked_for(self):
        empty = self.path("no programs here")
        os.makedirs(empty)
        path = os.environ["PATH"]
        self.addCleanup(os.environ.__setitem__, "PATH", path)
        cases = [
            ("PATH", "", empty, "looked on PATH ({})".format(empty)),
            ("setting", empty, path, "looked in the trelvane folder setting, {}".format(empty)),
        ]
        for name, setting, search_path, where in cases:
            with self.subTest(name):
                ProcessingConfig.setSettingValue("TRELVANE_FOLDER", setting)
                os.environ["PATH"] = search_path
                output = self.path("run " + name)
                with self.assertRaises(QgsProcessingException) as raised:
                    self.full(t.EXAMPLE_SURVEY, output, SECTION_FIELD="section")
                message = str(raised.exception)
                self.assertIn("trelvane-prepare was not found: " + where, message)
                self.assertIn("trelvane folder", message)
                self.assertFalse(os.path.exists(output))

    def test_a_bad_input_raises_the_programs_message_and_loads_nothing(self):
        shifted = self.path("shifted.geojson")
        gdal.VectorTranslate(
            shifted, t.EXAMPLE_SURVEY, format="GeoJSON",
            SQLStatement="SELECT ST_Translate(geometry, 5000, 0, 0), section FROM sections",
            SQLDialect="SQLite",
        )
        by_hand = t.run_by_hand(self.path("by hand"), shifted, t.EXAMPLE_DEM,
                                ["--section-field", "section"])
        message = by_hand.stderr.decode().strip()
        self.assertIn("trelvane-prepare: ", message)
        output = self.path("run")
        with self.assertRaises(QgsProcessingException) as raised:
            processing.runAndLoadResults(
                "trelvane:full",
                {"SURVEY": shifted, "SECTION_FIELD": "section", "DEM": t.EXAMPLE_DEM,
                 "OUTPUT_FOLDER": output},
            )
        self.assertEqual(message, str(raised.exception))
        self.assertEqual({}, QgsProject.instance().mapLayers())
        self.assertFalse(os.path.exists(output))

    def test_checks_before_any_program_starts(self):
        no_crs = QgsVectorLayer("LineStringZ", "no crs", "memory")
        no_crs.setCrs(QgsCoordinateReferenceSystem())
        memory_dem = QgsProject.instance().addMapLayer(
            QgsVectorLayer("Point?crs=EPSG:25832", "points", "memory")
        )
        cases = [
            ("missing field", {"SURVEY": t.EXAMPLE_SURVEY, "SECTION_FIELD": "xs"},
             "the survey has no field xs"),
            ("no CRS", {"SURVEY": no_crs}, "the survey has no CRS"),
            ("CRS without EPSG code",
             {"SURVEY": t.EXAMPLE_SURVEY, "CRS": "PROJ4:+proj=tmerc +lon_0=9 +ellps=GRS80"},
             "the CRS must have an EPSG code"),
            ("DEM not a raster", {"SURVEY": t.EXAMPLE_SURVEY, "DEM": memory_dem.id()}, "DEM"),
        ]
        for name, given, expected in cases:
            with self.subTest(name):
                parameters = {"DEM": t.EXAMPLE_DEM, "OUTPUT_FOLDER": self.path(name)}
                parameters.update(given)
                with self.assertRaises(QgsProcessingException) as raised:
                    processing.run("trelvane:full", parameters)
                self.assertIn(expected, str(raised.exception))
                self.assertFalse(os.path.exists(self.path(name)))

    def test_a_temporary_output_folder_is_made_and_given_with_progress_all_along(self):
        feedback = QgsProcessingFeedback()
        progress = []
        feedback.progressChanged.connect(progress.append)
        results = processing.run(
            "trelvane:full",
            {"SURVEY": t.EXAMPLE_SURVEY, "SECTION_FIELD": "section", "DEM": t.EXAMPLE_DEM,
             "OUTPUT_FOLDER": "TEMPORARY_OUTPUT"},
            feedback=feedback,
        )
        folder = results["OUTPUT_FOLDER"]
        self.addCleanup(t.remove_folder, folder)
        t.assert_same_files(self, self.reference("reference"), folder)
        # Each of the four steps moves the bar over its quarter.
        self.assertEqual(sorted(progress), progress)
        for quarter in range(4):
            within = {round(p) for p in progress if 25 * quarter < p < 25 * (quarter + 1)}
            self.assertGreater(len(within), 3, (quarter, progress))
        self.assertEqual(100, round(progress[-1]))

    def test_a_second_run_into_one_folder_needs_overwrite(self):
        output = self.path("run")
        self.full(t.EXAMPLE_SURVEY, output, SECTION_FIELD="section")
        with self.assertRaises(QgsProcessingException) as raised:
            self.full(t.EXAMPLE_SURVEY, output, SECTION_FIELD="section")
        self.assertIn("give --overwrite to remove them", str(raised.exception))
        self.full(t.EXAMPLE_SURVEY, output, SECTION_FIELD="section", OVERWRITE=True)
        options = ("--section-field", "section", "--overwrite")
        t.assert_same_files(self, self.reference("reference", options=options), output)

    def test_a_cancel_ends_the_run_within_a_second_and_leaves_no_partial_file(self):
        survey, dem = self.big_survey(500, 500)
        feedback = CancelingFeedback("Reading surveyed.txt")
        output = self.path("big run")
        with self.assertRaises(QgsProcessingException) as raised:
            processing.run(
                "trelvane:full",
                {"SURVEY": survey, "SECTION_FIELD": "xs", "DEM": dem, "OUTPUT_FOLDER": output},
                feedback=feedback,
            )
        self.assertEqual("trelvane was canceled", str(raised.exception))
        self.assertIsNotNone(feedback.canceled_at)
        self.assertLess(time.monotonic() - feedback.canceled_at, 1.0)
        self.assertNotIn("End of program, press any key...", feedback.lines)
        self.assertEqual([], running_programs_in(output))
        self.assertEqual([], os.listdir(os.path.join(output, "out")))

    def big_survey(self, sections, points):
        """Straight sections across a straight channel, in a DEM that covers them."""
        dem = self.path("big dem.tif")
        raster = gdal.GetDriverByName("GTiff").Create(dem, 1200, sections + 100, 1,
                                                      gdal.GDT_Float32, ["TILED=YES"])
        raster.SetGeoTransform((500000, 1, 0, 6100000 + sections + 100, 0, -1))
        raster.SetProjection(QgsProject.instance().crs().fromEpsgId(25832).toWkt())
        # A channel 30 m wide, its DEM filled up to the water level 13.
        across = numpy.clip(10 + 0.2 * numpy.abs(numpy.arange(1200) + 0.5 - 600), 13, 16)
        raster.GetRasterBand(1).WriteArray(numpy.tile(across, (sections + 100, 1)))
        raster = None
        survey = self.path("big survey.gpkg")
        source = ogr.GetDriverByName("GPKG").CreateDataSource(survey)
        layer = source.CreateLayer("sections", raster_crs(dem), ogr.wkbLineString25D)
        layer.CreateField(ogr.FieldDefn("xs", ogr.OFTInteger))
        layer.StartTransaction()
        for k in range(sections):
            line = ogr.Geometry(ogr.wkbLineString25D)
            for i in range(points):
                x = 500100 + 1000.0 * i / (points - 1)
                line.AddPoint(x, 6100050 + k, min(16.0, 10 + 0.2 * abs(x - 500600)))
            feature = ogr.Feature(layer.GetLayerDefn())
            feature.SetField("xs", sections - k)
            feature.SetGeometry(line)
            layer.CreateFeature(feature)
        layer.CommitTransaction()
        source = None
        return survey, dem


class RecordingFeedback(QgsProcessingFeedback):
    def __init__(self):
        super().__init__()
        self.commands = []
        self.lines = []
        self.errors = []

    def pushCommandInfo(self, text):  # noqa: N802
        self.commands.append(text)

    def pushConsoleInfo(self, text):  # noqa: N802
        self.lines.append(text)

    def reportError(self, text, fatal=False):  # noqa: N802
        self.errors.append(text)


class ProgramRunTest(unittest.TestCase):
    """How the plugin starts any program: a shell script stands for one."""

    def run_script(self, script):
        from trelvane_qgis.program_run import run_program

        folder = t.fresh_folder("trelvane run ü ")
        self.addCleanup(t.remove_folder, folder)
        feedback = RecordingFeedback()
        run_program(["/bin/sh", "-c", script], folder, feedback)
        return folder, feedback

    def test_in_the_folder_with_standard_input_closed_and_the_output_decoded(self):
        folder, feedback = self.run_script(
            "pwd; read answer; echo \"read: $?\"; printf 'caf\\351 \\342\\202\\254\\n'"
        )
        self.assertEqual([folder, "read: 1", "caf\ufffd €"], feedback.lines)
        self.assertEqual(1, len(feedback.commands))
        self.assertTrue(feedback.commands[0].startswith("cd '{}' && /bin/sh -c ".format(folder)))
        self.assertTrue(feedback.commands[0].endswith(" </dev/null"))

    def test_a_failure_raises_the_programs_own_lines_from_standard_error(self):
        from trelvane_qgis.program_run import run_program

        cases = [
            ("echo 'done'; echo 'prog: bad input' >&2; exit 1", "prog: bad input"),
            ("echo 'prog: warning: odd' >&2; echo 'prog: worse' >&2; exit 1", "prog: worse"),
            ("exit 3", "sh failed with exit status 3"),
            ("kill -9 $$", "sh was ended by signal 9"),
        ]
        for script, message in cases:
            with self.subTest(script):
                with self.assertRaises(QgsProcessingException) as raised:
                    run_program(["/bin/sh", "-c", script], "/", RecordingFeedback())
                self.assertEqual(message, str(raised.exception))


def raster_crs(path):
    raster = gdal.Open(path)
    return raster.GetSpatialRef()


def running_programs_in(folder):
    """The processes whose working folder is the folder."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/{}/cwd".format(entry)) == folder:
                    found.append(entry)
            except OSError:
                pass
    return found


if __name__ == "__main__":
    unittest.main()
