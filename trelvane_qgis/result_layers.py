"""The report's layers loaded in one group named after the run folder, in a
fixed order, each with the style that report.gpkg stores for it."""

import os

from qgis.core import (
    QgsProcessingContext,
    QgsProcessingLayerPostProcessorInterface,
    QgsProcessingUtils,
)

# From the top of the group down, so that the points and the thalweg are
# drawn over the profiles, the slots' bands under them, and the burned DEM
# under everything.
REPORT_LAYERS = ("thalweg_points", "thalweg", "dem_profiles", "sections", "slots")
GROUP_ORDER = REPORT_LAYERS + ("dem_burned",)
LAYER_OUTPUTS = {
    "sections": "SECTIONS",
    "dem_profiles": "DEM_PROFILES",
    "thalweg": "THALWEG",
    "thalweg_points": "THALWEG_POINTS",
    "slots": "SLOTS",
}

# Processing keeps only a C++ pointer to a post-processor: the Python object
# has to live on until the layers are loaded.
_kept = []


def layer_uri(gpkg, name):
    return "{}|layername={}".format(gpkg, name)


class ResultGroup:
    """The one group of a run's layers: made where the first layer was put,
    then taking every layer at its place in the fixed order, wherever the
    desktop put it (it adds a layer where the user last clicked, which may
    be this very group)."""

    def __init__(self, name):
        self.name = name
        self.group = None

    def place(self, root, layer, layer_name):
        node = root.findLayer(layer.id())
        if node is None:
            return
        parent = node.parent() or root
        if self.group is None:
            self.group = parent.insertGroup(0, self.name)
        position = GROUP_ORDER.index(layer_name)
        children = self.group.children()
        index = next(
            (
                at
                for at, child in enumerate(children)
                if child is not node
                and child.name() in GROUP_ORDER
                and GROUP_ORDER.index(child.name()) > position
            ),
            len(children),
        )
        # The new node first: a layer whose last node leaves the tree is
        # removed from the project.
        self.group.insertChildNode(index, node.clone())
        parent.removeChildNode(node)


class ReportLayerStyler(QgsProcessingLayerPostProcessorInterface):
    def __init__(self, group, layer_name):
        super().__init__()
        self.group = group
        self.layer_name = layer_name

    def postProcessLayer(self, layer, context, feedback):  # noqa: N802
        # Processing loads a layer without its default style: the one in
        # report.gpkg is applied here.
        layer.loadDefaultStyle()
        layer.triggerRepaint()
        project = context.project()
        if project is not None:
            self.group.place(project.layerTreeRoot(), layer, self.layer_name)


def _load(context, group, uri, name, output, raster=False):
    details = QgsProcessingContext.LayerDetails(name, context.project(), output)
    if raster:
        details.layerTypeHint = QgsProcessingUtils.LayerHint.Raster
    styler = ReportLayerStyler(group, name)
    _kept.append(styler)
    details.setPostProcessor(styler)
    context.addLayerToLoadOnCompletion(uri, details)


def run_group(folder):
    return ResultGroup(os.path.basename(os.path.normpath(folder)))


def load_on_completion(context, group, gpkg):
    """Adds the report's five layers to those that Processing loads when
    done, and gives their URIs by output name."""
    del _kept[:-50]
    uris = {}
    for name in REPORT_LAYERS:
        uri = layer_uri(gpkg, name)
        _load(context, group, uri, name, LAYER_OUTPUTS[name])
        uris[LAYER_OUTPUTS[name]] = uri
    return uris


def load_burned_dem(context, group, path):
    _load(context, group, path, "dem_burned", "BURNED_DEM", raster=True)
