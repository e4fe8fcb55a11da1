"""The inputs of trelvane-prepare as Processing parameters, their checks, and
the options they become."""

import os

from qgis.core import (
    QgsProcessing,
    QgsProcessingException,
    QgsProcessingParameterBand,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterCrs,
    QgsProcessingParameterDistance,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterFile,
    QgsProcessingParameterNumber,
    QgsProcessingParameterRasterLayer,
    QgsProviderRegistry,
)

# Vector files that trelvane-prepare reads as QGIS shows them; any other
# layer (a memory layer, a selection, a filter, a web service, a CSV read by
# QGIS's own reader) is handed over as a GeoPackage, which keeps field names.
READ_AS_THEY_ARE = ["gpkg", "geojson", "json", "shp", "fgb", "gml", "kml", "sqlite"]


def add_prepare_parameters(algorithm):
    add = algorithm.addParameter
    add(
        QgsProcessingParameterFeatureSource(
            "SURVEY",
            "Survey: 3D lines, one per section, or points with a section field",
            [QgsProcessing.TypeVectorLine, QgsProcessing.TypeVectorPoint],
        )
    )
    add(
        QgsProcessingParameterField(
            "SECTION_FIELD",
            "Field naming each section (needed for points)",
            parentLayerParameterName="SURVEY",
            optional=True,
        )
    )
    add(
        QgsProcessingParameterField(
            "ORDER_FIELD",
            "Numeric field ordering the points of a section",
            parentLayerParameterName="SURVEY",
            type=QgsProcessingParameterField.Numeric,
            optional=True,
        )
    )
    add(QgsProcessingParameterRasterLayer("DEM", "DEM (a raster file)"))
    add(QgsProcessingParameterBand("BAND", "Band of the DEM", 1, "DEM", optional=True))
    add(
        QgsProcessingParameterFeatureSource(
            "CUT_LINES",
            "Lines to sample the DEM along, one per section (default: the surveyed lines)",
            [QgsProcessing.TypeVectorLine],
            optional=True,
        )
    )
    add(
        QgsProcessingParameterDistance(
            "SPACING",
            "Distance between DEM samples (default: the DEM's cell size)",
            parentParameterName="DEM",
            minValue=0,
            optional=True,
        )
    )
    add(
        QgsProcessingParameterDistance(
            "EXTEND",
            "Lengthen each cut line at both ends by",
            defaultValue=0,
            parentParameterName="DEM",
            minValue=0,
        )
    )
    add(
        QgsProcessingParameterFile(
            "EXTEND_TABLE",
            "CSV of section id and metres: cut lines lengthened by their own length",
            extension="csv",
            optional=True,
        )
    )
    add(
        QgsProcessingParameterDistance(
            "THIN",
            "How far thinning may move a surveyed profile of more than 500 points "
            "(default 0.01 m)",
            parentParameterName="DEM",
            minValue=0,
            optional=True,
        )
    )
    add(
        QgsProcessingParameterBoolean(
            "SKIP_NODATA", "Leave out DEM samples on nodata cells instead of stopping", False
        )
    )
    add(
        QgsProcessingParameterBoolean(
            "OVERWRITE", "Remove the results of an earlier run from the run folder", False
        )
    )


def add_crs_parameter(algorithm):
    algorithm.addParameter(
        QgsProcessingParameterCrs(
            "CRS",
            "CRS of report.gpkg, an EPSG code (default: that of the prepared coordinates)",
            optional=True,
        )
    )


def _given(parameters, name):
    value = parameters.get(name)
    return value is not None and value != ""


def _field(algorithm, parameters, name, context):
    fields = algorithm.parameterAsFields(parameters, name, context)
    return fields[0] if fields else ""


def _dem_problem(layer):
    if layer is None:
        return "the DEM is not a raster layer"
    if layer.providerType() != "gdal":
        return "the DEM {} is a {} layer; trelvane reads raster files only (a GeoTIFF, say)".format(
            layer.name(), layer.providerType()
        )
    path = QgsProviderRegistry.instance().decodeUri("gdal", layer.source()).get("path", "")
    if not os.path.isfile(path):
        return "the DEM {} is not a file ({}); save it as a GeoTIFF first".format(
            layer.name(), layer.source()
        )
    if not layer.crs().isValid():
        return "the DEM {} has no CRS: set it in the layer's properties".format(layer.name())
    return None


def _vector_problem(algorithm, parameters, name, context, what):
    source = algorithm.parameterAsSource(parameters, name, context)
    if source is None:
        return None
    if not source.sourceCrs().isValid():
        return "the {} has no CRS: set it in the layer's properties".format(what)
    return None


def prepare_problems(algorithm, parameters, context):
    """What is wrong before any program starts, as sentences."""
    problems = []
    survey = algorithm.parameterAsSource(parameters, "SURVEY", context)
    names = survey.fields().names() if survey is not None else []
    for name in ("SECTION_FIELD", "ORDER_FIELD"):
        field = _field(algorithm, parameters, name, context)
        if field and field not in names:
            problems.append("the survey has no field {} ({})".format(field, name))
    for name, what in (("SURVEY", "survey"), ("CUT_LINES", "cut lines layer")):
        problem = _vector_problem(algorithm, parameters, name, context, what)
        if problem:
            problems.append(problem)
    return problems + dem_problems(algorithm, parameters, context)


BURN_MODES = ["survey", "slot"]


def add_burn_parameters(algorithm):
    add = algorithm.addParameter
    add(
        QgsProcessingParameterEnum(
            "MODE",
            "Burn: the surveyed bed (survey) or the run's slot (slot)",
            BURN_MODES,
            defaultValue=0,
        )
    )
    add(
        QgsProcessingParameterNumber(
            "WATER_TOLERANCE",
            "Metres above the DEM's lowest level that still count as water (default 0.05)",
            QgsProcessingParameterNumber.Double,
            minValue=0,
            optional=True,
        )
    )
    add(
        QgsProcessingParameterDistance(
            "EXTEND_ENDS",
            "Carry the end sections' shape further by",
            defaultValue=0,
            parentParameterName="DEM",
            minValue=0,
        )
    )
    add(
        QgsProcessingParameterBoolean(
            "FILL_NODATA", "Give nodata cells between burned sections the surveyed level", False
        )
    )


def burn_options(algorithm, parameters, context):
    """The options of trelvane-burn but --dem and --crs."""
    options = []
    mode = BURN_MODES[algorithm.parameterAsEnum(parameters, "MODE", context)]
    if mode != "survey":
        options += ["--mode", mode]
    if _given(parameters, "WATER_TOLERANCE"):
        tolerance = algorithm.parameterAsDouble(parameters, "WATER_TOLERANCE", context)
        options += ["--water-tolerance", repr(tolerance)]
    extend = algorithm.parameterAsDouble(parameters, "EXTEND_ENDS", context)
    if extend != 0:
        options += ["--extend-ends", repr(extend)]
    if algorithm.parameterAsBool(parameters, "FILL_NODATA", context):
        options.append("--fill-nodata")
    return options


def dem_path(algorithm, parameters, context):
    dem = algorithm.parameterAsRasterLayer(parameters, "DEM", context)
    problem = _dem_problem(dem)
    if problem:
        raise QgsProcessingException(problem)
    return dem.source()


def dem_problems(algorithm, parameters, context):
    problem = _dem_problem(algorithm.parameterAsRasterLayer(parameters, "DEM", context))
    return [problem] if problem else []


def crs_problem(algorithm, parameters, context):
    crs = algorithm.parameterAsCrs(parameters, "CRS", context)
    if crs.isValid() and not crs.authid().startswith("EPSG:"):
        return "the CRS must have an EPSG code; {} has none".format(crs.description())
    return None


def crs_authid(algorithm, parameters, context):
    crs = algorithm.parameterAsCrs(parameters, "CRS", context)
    return crs.authid() if crs.isValid() else ""


def _vector_options(algorithm, parameters, name, context, feedback, path_option, layer_option):
    path, layer = algorithm.parameterAsCompatibleSourceLayerPathAndLayerName(
        parameters, name, context, READ_AS_THEY_ARE, "gpkg", feedback
    )
    options = [path_option, path]
    if layer:
        options += [layer_option, layer]
    return options


def prepare_options(algorithm, parameters, context, feedback):
    """The options of trelvane-prepare but --out, each input as a file."""
    options = _vector_options(
        algorithm, parameters, "SURVEY", context, feedback, "--survey", "--survey-layer"
    )
    for name, option in (("SECTION_FIELD", "--section-field"), ("ORDER_FIELD", "--order-field")):
        field = _field(algorithm, parameters, name, context)
        if field:
            options += [option, field]
    options += ["--dem", dem_path(algorithm, parameters, context)]
    band = algorithm.parameterAsInt(parameters, "BAND", context) or 1
    if band != 1:
        options += ["--band", str(band)]
    if _given(parameters, "CUT_LINES"):
        options += _vector_options(
            algorithm, parameters, "CUT_LINES", context, feedback, "--cut-lines", "--cut-layer"
        )
    if _given(parameters, "SPACING"):
        options += ["--spacing", repr(algorithm.parameterAsDouble(parameters, "SPACING", context))]
    extend = algorithm.parameterAsDouble(parameters, "EXTEND", context)
    if extend != 0:
        options += ["--extend", repr(extend)]
    if _given(parameters, "EXTEND_TABLE"):
        options += ["--extend-table", algorithm.parameterAsFile(parameters, "EXTEND_TABLE", context)]
    if _given(parameters, "THIN"):
        options += ["--thin", repr(algorithm.parameterAsDouble(parameters, "THIN", context))]
    for name, option in (("SKIP_NODATA", "--skip-nodata"), ("OVERWRITE", "--overwrite")):
        if algorithm.parameterAsBool(parameters, name, context):
            options.append(option)
    return options
