"""Where the trelvane programs are: the "trelvane folder" setting, or else PATH."""

import os
import shutil
import subprocess

from qgis.core import QgsProcessingException

from processing.core.ProcessingConfig import ProcessingConfig

PROVIDER_NAME = "Trelvane"
FOLDER_SETTING = "TRELVANE_FOLDER"
FOLDER_SETTING_TITLE = "trelvane folder (holding trelvane and its GIS programs)"


def configured_folder():
    return (ProcessingConfig.getSetting(FOLDER_SETTING) or "").strip()


def _executable(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


def where_looked():
    """The places a program is looked for, as a sentence."""
    folder = configured_folder()
    if folder:
        return "in the trelvane folder setting, {}".format(folder)
    return "on PATH ({})".format(os.environ.get("PATH", ""))


def find_program(name):
    """The full path of the program; QgsProcessingException saying where it
    looked and how to fix that when it is not there."""
    folder = configured_folder()
    found = os.path.join(folder, name) if folder else shutil.which(name)
    if found and _executable(found):
        return os.path.abspath(found)
    raise QgsProcessingException(
        "{} was not found: looked {}. Install trelvane (its Debian package puts the programs in "
        "/usr/bin), or set Settings > Options > Processing > Providers > {} > {} to the folder "
        "that holds them.".format(name, where_looked(), PROVIDER_NAME, FOLDER_SETTING_TITLE)
    )


def found_version():
    """The version that trelvane-prepare reports, or None without one."""
    try:
        program = find_program("trelvane-prepare")
        answer = subprocess.run(
            [program, "--version"],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=10,
            check=True,
        )
    except (QgsProcessingException, OSError, subprocess.SubprocessError):
        return None
    words = answer.stdout.decode("utf-8", "replace").split()
    return words[-1] if words else None
