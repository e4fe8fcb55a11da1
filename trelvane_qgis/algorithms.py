"""The toolbox algorithms: prepare, run, report, and full, which chains them."""

import os

from qgis.core import (
    QgsProcessingAlgorithm,
    QgsProcessingMultiStepFeedback,
    QgsProcessingOutputFile,
    QgsProcessingOutputFolder,
    QgsProcessingOutputHtml,
    QgsProcessingOutputRasterLayer,
    QgsProcessingOutputVectorLayer,
    QgsProcessingParameterCrs,
    QgsProcessingParameterFile,
    QgsProcessingParameterFolderDestination,
    QgsProcessingParameterRasterLayer,
)

from . import inputs, steps
from .result_layers import (
    LAYER_OUTPUTS,
    REPORT_LAYERS,
    load_burned_dem,
    load_on_completion,
    run_group,
)

HELP_URL = "https://localhost/trelvane#using-trelvane-from-qgis"


class TrelvaneAlgorithm(QgsProcessingAlgorithm):
    NAME = ""
    TITLE = ""
    HELP = ""

    def createInstance(self):  # noqa: N802
        return type(self)()

    def name(self):
        return self.NAME

    def displayName(self):  # noqa: N802
        return self.TITLE

    def shortHelpString(self):  # noqa: N802
        return self.HELP

    def helpUrl(self):  # noqa: N802
        return HELP_URL

    def tags(self):
        return ["river", "cross-section", "DEM", "offset", "hydraulics", "trelvane"]

    def checkParameterValues(self, parameters, context):  # noqa: N802
        ok, message = super().checkParameterValues(parameters, context)
        if not ok:
            return ok, message
        problems = self.problems(parameters, context)
        return (False, "; ".join(problems)) if problems else (True, "")

    def problems(self, parameters, context):
        return []

    def output_folder(self, parameters, context):
        folder = self.parameterAsFileOutput(parameters, "OUTPUT_FOLDER", context)
        return os.path.abspath(folder)

    def run_folder(self, parameters, context):
        return os.path.abspath(self.parameterAsFile(parameters, "RUN_FOLDER", context))

    def add_run_folder(self):
        self.addParameter(
            QgsProcessingParameterFile(
                "RUN_FOLDER",
                "Run folder (as trelvane-prepare writes it)",
                behavior=QgsProcessingParameterFile.Folder,
            )
        )

    def add_prepare_outputs(self):
        self.addOutput(QgsProcessingOutputFolder("OUTPUT_FOLDER", "Run folder"))
        self.addOutput(QgsProcessingOutputFile("SURVEYED_POINTS", "Surveyed point file"))
        self.addOutput(QgsProcessingOutputFile("DEM_POINTS", "DEM point file"))
        self.addOutput(QgsProcessingOutputFile("SECTION_INDEX", "Section index"))

    def add_run_outputs(self):
        self.addOutput(QgsProcessingOutputFile("CORRECTIONS", "List of corrections"))
        self.addOutput(QgsProcessingOutputFile("OFFSET_CSV", "Cross-section file with offset"))
        self.addOutput(QgsProcessingOutputFile("THALWEG_FILE", "Thalweg file"))

    def add_report_outputs(self):
        self.addOutput(QgsProcessingOutputHtml("REPORT_HTML", "Report"))
        self.addOutput(QgsProcessingOutputFile("REPORT_GPKG", "Report layers (GeoPackage)"))
        self.addOutput(QgsProcessingOutputFile("SECTIONS_CSV", "Section table"))
        for name in REPORT_LAYERS:
            self.addOutput(QgsProcessingOutputVectorLayer(LAYER_OUTPUTS[name], name))

    def add_burn_outputs(self):
        self.addOutput(QgsProcessingOutputRasterLayer("BURNED_DEM", "Burned DEM"))
        self.addOutput(QgsProcessingOutputFile("BURN_GPKG", "Burn layers (GeoPackage)"))
        self.addOutput(QgsProcessingOutputFile("CONDITIONED_CSV", "Burned terrain along the sections"))


def prepare_results(folder):
    return {
        "OUTPUT_FOLDER": folder,
        "SURVEYED_POINTS": os.path.join(folder, "surveyed.txt"),
        "DEM_POINTS": os.path.join(folder, "dem.txt"),
        "SECTION_INDEX": os.path.join(folder, "section_index.csv"),
    }


def run_results(folder):
    return {
        "CORRECTIONS": steps.run_output(folder, "list_of_corrections.out"),
        "OFFSET_CSV": steps.run_output(folder, "offset.csv"),
        "THALWEG_FILE": steps.run_output(folder, "thalweg.out"),
    }


def report_results(folder, context, group):
    gpkg = steps.run_output(folder, "report.gpkg")
    results = {
        "REPORT_HTML": steps.run_output(folder, "report.html"),
        "REPORT_GPKG": gpkg,
        "SECTIONS_CSV": steps.run_output(folder, "sections.csv"),
    }
    results.update(load_on_completion(context, group, gpkg))
    return results


def burn_results(folder, context, group):
    burned = steps.run_output(folder, "dem_burned.tif")
    load_burned_dem(context, group, burned)
    return {
        "BURNED_DEM": burned,
        "BURN_GPKG": steps.run_output(folder, "burn.gpkg"),
        "CONDITIONED_CSV": steps.run_output(folder, "conditioned_sections.csv"),
    }


class PrepareAlgorithm(TrelvaneAlgorithm):
    NAME = "prepare"
    TITLE = "Prepare a run from a survey and a DEM"
    HELP = (
        "Runs trelvane-prepare: makes the run folder (Trelvane.txt, the surveyed and DEM point "
        "files, section_index.csv, crs.wkt and out/) from a survey of cross-sections, as 3D "
        "lines or as points grouped by a section field, and a DEM raster sampled along each "
        "section. Layers that are not files (memory layers, selections, filters) are handed "
        "over as a GeoPackage. The folder is written all at once, only when everything "
        "succeeded."
    )

    def initAlgorithm(self, config=None):  # noqa: N802
        inputs.add_prepare_parameters(self)
        self.addParameter(QgsProcessingParameterFolderDestination("OUTPUT_FOLDER", "Run folder"))
        self.add_prepare_outputs()

    def problems(self, parameters, context):
        return inputs.prepare_problems(self, parameters, context)

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        (program,) = steps.programs("trelvane-prepare")
        folder = self.output_folder(parameters, context)
        options = inputs.prepare_options(self, parameters, context, feedback)
        steps.prepare(program, options, folder, feedback)
        return prepare_results(folder)


class RunAlgorithm(TrelvaneAlgorithm):
    NAME = "run"
    TITLE = "Run trelvane in a run folder"
    HELP = (
        "Runs trelvane in a run folder made by Prepare: writes its Trelvane.txt, then the "
        "densified profiles, the list of corrections, the cross-section file with offset and "
        "the thalweg file under out/. A canceled run leaves none of these files."
    )

    def initAlgorithm(self, config=None):  # noqa: N802
        self.add_run_folder()
        self.addOutput(QgsProcessingOutputFolder("OUTPUT_FOLDER", "Run folder"))
        self.add_run_outputs()

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        (program,) = steps.programs("trelvane")
        folder = self.run_folder(parameters, context)
        steps.run(program, folder, feedback)
        return dict(run_results(folder), OUTPUT_FOLDER=folder)


class ReportAlgorithm(TrelvaneAlgorithm):
    NAME = "report"
    TITLE = "Report on a run"
    HELP = (
        "Runs trelvane-report in a run folder after trelvane: writes out/report.html (the "
        "visual check of every section), out/sections.csv and out/report.gpkg, whose five "
        "layers are loaded in a group named after the folder, styled as the report draws them."
    )

    def initAlgorithm(self, config=None):  # noqa: N802
        self.add_run_folder()
        inputs.add_crs_parameter(self)
        self.add_report_outputs()

    def problems(self, parameters, context):
        problem = inputs.crs_problem(self, parameters, context)
        return [problem] if problem else []

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        (program,) = steps.programs("trelvane-report")
        folder = self.run_folder(parameters, context)
        steps.report(program, folder, inputs.crs_authid(self, parameters, context), feedback)
        return report_results(folder, context, run_group(folder))


class BurnAlgorithm(TrelvaneAlgorithm):
    NAME = "burn"
    TITLE = "Burn the surveyed channel into the DEM"
    HELP = (
        "Runs trelvane-burn in a run folder after trelvane: writes out/dem_burned.tif, the DEM "
        "with the channel that the surveyed sections show put into it between the first and "
        "the last section (or, in slot mode, the run's missing area as a rectangular channel), "
        "with out/burn.gpkg and out/conditioned_sections.csv beside it. The burned DEM is "
        "loaded in the run's group."
    )

    def initAlgorithm(self, config=None):  # noqa: N802
        self.add_run_folder()
        self.addParameter(QgsProcessingParameterRasterLayer("DEM", "DEM to burn into (a raster file)"))
        inputs.add_burn_parameters(self)
        self.addParameter(
            QgsProcessingParameterCrs(
                "CRS", "CRS of the run's coordinates (default: crs.wkt of the folder)", optional=True
            )
        )
        self.add_burn_outputs()

    def problems(self, parameters, context):
        problem = inputs.crs_problem(self, parameters, context)
        return inputs.dem_problems(self, parameters, context) + ([problem] if problem else [])

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        (program,) = steps.programs("trelvane-burn")
        folder = self.run_folder(parameters, context)
        dem = inputs.dem_path(self, parameters, context)
        options = inputs.burn_options(self, parameters, context)
        crs = inputs.crs_authid(self, parameters, context)
        steps.burn(program, folder, dem, options, crs, feedback)
        return burn_results(folder, context, run_group(folder))


class FullAlgorithm(TrelvaneAlgorithm):
    NAME = "full"
    TITLE = "Survey and DEM to report and burned DEM (prepare, run, report, burn)"
    HELP = (
        "The whole flow in one: Prepare the run folder from the survey and the DEM, run "
        "trelvane in it, report on the run, and burn the surveyed channel into the DEM. The "
        "report's five layers and the burned DEM are loaded in a group named after the run "
        "folder, the layers styled as report.html draws them, and report.html is given as the "
        "HTML result."
    )

    def initAlgorithm(self, config=None):  # noqa: N802
        inputs.add_prepare_parameters(self)
        inputs.add_crs_parameter(self)
        inputs.add_burn_parameters(self)
        self.addParameter(QgsProcessingParameterFolderDestination("OUTPUT_FOLDER", "Run folder"))
        self.add_prepare_outputs()
        self.add_run_outputs()
        self.add_report_outputs()
        self.add_burn_outputs()

    def problems(self, parameters, context):
        problems = inputs.prepare_problems(self, parameters, context)
        problem = inputs.crs_problem(self, parameters, context)
        return problems + ([problem] if problem else [])

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        prepare, run, report, burn = steps.programs(
            "trelvane-prepare", "trelvane", "trelvane-report", "trelvane-burn"
        )
        folder = self.output_folder(parameters, context)
        crs = inputs.crs_authid(self, parameters, context)
        stepped = QgsProcessingMultiStepFeedback(4, feedback)
        options = inputs.prepare_options(self, parameters, context, stepped)
        steps.prepare(prepare, options, folder, stepped)
        stepped.setCurrentStep(1)
        steps.run(run, folder, stepped)
        stepped.setCurrentStep(2)
        steps.report(report, folder, crs, stepped)
        stepped.setCurrentStep(3)
        dem = inputs.dem_path(self, parameters, context)
        steps.burn(burn, folder, dem, inputs.burn_options(self, parameters, context), "", stepped)
        group = run_group(folder)
        results = prepare_results(folder)
        results.update(run_results(folder))
        results.update(report_results(folder, context, group))
        results.update(burn_results(folder, context, group))
        return results


ALGORITHMS = (PrepareAlgorithm, RunAlgorithm, ReportAlgorithm, BurnAlgorithm, FullAlgorithm)
