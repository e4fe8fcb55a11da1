"""What the QGIS tests share: a headless QGIS with a fresh profile, the built
programs and plugin, the bundled GIS example, and the programs run by hand
for comparison.

The test command sets TRELVANE_BUILD_DIR (the programs), TRELVANE_SOURCE_DIR
and TRELVANE_QGIS_PLUGIN (the staged plugin folder)."""

import atexit
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

BUILD_DIR = os.environ["TRELVANE_BUILD_DIR"]
SOURCE_DIR = os.environ["TRELVANE_SOURCE_DIR"]
PLUGIN_DIR = os.environ["TRELVANE_QGIS_PLUGIN"]
EXAMPLE_DIR = os.path.join(SOURCE_DIR, "examples", "river-gis")
EXAMPLE_SURVEY = os.path.join(EXAMPLE_DIR, "sections.geojson")
EXAMPLE_DEM = os.path.join(EXAMPLE_DIR, "dem.tif")
REPORT_LAYERS = ("sections", "dem_profiles", "thalweg", "thalweg_points", "slots")
# Columns that SQLite fills with the time of writing.
TIMESTAMP_COLUMNS = {"gpkg_contents": "last_change", "layer_styles": "update_time"}


def fresh_folder(prefix="trelvane-qgis-"):
    return tempfile.mkdtemp(prefix=prefix)


def headless_environment(environment=None):
    """A headless QGIS of its own: offscreen, a fresh profile, runtime and
    temporary folder, no bytecode written into the staged plugin. The
    folders sit in one scratch folder that goes when the test ends, with
    the temporary folders that QGIS makes and leaves behind."""
    environment = dict(os.environ if environment is None else environment)
    scratch = fresh_folder("trelvane-qgis-home-")
    atexit.register(remove_folder, scratch)
    folders = {}
    for name in ("profile", "runtime", "tmp"):
        folders[name] = os.path.join(scratch, name)
        os.mkdir(folders[name], 0o700)
    environment.update(
        QT_QPA_PLATFORM="offscreen",
        QGIS_CUSTOM_CONFIG_PATH=folders["profile"],
        XDG_RUNTIME_DIR=folders["runtime"],
        TMPDIR=folders["tmp"],
        PYTHONDONTWRITEBYTECODE="1",
        PATH=BUILD_DIR + os.pathsep + environment.get("PATH", ""),
    )
    return environment


def start_qgis():
    """QGIS in this process, Processing started and the plugin's provider
    registered as qgis_process does it (initProcessing, no iface)."""
    os.environ.update(headless_environment())
    from qgis.core import QgsApplication

    application = QgsApplication([], False)
    application.initQgis()
    sys.path.append(os.path.join(QgsApplication.pkgDataPath(), "python", "plugins"))
    sys.path.insert(0, os.path.dirname(PLUGIN_DIR))
    from processing.core.Processing import Processing

    Processing.initialize()
    import trelvane_qgis

    plugin = trelvane_qgis.classFactory(None)
    plugin.initProcessing()
    return application, plugin


def run_by_hand(folder, survey, dem, options=(), report_options=()):
    """The four programs as the README runs them; gives the prepare result
    (a CompletedProcess) when it fails, else None."""
    prepare = subprocess.run(
        [os.path.join(BUILD_DIR, "trelvane-prepare"), "--survey", survey, "--dem", dem]
        + list(options)
        + ["--out", folder],
        capture_output=True,
        stdin=subprocess.DEVNULL,
    )
    if prepare.returncode != 0:
        return prepare
    for program in (["trelvane"], ["trelvane-report"] + list(report_options),
                    ["trelvane-burn", "--dem", dem]):
        subprocess.run(
            [os.path.join(BUILD_DIR, program[0])] + program[1:],
            cwd=folder,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            check=True,
        )
    return None


def folder_files(folder):
    """Every file below the folder, by relative path."""
    found = []
    for top, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(top, name), folder) for name in names]
    return sorted(found)


def geopackage_content(path):
    """Every table of the GeoPackage with its rows, the columns that hold the
    time of writing left out."""
    connection = sqlite3.connect(path)
    try:
        tables = [
            row[0]
            for row in connection.execute(
                "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
            )
        ]
        content = {}
        for table in tables:
            cursor = connection.execute('SELECT * FROM "{}"'.format(table))
            columns = [column[0] for column in cursor.description]
            rows = cursor.fetchall()
            skipped = TIMESTAMP_COLUMNS.get(table)
            if skipped in columns:
                at = columns.index(skipped)
                rows = [row[:at] + row[at + 1 :] for row in rows]
            content[table] = rows
        return content
    finally:
        connection.close()


# The options of prepare_options.txt that name files, which differ between
# runs of the same inputs in other places.
PATH_OPTIONS = ("--survey ", "--out ")


def options_without_paths(text):
    return [
        next((option + "<path>" for option in PATH_OPTIONS if line.startswith(option)), line)
        for line in text.decode().splitlines()
    ]


def page_without_sources(text):
    """The report page without its list of sources, which names the folder's
    paths and the time of the report."""
    return re.sub(rb'<dl class="sources">.*?</dl>', b"", text, count=1, flags=re.S)


def assert_same_files(test, expected_folder, folder, names=None):
    """Byte for byte, but report.gpkg table by table without its times,
    prepare_options.txt but for the paths it names, and report.html without
    its sources."""
    names = names if names is not None else folder_files(expected_folder)
    test.assertEqual(folder_files(expected_folder), folder_files(folder))
    for name in names:
        with test.subTest(file=name):
            expected = os.path.join(expected_folder, name)
            got = os.path.join(folder, name)
            if name.endswith(".gpkg"):
                test.assertEqual(geopackage_content(expected), geopackage_content(got))
                continue
            with open(expected, "rb") as a, open(got, "rb") as b:
                if name == "prepare_options.txt":
                    test.assertEqual(options_without_paths(a.read()), options_without_paths(b.read()))
                elif name.endswith("report.html"):
                    test.assertEqual(page_without_sources(a.read()), page_without_sources(b.read()))
                else:
                    test.assertEqual(a.read(), b.read())


def remove_folder(folder):
    shutil.rmtree(folder, ignore_errors=True)
