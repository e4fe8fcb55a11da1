"""Makes docs/qgis-full-dialog.png, the dialog of trelvane:full in QGIS.
Run it in a QGIS desktop whose profile has the plugin enabled, for instance
on a machine without a display:

    xvfb-run -a -s "-screen 0 1280x800x24" qgis --nologo --noversioncheck \\
        --code docs/qgis_screenshot.py

(TRELVANE_SOURCE_DIR names the repository, by default the current folder.)"""

import os

from processing.gui.AlgorithmDialog import AlgorithmDialog
from qgis.core import QgsApplication
from qgis.PyQt.QtCore import QTimer
from qgis.utils import iface

SOURCE = os.environ.get("TRELVANE_SOURCE_DIR", os.getcwd())
OUTPUT = os.path.join(SOURCE, "docs", "qgis-full-dialog.png")
dialogs = []


def show():
    algorithm = QgsApplication.processingRegistry().algorithmById("trelvane:full")
    dialog = AlgorithmDialog(algorithm.create(), parent=iface.mainWindow())
    dialog.resize(900, 700)
    dialog.show()
    dialogs.append(dialog)
    QTimer.singleShot(2000, grab)


def grab():
    if dialogs[0].grab().save(OUTPUT):
        QgsApplication.exit(0)


# Plugins are loaded a little after the code runs.
QTimer.singleShot(5000, show)
