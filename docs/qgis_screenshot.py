"""Makes docs/qgis-screenshot.png: QGIS with the toolbox's trelvane
algorithms and the bundled GIS example as trelvane:full loads it. Run it in a
QGIS desktop whose profile has the plugin enabled and the programs on PATH,
for instance on a machine without a display:

    xvfb-run -a -s "-screen 0 1280x800x24" qgis --nologo --noversioncheck \\
        --code docs/qgis_screenshot.py

(TRELVANE_SOURCE_DIR names the repository, by default the current folder.)"""

import os
import tempfile

import processing
from qgis.core import QgsApplication, QgsProject
from qgis.PyQt.QtCore import QSize, QTimer
from qgis.PyQt.QtWidgets import QDockWidget, QLineEdit
from qgis.utils import iface

SOURCE = os.environ.get("TRELVANE_SOURCE_DIR", os.getcwd())
EXAMPLE = os.path.join(SOURCE, "examples", "river-gis")
OUTPUT = os.path.join(SOURCE, "docs", "qgis-screenshot.png")


def start():
    iface.mainWindow().resize(QSize(1280, 800))
    toolbox = iface.mainWindow().findChild(QDockWidget, "ProcessingToolbox")
    toolbox.show()
    toolbox.findChild(QLineEdit).setText("trelvane")
    processing.runAndLoadResults(
        "trelvane:full",
        {
            "SURVEY": os.path.join(EXAMPLE, "sections.geojson"),
            "SECTION_FIELD": "section",
            "DEM": os.path.join(EXAMPLE, "dem.tif"),
            "OUTPUT_FOLDER": os.path.join(tempfile.mkdtemp(), "river-gis run"),
        },
    )
    # The canvas takes the new layers from the layer tree a moment later.
    QTimer.singleShot(2000, draw)


def draw():
    sections = QgsProject.instance().mapLayersByName("sections")[0]
    extent = sections.extent()
    extent.scale(1.15)
    canvas = iface.mapCanvas()
    canvas.setExtent(extent)
    canvas.mapCanvasRefreshed.connect(lambda: QTimer.singleShot(1000, finish))
    canvas.refreshAllLayers()


def finish():
    if iface.mainWindow().grab().save(OUTPUT):
        QgsApplication.exit(0)


# Plugins are loaded a little after the code runs.
QTimer.singleShot(5000, start)
