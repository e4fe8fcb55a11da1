"""The report's layers loaded in one group named after the run folder, in a
fixed order, each with the style that report.gpkg stores for it."""

import os

from qgis.core import (
    QgsProcessingContext,
    QgsProcessingLayerPostProcessorInterface,
)

# From the top of the group down, so that the points and the thalweg are
# drawn over the profiles, and the slots' bands under them.
REPORT_LAYERS = ("thalweg_points", "thalweg", "dem_profiles", "sections", "slots")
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
        position = REPORT_LAYERS.index(layer_name)
        children = self.group.children()
        index = next(
            (
                at
                for at, child in enumerate(children)
                if child is not node
                and child.name() in REPORT_LAYERS
                and REPORT_LAYERS.index(child.name()) > position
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


def load_on_completion(context, folder, gpkg):
    """Adds the five layers to those that Processing loads when done, and
    gives their URIs by output name."""
    group = ResultGroup(os.path.basename(os.path.normpath(folder)))
    del _kept[:-50]
    uris = {}
    for name in REPORT_LAYERS:
        uri = layer_uri(gpkg, name)
        details = QgsProcessingContext.LayerDetails(name, context.project(), LAYER_OUTPUTS[name])
        styler = ReportLayerStyler(group, name)
        _kept.append(styler)
        details.setPostProcessor(styler)
        context.addLayerToLoadOnCompletion(uri, details)
        uris[LAYER_OUTPUTS[name]] = uri
    return uris
