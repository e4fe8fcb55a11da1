#!/usr/bin/python3
"""The Debian package as a user gets it: unpacked into a folder of its own,
its QGIS plugin must sit in the folder where Debian's QGIS keeps its own
plugins, and QGIS, finding the plugin there, must run the whole flow on the
bundled GIS example with the package's programs.

usage: check_package.py PACKAGE.deb

Runs with Debian's Python, beside Debian's QGIS (qgis, python3-qgis). The
package is unpacked with dpkg-deb, not installed: the machine is left as it
was. Exit status 0 when every check holds, 1 with the failing check's
account otherwise."""

import os
import shutil
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(SOURCE_DIR, "examples", "river-gis")
PROGRAMS = ("trelvane", "trelvane-prepare", "trelvane-report", "trelvane-burn")
ALGORITHMS = {"trelvane:prepare", "trelvane:run", "trelvane:report", "trelvane:burn",
              "trelvane:full"}
# Debian's qgis_process wrapper adds an option that QGIS 3.22 refuses.
QGIS_PROCESS = "/usr/bin/qgis_process.bin"


class CheckFailed(Exception):
    pass


def qgis_plugin_folder(environment):
    """Where QGIS looks for the plugins installed with it, as QGIS itself
    says: the python/plugins folder of its data folder."""
    asked = subprocess.run(
        ["/usr/bin/python3", "-c",
         "from qgis.core import QgsApplication\n"
         "application = QgsApplication([], False)\n"
         "application.initQgis()\n"
         "print(QgsApplication.pkgDataPath())"],
        env=environment, capture_output=True, text=True, timeout=120)
    lines = asked.stdout.splitlines()
    if asked.returncode != 0 or not lines:
        raise CheckFailed(f"QGIS did not give its data folder:\n{asked.stderr}")
    return os.path.join(lines[-1], "python", "plugins")


def unpacked_plugin_folder(root):
    found = [folder for folder, _, files in os.walk(root)
             if os.path.basename(folder) == "trelvane_qgis" and "metadata.txt" in files]
    if len(found) != 1:
        raise CheckFailed(f"the package holds {len(found)} plugin folders with a metadata.txt")
    return os.path.dirname(found[0])


def qgis_environment(root, scratch, plugins):
    environment = dict(os.environ)
    for name in ("profile", "runtime", "tmp"):
        os.mkdir(os.path.join(scratch, name), 0o700)
    environment.update(
        QT_QPA_PLATFORM="offscreen",
        QGIS_CUSTOM_CONFIG_PATH=os.path.join(scratch, "profile"),
        XDG_RUNTIME_DIR=os.path.join(scratch, "runtime"),
        TMPDIR=os.path.join(scratch, "tmp"),
        QGIS_PLUGINPATH=plugins,
        PYTHONDONTWRITEBYTECODE="1",
        # The package's programs and the system's, nothing of a build.
        PATH=os.path.join(root, "usr", "bin") + os.pathsep + "/usr/bin:/bin",
    )
    return environment


def qgis_process(environment, folder, *arguments):
    ran = subprocess.run([QGIS_PROCESS] + list(arguments), env=environment, cwd=folder,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
    if ran.returncode != 0:
        raise CheckFailed(f"qgis_process {' '.join(arguments[:2])} failed "
                          f"(status {ran.returncode}):\n{ran.stdout}{ran.stderr}")
    return ran.stdout


def check(package, scratch):
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", package, root], check=True)
    for program in PROGRAMS:
        if not os.access(os.path.join(root, "usr", "bin", program), os.X_OK):
            raise CheckFailed(f"the package has no usr/bin/{program}")
    plugins = unpacked_plugin_folder(root)
    environment = qgis_environment(root, scratch, plugins)
    expected = root + qgis_plugin_folder(environment)
    if plugins != expected:
        raise CheckFailed(f"the plugin is at {plugins[len(root):]}, but QGIS looks for the "
                          f"plugins installed with it in {expected[len(root):]}")
    qgis_process(environment, scratch, "plugins", "enable", "trelvane_qgis")
    listed = {word for word in qgis_process(environment, scratch, "list").split()
              if word.startswith("trelvane:")}
    if listed != ALGORITHMS:
        raise CheckFailed(f"QGIS lists {sorted(listed)}, not {sorted(ALGORITHMS)}")
    output = os.path.join(scratch, "river")
    qgis_process(environment, scratch, "run", "trelvane:full", "--",
                 "SURVEY=" + os.path.join(EXAMPLE, "sections.geojson"), "SECTION_FIELD=section",
                 "DEM=" + os.path.join(EXAMPLE, "dem.tif"), "OUTPUT_FOLDER=" + output)
    for result in ("out/offset.csv", "out/report.html", "out/report.gpkg", "out/dem_burned.tif",
                   "out/burn.gpkg"):
        if not os.path.isfile(os.path.join(output, result)):
            raise CheckFailed(f"trelvane:full from the package left no {result}")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_package.py PACKAGE.deb")
    scratch = tempfile.mkdtemp(prefix="trelvane-package-")
    try:
        check(os.path.abspath(sys.argv[1]), scratch)
    except CheckFailed as failure:
        print(f"check_package: {sys.argv[1]}: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"check_package: {sys.argv[1]}: its QGIS plugin is found and runs the GIS example")
    return 0


if __name__ == "__main__":
    sys.exit(main())
