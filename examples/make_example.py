#!/usr/bin/env python3
"""Makes the example river reach in river/ beside this script, and the same
reach as GIS data in river-gis/.

The reach has twelve cross-sections of a meandering lowland river, in metres on a
UTM grid (six-digit eastings, seven-digit northings). Section 12 is the upstream
one and section 1 the downstream one; both point files list them from 12 down to 1.
Every section is cut once by a field survey, which reaches the channel bed, and
once from a DEM whose channel stops at the flat water surface. Both lines cross
the river from the left bank to the right bank looking downstream, and the DEM
line ends within a metre of the surveyed ends.

Section 5 crosses a shallow riffle where the DEM sits a little below the surveyed
ground, so its offset comes out slightly negative and is set to zero in the run.

The profile code is shared with bench/make_input.py, which builds inputs of any
size from it; the example draws from its own seed, so its data stay as committed.

river/crs.wkt names the coordinates' CRS (ETRS89 / UTM zone 32N, EPSG:25832)
as trelvane-prepare writes it, so that trelvane-report's GIS layers open in
place.

river-gis/ holds the same surveyed sections as a GeoJSON file of 3D lines
(sections.geojson, EPSG:25832, with the section number in the field "section")
and a small tiled GeoTIFF DEM of the reach in 1 m cells (dem.tif), blended
between the sections' DEM grounds, whose channel stops at the water surface.
Writing it, and river/crs.wkt, needs GDAL's Python bindings (Debian:
python3-gdal); without them only river/'s point files are made.

usage: make_example.py [OUTDIR [GISDIR]]
"""
import bisect
import json
import math
import random
import sys
from dataclasses import dataclass
from pathlib import Path

LINE_END = "\r\n"
POINT_HEADER = "CS X Y Station Z"
DENSIFY_STEPS = 20

# Plan position of the upstream end of the reach (ETRS89 / UTM zone 32N).
REACH_START = (548630.0, 6172840.0)
# Mean direction of flow, in radians anticlockwise from east: roughly south-south-west.
REACH_HEADING = math.radians(-105.0)
# Water surface slope along the river, metres per metre of chainage.
WATER_SLOPE = 0.0004
# Water level at the downstream section.
DOWNSTREAM_WATER_LEVEL = 18.40


@dataclass
class Section:
    """One cross-section: its line in plan and the ground along it.

    Stations u run along the surveyed line from its start on the left bank
    (u = 0) to its end on the right bank (u = width). The ground is the channel
    curve between the two water edges and straight lines through the knots
    elsewhere."""

    number: int
    origin: tuple  # plan position of station 0
    across: tuple  # unit vector of the line, left bank to right bank
    width: float
    water_level: float
    edge_left: float  # stations of the two water edges
    edge_right: float
    depth: float  # deepest point below the water level
    thalweg_at: float  # where the deepest point lies, 0..1 across the water
    knot_u: list
    knot_z: list
    dem_bias: float  # how far the DEM's dry ground stands above the true ground

    def plan(self, u, aside=0.0):
        """Plan position at station u, moved by aside metres downstream."""
        ax, ay = self.across
        return (self.origin[0] + u * ax + aside * ay,
                self.origin[1] + u * ay - aside * ax)

    def ground(self, u):
        if self.edge_left < u < self.edge_right:
            t = (u - self.edge_left) / (self.edge_right - self.edge_left)
            t0 = self.thalweg_at
            # Warp t so that the deepest point falls at t0 while the sine keeps
            # both edges at depth 0; the power below 1 steepens the underwater banks.
            warped = t / (2 * t0) if t < t0 else 0.5 + (t - t0) / (2 * (1 - t0))
            return self.water_level - self.depth * math.sin(math.pi * warped) ** 0.6
        i = bisect.bisect_right(self.knot_u, u)
        i = min(max(i, 1), len(self.knot_u) - 1)
        u0, u1 = self.knot_u[i - 1], self.knot_u[i]
        z0, z1 = self.knot_z[i - 1], self.knot_z[i]
        return z0 + (z1 - z0) * (u - u0) / (u1 - u0)


def lay_out_reach(rng, count, riffles=()):
    """The sections count..1 from upstream down, 30 to 80 m apart along a
    meandering centre line. Sections in riffles get a shallow channel and a DEM
    that lies a little low."""
    wave1, wave2 = rng.uniform(600, 800), rng.uniform(220, 300)
    phase1, phase2 = rng.uniform(0, 2 * math.pi), rng.uniform(0, 2 * math.pi)
    # Largest curvature 0.3*2pi/600 + 0.12*2pi/220, a radius above 150 m: lines up
    # to 60 m either side of the centre line never cross their neighbours.
    def heading(s):
        return (REACH_HEADING + 0.30 * math.sin(2 * math.pi * s / wave1 + phase1)
                + 0.12 * math.sin(2 * math.pi * s / wave2 + phase2))

    def curvature(s):
        return (0.30 * 2 * math.pi / wave1 * math.cos(2 * math.pi * s / wave1 + phase1)
                + 0.12 * 2 * math.pi / wave2 * math.cos(2 * math.pi * s / wave2 + phase2))

    x, y = REACH_START
    s = 0.0
    stations = []
    for number in range(count, 0, -1):
        if stations:
            step = rng.uniform(30.0, 80.0)
            # Midpoint rule along the centre line: plenty for steps this short.
            mid = heading(s + step / 2)
            x, y, s = x + step * math.cos(mid), y + step * math.sin(mid), s + step
        stations.append((number, x, y, s))
    length = s
    return [make_section(rng, number, (x, y), heading(s), curvature(s),
                         DOWNSTREAM_WATER_LEVEL + WATER_SLOPE * (length - s),
                         number in riffles)
            for number, x, y, s in stations]


def make_section(rng, number, centre, flow_heading, curvature, water_level, riffle):
    width = rng.uniform(40.0, 120.0)
    water = max(12.0, rng.uniform(0.22, 0.40) * width)
    bank_left, bank_right = rng.uniform(2.0, 6.0), rng.uniform(2.0, 6.0)
    room = width - water - bank_left - bank_right - 6.0
    edge_left = 3.0 + bank_left + rng.uniform(0.3, 0.7) * room
    edge_right = edge_left + water
    # The deepest point moves toward the outer bank of a bend: the right bank
    # when the river turns left (positive curvature).
    bend = max(-1.0, min(1.0, curvature / 0.01))
    thalweg_at = 0.5 + 0.22 * bend + rng.uniform(-0.05, 0.05)
    level = round(water_level, 2)
    top_left = level + rng.uniform(0.8, 2.2)
    top_right = level + rng.uniform(0.8, 2.2)
    knot_u = [-3.0, 0.0, rng.uniform(0.3, 0.8) * (edge_left - bank_left),
              edge_left - bank_left, edge_left, edge_right, edge_right + bank_right,
              edge_right + bank_right + rng.uniform(0.2, 0.7) * (width - edge_right - bank_right),
              width, width + 3.0]
    end_left = top_left + rng.uniform(-0.3, 0.8)
    end_right = top_right + rng.uniform(-0.3, 0.8)
    knot_z = [end_left + 0.05, end_left, (end_left + top_left) / 2 + rng.uniform(-0.3, 0.3),
              top_left, level, level, top_right,
              (end_right + top_right) / 2 + rng.uniform(-0.3, 0.3), end_right, end_right + 0.05]
    # The lines run from the left bank to the right bank looking downstream: the
    # flow direction turned a quarter turn clockwise.
    across = (math.sin(flow_heading), -math.cos(flow_heading))
    mid = (edge_left + edge_right) / 2
    origin = (centre[0] - mid * across[0], centre[1] - mid * across[1])
    depth = rng.uniform(0.2, 0.35) if riffle else rng.uniform(1.2, 2.8)
    dem_bias = rng.uniform(-0.16, -0.12) if riffle else rng.uniform(-0.03, 0.08)
    return Section(number, origin, across, width, level, edge_left, edge_right, depth,
                   thalweg_at, knot_u, knot_z, dem_bias)


def spread(rng, lo, hi, count):
    """count stations strictly inside (lo, hi), evenly spaced with some jitter."""
    step = (hi - lo) / (count + 1)
    return [lo + step * (i + 1 + rng.uniform(-0.3, 0.3)) for i in range(count)]


def surveyed_profile(sec, rng, count):
    """count surveyed points (x, y, station, z): both ends, the bank tops and the
    water edges, and the rest shared out over the channel and the floodplains."""
    if count < 8:
        stations = [sec.width * i / (count - 1) for i in range(count)] if count > 1 else [0.0]
    else:
        top_left, top_right = sec.knot_u[3], sec.knot_u[6]
        extra = count - 6
        channel = max(2, round(extra * 0.55))
        plain = extra - channel
        left = round(plain * top_left / (top_left + sec.width - top_right))
        stations = sorted([0.0, top_left, sec.edge_left, sec.edge_right, top_right, sec.width]
                          + spread(rng, 0.0, top_left, left)
                          + spread(rng, sec.edge_left, sec.edge_right, channel)
                          + spread(rng, top_right, sec.width, plain - left))
    points = []
    for u in stations:
        # Survey points sit a few centimetres off the line; the station is the
        # chainage along it.
        x, y = sec.plan(u, rng.gauss(0.0, 0.03))
        wet = sec.edge_left < u < sec.edge_right
        points.append((x, y, u, sec.ground(u) + rng.gauss(0.0, 0.02 if wet else 0.01)))
    return points


def dem_profile(sec, rng, count):
    """count DEM points at equal steps along a line whose ends lie within a metre
    of the surveyed ends; the water surface is flat at the water level."""
    start_u, end_u = rng.uniform(-0.8, 0.8), sec.width + rng.uniform(-0.8, 0.8)
    start_aside, end_aside = rng.uniform(-0.4, 0.4), rng.uniform(-0.4, 0.4)
    x0, y0 = sec.plan(start_u, start_aside)
    x1, y1 = sec.plan(end_u, end_aside)
    length = math.hypot(x1 - x0, y1 - y0)
    points = []
    for i in range(count):
        f = i / (count - 1) if count > 1 else 0.0
        u = start_u + f * (end_u - start_u)
        if sec.edge_left <= u <= sec.edge_right:
            z = sec.water_level
        else:
            z = sec.ground(u) + sec.dem_bias + rng.gauss(0.0, 0.04)
        points.append((x0 + f * (x1 - x0), y0 + f * (y1 - y0), f * length, z))
    return points


def dem_point_count(sec):
    """About one point per metre, as sampled from a 1 m grid."""
    return min(120, max(30, round(sec.width) + 1))


def record_lines(number, points, xy_decimals, value_decimals):
    form = "%d %.{0}f %.{0}f %.{1}f %.{1}f\r\n".format(xy_decimals, value_decimals)
    return "".join(form % (number, x, y, station, z) for x, y, station, z in points)


def write_point_file(path, blocks):
    """The header line, then the blocks of record lines, each ending with CR LF
    and nothing after the last one."""
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write(POINT_HEADER + LINE_END)
        for block in blocks:
            f.write(block)


def write_run_config(path, output_prefix, surveyed_name, dem_name):
    """Four lines: the input prefix (empty: the inputs sit beside the file), the
    output prefix and the two input file names."""
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write(LINE_END.join(["", output_prefix, surveyed_name, dem_name]) + LINE_END)


def densified(points):
    """The points as the program reads them back: every segment in 20 steps,
    three decimals."""
    out = []
    for a, b in zip(points, points[1:]):
        deltas = [q - p for p, q in zip(a, b)]
        for k in range(DENSIFY_STEPS):
            out.append(tuple(float("%.3f" % (p + (d * k) / DENSIFY_STEPS))
                             for p, d in zip(a, deltas)))
    out.append(tuple(float("%.3f" % v) for v in points[-1]))
    return out


def offset_of(surveyed, dem):
    """Wet width and offset of one section, worked out the way the program does
    it, on the densified values; to check the example's data, not to pin digits.
    Python rounds the exact binary value, which near a tie can differ from the
    program's last digit, and a DEM point within that of the bank level can
    then turn a segment wet or dry: expect the program's figures to differ a
    little."""
    s, d = densified(surveyed), densified(dem)
    min_level = min(min(p[3] for p in s), min(p[3] for p in d))
    bank = max(d[0][3], d[-1][3])
    ends, flags = [], []
    run = wet = dem_area = 0.0
    for p, q in zip(d, d[1:]):
        run += q[2] - p[2]
        flags.append(1.0 if q[3] < bank else 0.0)
        ends.append(run)
        if q[3] < bank:
            dem_area += ((p[3] + q[3]) - min_level * 2) / 2 * (q[2] - p[2])
            wet += q[2] - p[2]

    def nearest(target):
        return min(range(len(s)), key=lambda j: math.hypot(s[j][0] - target[0], s[j][1] - target[1]))

    first, last = nearest(d[0]), nearest(d[-1])
    area = run = 0.0
    for p, q in zip(s[first:last], s[first + 1:last + 1]):
        run = (run + q[2]) - p[2]
        flag = flags[-1] if run > ends[-1] else next(f for e, f in zip(ends, flags) if e >= run)
        area += flag * ((p[3] + q[3]) - min_level * 2) / 2 * (q[2] - p[2])
    return wet, (dem_area - area) / wet if wet else float("nan")


# The CRS of the reach's coordinates: ETRS89 / UTM zone 32N.
REACH_EPSG = 25832
DEM_CELL = 1.0
DEM_MARGIN = 12.0


def survey_geojson(sections, surveyed_texts):
    """The surveyed sections as LineString Z features from the highest number
    down, with the coordinates as written in surveyed.txt."""
    features = []
    for sec, text in zip(sections, surveyed_texts):
        coordinates = [[float(v) for v in line.split()[1:3]] + [float(line.split()[4])]
                       for line in text.splitlines()]
        features.append({"type": "Feature",
                         "properties": {"section": sec.number, "name": "XS%d" % sec.number},
                         "geometry": {"type": "LineString", "coordinates": coordinates}})
    return {"type": "FeatureCollection",
            "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::%d" % REACH_EPSG}},
            "features": features}


def dem_ground(sec, u):
    """The DEM's ground along a section line: the water surface over the
    channel, elsewhere the ground with the section's DEM bias."""
    if sec.edge_left <= u <= sec.edge_right:
        return sec.water_level
    return sec.ground(u) + sec.dem_bias


def dem_level(sections, x, y):
    """Level at a plan position: the DEM grounds of the two nearest section
    lines on either side, at the position's station on each, weighted by the
    inverse distances to the lines; beyond the end sections, the nearest."""
    above, below = None, None  # (distance, level) on the upstream and downstream side
    for sec in sections:
        ax, ay = sec.across
        dx, dy = x - sec.origin[0], y - sec.origin[1]
        u = dx * ax + dy * ay
        aside = dx * ay - dy * ax  # positive downstream
        level = dem_ground(sec, u)
        if aside >= 0 and (above is None or aside < above[0]):
            above = (aside, level)
        if aside < 0 and (below is None or -aside < below[0]):
            below = (-aside, level)
    if above is None or below is None:
        return (above or below)[1]
    wa, wb = 1.0 / max(above[0], 1e-9), 1.0 / max(below[0], 1e-9)
    return (above[1] * wa + below[1] * wb) / (wa + wb)


def write_dem(path, sections):
    """A tiled, compressed Float32 GeoTIFF covering every section line."""
    from array import array
    from osgeo import gdal, osr
    ends = [sec.plan(u) for sec in sections for u in (-3.0, sec.width + 3.0)]
    x0 = math.floor(min(x for x, _ in ends) - DEM_MARGIN)
    y1 = math.ceil(max(y for _, y in ends) + DEM_MARGIN)
    columns = int(math.ceil((max(x for x, _ in ends) + DEM_MARGIN - x0) / DEM_CELL))
    rows = int(math.ceil((y1 - min(y for _, y in ends) + DEM_MARGIN) / DEM_CELL))
    driver = gdal.GetDriverByName("GTiff")
    dataset = driver.Create(str(path), columns, rows, 1, gdal.GDT_Float32,
                            ["TILED=YES", "BLOCKXSIZE=128", "BLOCKYSIZE=128",
                             "COMPRESS=DEFLATE", "PREDICTOR=3"])
    dataset.SetGeoTransform((x0, DEM_CELL, 0.0, y1, 0.0, -DEM_CELL))
    crs = osr.SpatialReference()
    crs.ImportFromEPSG(REACH_EPSG)
    dataset.SetProjection(crs.ExportToWkt())
    band = dataset.GetRasterBand(1)
    for row in range(rows):
        y = y1 - (row + 0.5) * DEM_CELL
        # Centimetres, as a lidar DEM delivers them; they also compress well.
        levels = array("f", (round(dem_level(sections, x0 + (c + 0.5) * DEM_CELL, y), 2)
                             for c in range(columns)))
        band.WriteRaster(0, row, columns, 1, levels.tobytes())
    dataset.FlushCache()


def write_crs_file(path):
    from osgeo import osr
    crs = osr.SpatialReference()
    crs.ImportFromEPSG(REACH_EPSG)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(crs.ExportToWkt(["FORMAT=WKT2_2019"]) + "\n")


def write_gis_example(outdir, gisdir, sections, surveyed_texts):
    try:
        import osgeo  # noqa: F401
    except ImportError:
        print("GDAL's Python bindings are missing (python3-gdal): %s and %s not written"
              % (gisdir, outdir / "crs.wkt"))
        return
    write_crs_file(outdir / "crs.wkt")
    gisdir.mkdir(parents=True, exist_ok=True)
    with open(gisdir / "sections.geojson", "w", encoding="ascii", newline="\n") as f:
        json.dump(survey_geojson(sections, surveyed_texts), f, indent=None)
        f.write("\n")
    write_dem(gisdir / "dem.tif", sections)


def main():
    here = Path(__file__).resolve().parent
    outdir = Path(sys.argv[1]) if len(sys.argv) > 1 else here / "river"
    gisdir = Path(sys.argv[2]) if len(sys.argv) > 2 else here / "river-gis"
    outdir.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20240611)
    sections = lay_out_reach(rng, 12, riffles={5})
    surveyed, dem = [], []
    print("section  surveyed  dem  wet width  offset (as checked here)")
    for sec in sections:
        s = surveyed_profile(sec, rng, rng.randint(8, 30))
        d = dem_profile(sec, rng, dem_point_count(sec))
        surveyed.append(record_lines(sec.number, s, 3, 3))
        dem.append(record_lines(sec.number, d, 2, 2))
        # Check on the values as written, not on the unrounded ones.
        wet, offset = offset_of(*[[tuple(map(float, line.split()[1:])) for line in text.splitlines()]
                                  for text in (surveyed[-1], dem[-1])])
        if not wet > 0:
            sys.exit("section %d has no DEM wet width" % sec.number)
        print("%7d  %8d  %3d  %9.2f  %6.3f" % (sec.number, len(s), len(d), wet, offset))
    write_point_file(outdir / "surveyed.txt", surveyed)
    write_point_file(outdir / "dem.txt", dem)
    write_run_config(outdir / "Trelvane.txt", "out/", "surveyed.txt", "dem.txt")
    write_gis_example(outdir, gisdir, sections, surveyed)


if __name__ == "__main__":
    main()
