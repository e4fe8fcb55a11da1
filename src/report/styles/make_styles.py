"""Writes the QML styles of report.gpkg's five layers (into this folder) and
of the burn's outputs (burn.gpkg's three layers, the burned DEM and the
depth raster, into src/burn/styles) with QGIS itself, so that they are
QGIS's own QML of the oldest version supported (3.22):

    QT_QPA_PLATFORM=offscreen /usr/bin/python3 src/report/styles/make_styles.py [FOLDER]

(with FOLDER, every .qml file goes there instead).

The colours are those of report.html: surveyed #1f5fa8 (and its blues for
the offsets), DEM #d9822b dashed, thalweg #a3162b, slot #f6dfbd edged with
#8b4513, warnings #8a4b00, the section where the run stops #c0392b."""

import os
import sys

# Qt orders the attributes of an XML element by a hash of its own: seeded
# with 0, the same script writes the same files.
os.environ["QT_HASH_SEED"] = "0"

from qgis.core import (  # noqa: E402
    QgsApplication,
    QgsCategorizedSymbolRenderer,
    QgsColorRampShader,
    QgsFillSymbol,
    QgsHillshadeRenderer,
    QgsRasterLayer,
    QgsRasterShader,
    QgsRendererCategory,
    QgsSimpleFillSymbolLayer,
    QgsGraduatedSymbolRenderer,
    QgsLineSymbol,
    QgsMapLayer,
    QgsMarkerLineSymbolLayer,
    QgsMarkerSymbol,
    QgsPalLayerSettings,
    QgsProperty,
    QgsPropertyCollection,
    QgsRendererRange,
    QgsSimpleLineSymbolLayer,
    QgsSimpleMarkerSymbolLayer,
    QgsSimpleMarkerSymbolLayerBase,
    QgsSingleBandPseudoColorRenderer,
    QgsSingleSymbolRenderer,
    QgsSymbolLayer,
    QgsTextBufferSettings,
    QgsTextFormat,
    QgsUnitTypes,
    QgsVectorLayer,
    QgsVectorLayerSimpleLabeling,
)
from qgis.PyQt.QtCore import Qt  # noqa: E402
from qgis.PyQt.QtGui import QColor, QFont  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BURN_STYLES = os.path.join(HERE, "..", "..", "burn", "styles")
# Any raster serves to make the hillshade renderer, which keeps nothing of it.
SOME_DEM = os.path.join(HERE, "..", "..", "..", "examples", "river-gis", "dem.tif")
PASSES = "#2e8b57"
TEXT = "#1d232a"
WARNING = "#8a4b00"
STOP = "#c0392b"
# Offsets as used, in metres: the upper bounds and the blues, light to dark.
OFFSET_CLASSES = [
    (0.10, "#c6dff2"),
    (0.25, "#9cc8ea"),
    (0.40, "#6ea6d8"),
    (0.55, "#4682c0"),
    (0.75, "#1f5fa8"),
    (1000.0, "#143f73"),
]
WARNED = '"warnings" IS NOT NULL'
# Lowerings of the depth raster, in metres: the upper bounds, the blues of the
# offsets and the legend. A cell that was not lowered is left transparent, so
# that the terrain under the depth raster shows through.
LOWERING_CLASSES = [
    (0.0, None, "not lowered"),
    (0.10, "#c6dff2", "up to 0.10 m"),
    (0.25, "#9cc8ea", "0.10 to 0.25 m"),
    (0.50, "#6ea6d8", "0.25 to 0.50 m"),
    (1.00, "#4682c0", "0.50 to 1.00 m"),
    (2.00, "#1f5fa8", "1.00 to 2.00 m"),
    (float("inf"), "#143f73", "over 2.00 m"),
]


def line_layer(color, width, dash=None):
    layer = QgsSimpleLineSymbolLayer(QColor(color), width)
    layer.setPenCapStyle(Qt.RoundCap)
    if dash:
        layer.setUseCustomDashPattern(True)
        layer.setCustomDashVector(dash)
    return layer


def warning_halo():
    """A band under a section that has warnings, and only under such one."""
    halo = line_layer(WARNING, 2.8)
    color = QColor(WARNING)
    color.setAlpha(110)
    halo.setColor(color)
    halo.setDataDefinedProperty(QgsSymbolLayer.PropertyLayerEnabled, QgsProperty.fromExpression(WARNED))
    return halo


def with_layers(symbol, layers):
    symbol.deleteSymbolLayer(0)
    for layer in layers:
        symbol.appendSymbolLayer(layer)
    return symbol


def line_symbol(*layers):
    return with_layers(QgsLineSymbol(), layers)


def marker_symbol(*layers):
    return with_layers(QgsMarkerSymbol(), layers)


def section_symbol(color):
    return line_symbol(warning_halo(), line_layer(color, 1.1))


def offset_label(low, high):
    if high >= 1000:
        return "over {:.2f} m".format(low)
    return "{:.2f} – {:.2f} m".format(low, high)


def sections_renderer():
    ranges = [QgsRendererRange(-1.0, -1.0, section_symbol(STOP), "no offset: the run stops here")]
    low = 0.0
    for high, color in OFFSET_CLASSES:
        ranges.append(QgsRendererRange(low, high, section_symbol(color), offset_label(low, high)))
        low = high
    # A section without offset (the run stops there) has none to grade by:
    # it gets the class of -1.
    renderer = QgsGraduatedSymbolRenderer('coalesce("offset_used", -1)', ranges)
    return renderer


def text_format(color, size, bold=False):
    text = QgsTextFormat()
    font = QFont("DejaVu Sans")
    font.setBold(bold)
    text.setFont(font)
    text.setSize(size)
    text.setColor(QColor(color))
    buffer = QgsTextBufferSettings()
    buffer.setEnabled(True)
    buffer.setSize(0.8)
    buffer.setColor(QColor("#ffffff"))
    text.setBuffer(buffer)
    return text


def section_labels():
    settings = QgsPalLayerSettings()
    settings.fieldName = "CASE WHEN {} THEN \"section\" || ' ⚠' ELSE \"section\" END".format(WARNED)
    settings.isExpression = True
    settings.placement = QgsPalLayerSettings.Horizontal
    settings.lineSettings().setLineAnchorPercent(0.0)
    settings.setFormat(text_format(TEXT, 10, bold=True))
    properties = QgsPropertyCollection()
    properties.setProperty(
        QgsPalLayerSettings.Color,
        QgsProperty.fromExpression("CASE WHEN {} THEN '{}' ELSE '{}' END".format(WARNED, WARNING, TEXT)),
    )
    settings.setDataDefinedProperties(properties)
    return settings


def level_labels():
    settings = QgsPalLayerSettings()
    settings.fieldName = 'format_number("level", 2)'
    settings.isExpression = True
    settings.placement = QgsPalLayerSettings.OrderedPositionsAroundPoint
    settings.dist = 1.0
    settings.setFormat(text_format("#a3162b", 8))
    return settings


def thalweg_symbol():
    arrow = QgsSimpleMarkerSymbolLayer(QgsSimpleMarkerSymbolLayerBase.ArrowHeadFilled, 3.0)
    arrow.setColor(QColor("#a3162b"))
    arrow.setStrokeStyle(Qt.NoPen)
    arrows = QgsMarkerLineSymbolLayer(True, 12.0)
    arrows.setPlacement(QgsMarkerLineSymbolLayer.Interval)
    arrows.setOffsetAlongLine(6.0)
    arrows.setSubSymbol(marker_symbol(arrow))
    return line_symbol(line_layer("#a3162b", 0.6), arrows)


def thalweg_point_symbol():
    point = QgsSimpleMarkerSymbolLayer(QgsSimpleMarkerSymbolLayerBase.Circle, 2.2)
    point.setColor(QColor("#a3162b"))
    point.setStrokeColor(QColor("#ffffff"))
    point.setStrokeWidth(0.3)
    return marker_symbol(point)


def slot_symbol():
    # The slot of report.html, a band of #f6dfbd edged with #8b4513, seen
    # from above along its section.
    return line_symbol(line_layer("#8b4513", 1.9), line_layer("#f6dfbd", 1.5))


def styled(uri, name, renderer, labels=None):
    layer = QgsVectorLayer(uri, name, "memory")
    layer.setRenderer(renderer)
    if labels is not None:
        layer.setLabeling(QgsVectorLayerSimpleLabeling(labels))
        layer.setLabelsEnabled(True)
    return layer


def fill_symbol(color, alpha, stroke, dashed=False):
    fill = QgsSimpleFillSymbolLayer(QColor(color))
    fill_color = QColor(color)
    fill_color.setAlpha(alpha)
    fill.setColor(fill_color)
    fill.setStrokeColor(QColor(stroke))
    fill.setStrokeWidth(0.4)
    if dashed:
        fill.setStrokeStyle(Qt.DashLine)
    return with_layers(QgsFillSymbol(), [fill])


def categories(field, cases):
    return QgsCategorizedSymbolRenderer(
        field, [QgsRendererCategory(value, symbol, label) for value, symbol, label in cases]
    )


def section_number_labels():
    settings = QgsPalLayerSettings()
    settings.fieldName = "section"
    settings.placement = QgsPalLayerSettings.Horizontal
    settings.lineSettings().setLineAnchorPercent(0.0)
    settings.setFormat(text_format(TEXT, 9, bold=True))
    return settings


def burn_layers():
    return [
        styled(
            "PolygonZ?field=burned:integer&field=warning:string",
            "burn_pairs",
            categories(
                "burned",
                [
                    (1, fill_symbol("#9cc8ea", 90, "#1f5fa8"), "burned"),
                    (0, fill_symbol(STOP, 0, STOP, dashed=True), "not burned: see its warning"),
                ],
            ),
        ),
        styled(
            "LineStringZ?field=section:integer&field=passes:integer",
            "section_checks",
            categories(
                "passes",
                [
                    (1, line_symbol(line_layer(PASSES, 0.8)), "passes the self-check"),
                    (0, line_symbol(line_layer(STOP, 0.8)), "fails the self-check"),
                ],
            ),
            section_number_labels(),
        ),
        styled(
            "LineStringZ?field=section:integer",
            "conditioned_sections",
            QgsSingleSymbolRenderer(line_symbol(line_layer("#1f5fa8", 0.5))),
        ),
    ]


def burned_dem():
    layer = QgsRasterLayer(SOME_DEM, "dem_burned", "gdal")
    layer.setRenderer(QgsHillshadeRenderer(layer.dataProvider(), 1, 315.0, 45.0))
    return layer


def lowering_depth():
    layer = QgsRasterLayer(SOME_DEM, "depth", "gdal")
    ramp = QgsColorRampShader(0.0, 2.0)
    ramp.setColorRampType(QgsColorRampShader.Discrete)
    ramp.setColorRampItemList(
        [
            QgsColorRampShader.ColorRampItem(bound, QColor(color) if color else QColor(0, 0, 0, 0), label)
            for bound, color, label in LOWERING_CLASSES
        ]
    )
    shader = QgsRasterShader()
    shader.setRasterShaderFunction(ramp)
    renderer = QgsSingleBandPseudoColorRenderer(layer.dataProvider(), 1, shader)
    renderer.setClassificationMin(0.0)
    renderer.setClassificationMax(2.0)
    layer.setRenderer(renderer)
    return layer


def save(layer, folder):
    path = os.path.join(folder, layer.name() + ".qml")
    message, ok = layer.saveNamedStyle(path, QgsMapLayer.Symbology | QgsMapLayer.Labeling)
    if not ok:
        sys.exit("{}: {}".format(path, message))


def layers():
    return [
        styled(
            "LineStringZ?field=section:integer&field=offset_used:double&field=warnings:string",
            "sections",
            sections_renderer(),
            section_labels(),
        ),
        styled(
            "LineStringZ?field=section:integer",
            "dem_profiles",
            QgsSingleSymbolRenderer(line_symbol(line_layer("#d9822b", 0.4, [3.0, 1.8]))),
        ),
        styled("LineStringZ", "thalweg", QgsSingleSymbolRenderer(thalweg_symbol())),
        styled(
            "PointZ?field=section:integer&field=level:double",
            "thalweg_points",
            QgsSingleSymbolRenderer(thalweg_point_symbol()),
            level_labels(),
        ),
        styled("LineStringZ?field=section:integer", "slots", QgsSingleSymbolRenderer(slot_symbol())),
    ]


def main():
    given = sys.argv[1] if len(sys.argv) > 1 else None
    application = QgsApplication([], False)
    application.initQgis()
    for layer in layers():
        save(layer, given or HERE)
    for layer in burn_layers() + [burned_dem(), lowering_depth()]:
        save(layer, given or BURN_STYLES)


if __name__ == "__main__":
    main()
