#!/usr/bin/env python3
"""Makes a benchmark input of a given size: a meandering river of SECTIONS
cross-sections with POINTS points in both the surveyed and the DEM file, drawn
with the profile code of the example river (examples/make_example.py) from a
fixed seed, so that the same arguments always give the same bytes.

Writes OUTDIR/Trelvane.txt (inputs and outputs beside it), OUTDIR/surveyed.txt
and OUTDIR/dem.txt. Full capacity is 2000 sections of 500 points: a million
records per file, about 45 MB each.

usage: make_input.py OUTDIR SECTIONS POINTS
"""
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "examples"))
import make_example as river  # noqa: E402

MAX_SECTIONS = 2000
MAX_INPUT_POINTS = 500  # 20 x 499 + 1 densified points fill a section of the store
RIFFLE_SPACING = 40  # one shallow section with a slightly negative offset in 40


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    outdir, sections, points = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    if not 1 <= sections <= MAX_SECTIONS or not 2 <= points <= MAX_INPUT_POINTS:
        sys.exit("SECTIONS must be 1..%d and POINTS 2..%d" % (MAX_SECTIONS, MAX_INPUT_POINTS))
    outdir.mkdir(parents=True, exist_ok=True)
    rng = random.Random(sections * 1000 + points)
    reach = river.lay_out_reach(rng, sections, riffles=set(range(7, sections + 1, RIFFLE_SPACING)))
    surveyed = (river.record_lines(sec.number, river.surveyed_profile(sec, rng, points), 3, 3)
                for sec in reach)
    # The DEM file is drawn from its own stream so that the two files can be
    # written one after the other without holding either in memory.
    dem_rng = random.Random(rng.random())
    dem = (river.record_lines(sec.number, river.dem_profile(sec, dem_rng, points), 2, 2)
           for sec in reach)
    river.write_point_file(outdir / "surveyed.txt", surveyed)
    river.write_point_file(outdir / "dem.txt", dem)
    river.write_run_config(outdir / "Trelvane.txt", "", "surveyed.txt", "dem.txt")


if __name__ == "__main__":
    main()
