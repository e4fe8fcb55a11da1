"""trelvane's algorithms through qgis_process, as a script or CI would call
them. Debian's /usr/bin/qgis_process wrapper adds --noversioncheck, which
QGIS 3.22 refuses: the binary itself is called."""

import json
import os
import subprocess
import unittest

import trelvane_qgis_testing as t

QGIS_PROCESS = "/usr/bin/qgis_process.bin"


class QgisProcessTest(unittest.TestCase):
    def setUp(self):
        # A fresh profile per test, the plugin linked into it and enabled.
        self.environment = t.headless_environment()
        plugins = os.path.join(
            self.environment["QGIS_CUSTOM_CONFIG_PATH"], "profiles", "default", "python", "plugins"
        )
        os.makedirs(plugins)
        os.symlink(t.PLUGIN_DIR, os.path.join(plugins, "trelvane_qgis"))
        enabled = self.qgis_process("plugins", "enable", "trelvane_qgis")
        self.assertEqual(0, enabled.returncode, enabled.stderr)
        self.folder = t.fresh_folder()
        self.addCleanup(t.remove_folder, self.folder)

    def qgis_process(self, *arguments):
        return subprocess.run(
            [QGIS_PROCESS] + list(arguments),
            env=self.environment,
            cwd=self.folder if hasattr(self, "folder") else None,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=300,
        )

    def test_list_shows_the_algorithms_and_help_their_parameters(self):
        listed = self.qgis_process("list")
        self.assertEqual(0, listed.returncode, listed.stderr)
        ids = {word for word in listed.stdout.split() if word.startswith("trelvane:")}
        self.assertEqual(
            {"trelvane:prepare", "trelvane:run", "trelvane:report", "trelvane:burn", "trelvane:full"},
            ids,
        )
        helped = self.qgis_process("help", "trelvane:full")
        self.assertEqual(0, helped.returncode, helped.stderr)
        for name in ("SURVEY", "SECTION_FIELD", "ORDER_FIELD", "DEM", "BAND", "CUT_LINES",
                     "SPACING", "EXTEND", "EXTEND_TABLE", "THIN", "SKIP_NODATA", "OVERWRITE", "CRS",
                     "MODE", "WATER_TOLERANCE", "EXTEND_ENDS", "FILL_NODATA", "OUTPUT_FOLDER",
                     "REPORT_HTML", "BURNED_DEM"):
            self.assertIn(name, helped.stdout)

    def test_full_gives_the_files_of_the_programs_run_by_hand(self):
        by_hand = os.path.join(self.folder, "by hand")
        self.assertIsNone(
            t.run_by_hand(by_hand, t.EXAMPLE_SURVEY, t.EXAMPLE_DEM, ["--section-field", "section"])
        )
        output = os.path.join(self.folder, "from qgis_process é")
        ran = self.qgis_process(
            "--json", "run", "trelvane:full", "--",
            "SURVEY=" + t.EXAMPLE_SURVEY, "SECTION_FIELD=section", "DEM=" + t.EXAMPLE_DEM,
            "OUTPUT_FOLDER=" + output,
        )
        self.assertEqual(0, ran.returncode, ran.stderr)
        results = json.loads(ran.stdout)["results"]
        self.assertEqual(output, results["OUTPUT_FOLDER"])
        self.assertEqual(os.path.join(output, "out", "report.html"), results["REPORT_HTML"])
        self.assertEqual(
            os.path.join(output, "out", "report.gpkg") + "|layername=sections", results["SECTIONS"]
        )
        self.assertEqual(os.path.join(output, "out", "dem_burned.tif"), results["BURNED_DEM"])
        t.assert_same_files(self, by_hand, output)

    def test_a_failing_program_fails_the_run_with_its_message(self):
        by_hand = t.run_by_hand(
            os.path.join(self.folder, "by hand"), t.EXAMPLE_SURVEY, t.EXAMPLE_DEM,
            ["--section-field", "section", "--spacing", "0.01"],
        )
        message = by_hand.stderr.decode().strip()
        self.assertTrue(message.startswith("trelvane-prepare: "), message)
        output = os.path.join(self.folder, "run")
        ran = self.qgis_process(
            "run", "trelvane:full", "--",
            "SURVEY=" + t.EXAMPLE_SURVEY, "SECTION_FIELD=section", "DEM=" + t.EXAMPLE_DEM,
            "SPACING=0.01", "OUTPUT_FOLDER=" + output,
        )
        self.assertEqual(1, ran.returncode)
        self.assertIn(message, ran.stderr)
        self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main()
