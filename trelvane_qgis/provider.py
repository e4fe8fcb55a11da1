"""The Processing provider "trelvane"."""

from qgis.core import QgsProcessingProvider

from processing.core.ProcessingConfig import ProcessingConfig, Setting

from .algorithms import ALGORITHMS
from .programs import FOLDER_SETTING, FOLDER_SETTING_TITLE, PROVIDER_NAME, found_version


class TrelvaneProvider(QgsProcessingProvider):
    def __init__(self):
        super().__init__()
        self.version = None

    def id(self):
        return "trelvane"

    def name(self):
        return PROVIDER_NAME

    def longName(self):  # noqa: N802
        if self.version:
            return "{} {}".format(PROVIDER_NAME, self.version)
        return "{} (programs not found)".format(PROVIDER_NAME)

    def load(self):
        ProcessingConfig.settingIcons[self.name()] = self.icon()
        ProcessingConfig.addSetting(
            Setting(self.name(), FOLDER_SETTING, FOLDER_SETTING_TITLE, "", valuetype=Setting.FOLDER)
        )
        ProcessingConfig.readSettings()
        self.refreshAlgorithms()
        return True

    def unload(self):
        ProcessingConfig.removeSetting(FOLDER_SETTING)

    def loadAlgorithms(self):  # noqa: N802
        # Listed whether or not the programs are there: a missing program is
        # reported when an algorithm runs, with where it was looked for.
        self.version = found_version()
        for algorithm in ALGORITHMS:
            self.addAlgorithm(algorithm())
