"""The styles of report.gpkg: stored as QGIS writes them, applied when a user
opens a layer and when the algorithms load the layers, and the map they
draw compared with a control image."""

import os
import subprocess
import sys
import unittest

import trelvane_qgis_testing as t

APPLICATION, PLUGIN = t.start_qgis()

import numpy  # noqa: E402
import processing  # noqa: E402
from qgis.core import (  # noqa: E402
    QgsCoordinateReferenceSystem,
    QgsLayerTreeGroup,
    QgsLayerTreeRegistryBridge,
    QgsMapRendererParallelJob,
    QgsMapSettings,
    QgsProject,
    QgsRasterLayer,
    QgsRenderContext,
    QgsVectorLayer,
)
from qgis.PyQt.QtCore import QCoreApplication, QSize  # noqa: E402
from qgis.PyQt.QtGui import QColor, QImage  # noqa: E402

STYLES_DIR = os.path.join(t.SOURCE_DIR, "src", "report", "styles")
BURN_STYLES_DIR = os.path.join(t.SOURCE_DIR, "src", "burn", "styles")
BURN_LAYERS = ("burn_pairs", "section_checks", "conditioned_sections")
CONTROL_IMAGE = os.path.join(t.SOURCE_DIR, "tests", "qgis", "control", "river_gis_map.png")
MAP_SIZE = QSize(640, 800)
# A pixel differs when a channel is off by more than this; the map may
# differ in this share of its pixels (antialiasing, font hinting): 256, a
# third of the 800 or so that one section's warning mark covers.
COLOR_TOLERANCE = 40
MISMATCH_SHARE = 0.0005

# Per layer: the renderer and, per symbol, its symbol layers' types and
# colours, in the colours of report.html.
OFFSET_BLUES = ["#c6dff2", "#9cc8ea", "#6ea6d8", "#4682c0", "#1f5fa8", "#143f73"]
EXPECTED_SYMBOLOGY = {
    "sections": (
        "graduatedSymbol",
        [[("SimpleLine", "#8a4b00"), ("SimpleLine", color)] for color in ["#c0392b"] + OFFSET_BLUES],
    ),
    "dem_profiles": ("singleSymbol", [[("SimpleLine", "#d9822b")]]),
    "thalweg": ("singleSymbol", [[("SimpleLine", "#a3162b"), ("MarkerLine", "#a3162b")]]),
    "thalweg_points": ("singleSymbol", [[("SimpleMarker", "#a3162b")]]),
    "slots": ("singleSymbol", [[("SimpleLine", "#8b4513"), ("SimpleLine", "#f6dfbd")]]),
}
LABELLED = {"sections", "thalweg_points", "section_checks"}
EXPECTED_BURN_SYMBOLOGY = {
    "burn_pairs": ("categorizedSymbol", [[("SimpleFill", "#9cc8ea")], [("SimpleFill", "#c0392b")]]),
    "section_checks": (
        "categorizedSymbol",
        [[("SimpleLine", "#2e8b57")], [("SimpleLine", "#c0392b")]],
    ),
    "conditioned_sections": ("singleSymbol", [[("SimpleLine", "#1f5fa8")]]),
}


def symbology(layer):
    renderer = layer.renderer()
    symbols = renderer.symbols(QgsRenderContext())
    return (
        renderer.type(),
        [[(sl.layerType(), sl.color().name()) for sl in symbol.symbolLayers()] for symbol in symbols],
    )


def report_layer(folder, name, gpkg_name="report.gpkg"):
    gpkg = os.path.join(folder, "out", gpkg_name)
    layer = QgsVectorLayer("{}|layername={}".format(gpkg, name), name, "ogr")
    assert layer.isValid(), name
    return layer


def render(layers, extent):
    settings = QgsMapSettings()
    settings.setLayers(layers)
    settings.setDestinationCrs(QgsCoordinateReferenceSystem("EPSG:25832"))
    settings.setExtent(extent)
    settings.setOutputSize(MAP_SIZE)
    settings.setBackgroundColor(QColor("#ffffff"))
    settings.setOutputDpi(96)
    job = QgsMapRendererParallelJob(settings)
    job.start()
    job.waitForFinished()
    return job.renderedImage().convertToFormat(QImage.Format_RGB32)


def pixels(image):
    data = image.constBits().asstring(image.sizeInBytes())
    return numpy.frombuffer(data, numpy.uint8).reshape(image.height(), image.bytesPerLine())


class StylesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = t.fresh_folder()
        cls.by_hand = os.path.join(cls.folder, "by hand")
        assert t.run_by_hand(cls.by_hand, t.EXAMPLE_SURVEY, t.EXAMPLE_DEM,
                             ["--section-field", "section"]) is None

    @classmethod
    def tearDownClass(cls):
        t.remove_folder(cls.folder)

    def test_the_qml_files_are_what_their_script_makes_with_qgis(self):
        made = os.path.join(self.folder, "made styles")
        os.makedirs(made)
        subprocess.run([sys.executable, os.path.join(STYLES_DIR, "make_styles.py"), made],
                       env=t.headless_environment(), check=True, capture_output=True)
        kept_in = [(name, STYLES_DIR) for name in t.REPORT_LAYERS]
        kept_in += [(name, BURN_STYLES_DIR) for name in BURN_LAYERS + ("dem_burned", "depth")]
        for name, folder in kept_in:
            with self.subTest(name):
                with open(os.path.join(folder, name + ".qml"), "rb") as kept:
                    with open(os.path.join(made, name + ".qml"), "rb") as fresh:
                        self.assertEqual(kept.read(), fresh.read())

    def test_a_layer_opened_from_report_gpkg_has_its_stored_style(self):
        for name in t.REPORT_LAYERS:
            with self.subTest(name):
                layer = report_layer(self.by_hand, name)
                self.assertEqual(EXPECTED_SYMBOLOGY[name], symbology(layer))
                self.assertEqual(name in LABELLED, layer.labelsEnabled())
        sections = report_layer(self.by_hand, "sections")
        self.assertEqual('coalesce("offset_used", -1)', sections.renderer().classAttribute())
        legend = [r.label() for r in sections.renderer().ranges()]
        self.assertTrue(all(label.endswith(" m") for label in legend[1:]), legend)
        for name in BURN_LAYERS:
            with self.subTest(name):
                layer = report_layer(self.by_hand, name, "burn.gpkg")
                self.assertEqual(EXPECTED_BURN_SYMBOLOGY[name], symbology(layer))
                self.assertEqual(name in LABELLED, layer.labelsEnabled())
        burned = QgsRasterLayer(os.path.join(self.by_hand, "out", "dem_burned.tif"), "dem_burned")
        self.assertEqual("hillshade", burned.renderer().type())
        dem_profiles = report_layer(self.by_hand, "dem_profiles")
        self.assertTrue(dem_profiles.renderer().symbol().symbolLayer(0).useCustomDashPattern())

    def test_the_depth_raster_opens_with_its_lowering_classes(self):
        depth_path = os.path.join(self.folder, "depth.tif")
        subprocess.run([os.path.join(t.BUILD_DIR, "trelvane-burn"), "--dem", t.EXAMPLE_DEM,
                        "--out", os.path.join(self.folder, "again.tif"), "--depth", depth_path],
                       cwd=self.by_hand, env=t.headless_environment(), check=True, capture_output=True)
        depth = QgsRasterLayer(depth_path, "depth")
        self.assertEqual("singlebandpseudocolor", depth.renderer().type())
        shade = depth.renderer().shader().rasterShaderFunction().shade
        # (lowering in metres, the colour QGIS gives it, its alpha)
        for lowering, color, alpha in [(0.0, None, 0), (0.05, "#c6dff2", 255),
                                       (0.3, "#6ea6d8", 255), (7.5, "#143f73", 255)]:
            with self.subTest(lowering):
                drawn = shade(lowering)
                self.assertTrue(drawn[0])
                self.assertEqual(alpha, drawn[4])
                if color:
                    self.assertEqual(color, QColor(drawn[1], drawn[2], drawn[3]).name())

    def test_the_full_flow_loads_the_layers_styled_in_one_group_and_draws_the_control_map(self):
        project = QgsProject.instance()
        project.clear()
        root = project.layerTreeRoot()
        # As in the desktop, a layer goes where the last one was put, which
        # may be the run's group itself.
        bridge = project.layerTreeRegistryBridge()

        def follow(parent, first, last):
            bridge.setLayerInsertionPoint(QgsLayerTreeRegistryBridge.InsertionPoint(parent, first))

        root.addedChildren.connect(follow)
        self.addCleanup(root.addedChildren.disconnect, follow)
        output = os.path.join(self.folder, "river run")
        processing.runAndLoadResults(
            "trelvane:full",
            {"SURVEY": t.EXAMPLE_SURVEY, "SECTION_FIELD": "section", "DEM": t.EXAMPLE_DEM,
             "OUTPUT_FOLDER": output},
        )
        # Whatever the project does with the layers later happens here.
        for _ in range(5):
            QCoreApplication.processEvents()
        self.assertEqual(6, len(project.mapLayers()))
        groups = [node for node in root.children() if isinstance(node, QgsLayerTreeGroup)]
        self.assertEqual(["river run"], [group.name() for group in groups])
        self.assertEqual(1, len(root.children()))
        order = ["thalweg_points", "thalweg", "dem_profiles", "sections", "slots", "dem_burned"]
        self.assertEqual(order, [node.name() for node in groups[0].children()])
        self.assertIsInstance(groups[0].children()[-1].layer(), QgsRasterLayer)
        self.assertEqual("hillshade", groups[0].children()[-1].layer().renderer().type())
        layers = [node.layer() for node in groups[0].children()[:-1]]
        for layer in layers:
            with self.subTest(layer.name()):
                self.assertEqual(EXPECTED_SYMBOLOGY[layer.name()], symbology(layer))
        extent = layers[order.index("sections")].extent()
        extent.scale(1.1)
        image = render(layers, extent)
        image.save(os.path.join(t.BUILD_DIR, "river_gis_map.png"))
        control = QImage(CONTROL_IMAGE).convertToFormat(QImage.Format_RGB32)
        self.assertEqual(image.size(), control.size(), CONTROL_IMAGE)
        difference = numpy.abs(pixels(image).astype(int) - pixels(control).astype(int))
        differing = (difference.reshape(image.height(), -1, 4)[:, : image.width(), :3]
                     .max(axis=2) > COLOR_TOLERANCE).sum()
        self.assertLessEqual(differing, MISMATCH_SHARE * image.width() * image.height(),
                             "see build/river_gis_map.png against " + CONTROL_IMAGE)


if __name__ == "__main__":
    unittest.main()
