"""The steps of a trelvane flow, each one program run in a run folder."""

import os

from qgis.core import QgsProcessingException

from .program_run import run_program
from .programs import find_program

# What trelvane-prepare writes as Trelvane.txt, and what the plugin writes
# before each run: the point files beside it, the outputs under out/.
RUN_CONFIG = b"\r\nout/\r\nsurveyed.txt\r\ndem.txt\r\n"
RUN_OUTPUT_FOLDER = "out"
RUN_OUTPUTS = (
    "SURVEYED_interpolated.out",
    "DEM_interpolated.out",
    "list_of_corrections.out",
    "offset.csv",
    "thalweg.out",
)
REPORT_FILES = ("report.html", "sections.csv", "report.gpkg")


def run_output(folder, name):
    return os.path.join(folder, RUN_OUTPUT_FOLDER, name)


def prepare(program, arguments, folder, feedback):
    """trelvane-prepare with its input options into folder, whose parent it
    may have to be made."""
    parent = os.path.dirname(folder)
    os.makedirs(parent, exist_ok=True)
    argv = [program] + arguments + ["--out", folder, "--progress"]
    run_program(argv, parent, feedback, "lines")


def run(program, folder, feedback):
    """trelvane in a prepared folder. A canceled run removes what it had
    begun to write: the run writes its files in place."""
    with open(os.path.join(folder, "Trelvane.txt"), "wb") as config:
        config.write(RUN_CONFIG)
    os.makedirs(os.path.join(folder, RUN_OUTPUT_FOLDER), exist_ok=True)
    try:
        run_program([program], folder, feedback, "run")
    except QgsProcessingException:
        if not feedback.isCanceled():
            raise
        for name in RUN_OUTPUTS:
            try:
                os.remove(run_output(folder, name))
            except FileNotFoundError:
                pass
        raise


def report(program, folder, crs_authid, feedback):
    argv = [program, "--progress"]
    if crs_authid:
        argv += ["--crs", crs_authid]
    run_program(argv, folder, feedback, "lines")


def burn(program, folder, dem, options, crs_authid, feedback):
    argv = [program, "--dem", dem] + options + ["--progress"]
    if crs_authid:
        argv += ["--crs", crs_authid]
    run_program(argv, folder, feedback, "lines")


def programs(*names):
    """The programs' paths, all found before the first one starts."""
    return [find_program(name) for name in names]
