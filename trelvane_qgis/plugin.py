"""The plugin object: it registers the Processing provider, with or without a GUI."""

from qgis.core import QgsApplication


class TrelvanePlugin:
    def __init__(self, iface):
        # None under qgis_process and in scripts: nothing here may need it.
        self.iface = iface
        self.provider = None

    def initProcessing(self):  # noqa: N802
        if self.provider is None:
            from .provider import TrelvaneProvider

            self.provider = TrelvaneProvider()
            QgsApplication.processingRegistry().addProvider(self.provider)

    def initGui(self):  # noqa: N802
        # The toolbox is all the plugin adds to the desktop.
        self.initProcessing()

    def unload(self):
        if self.provider is not None:
            QgsApplication.processingRegistry().removeProvider(self.provider)
            self.provider = None
