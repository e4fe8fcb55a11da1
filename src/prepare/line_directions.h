// The directions in which the sections' lines are drawn across the channel.
//
// The run lines the surveyed profile up with the DEM profile by the DEM's
// ends, so a cut line drawn against its surveyed line gives an offset of the
// wrong ground: such a cut line is reversed, and the section says so. Two
// consecutive sections drawn in opposite directions (their first points on
// opposite banks) move the offsets a little and are warned about.
//
//   survey (0,0)-(10,0), cut line (11,1)-(-1,1): the cut line becomes (-1,1)-(11,1)
//   section 4 along +x, section 5 along -x: section 5 warns of section 4
#pragma once

#include <vector>

#include "prepare/sections.h"

namespace trelvane::prepare {

// Whether the line runs from the other's end to its start: its ends lie
// nearer the other's opposite ends than its same ends.
bool runsAgainst(std::span<const gis::PlanPoint> line, std::span<const gis::PlanPoint> other);

// Reverses every cut line that runs against its surveyed line, with a change
// noted on its section.
void orientCutLines(std::vector<Section>& sections);

// A warning on every section whose surveyed line runs the other way across
// the channel from the section numbered one lower (the directions of their
// lines from first to last point more than a right angle apart).
void warnOppositeDirections(std::vector<Section>& sections);

}  // namespace trelvane::prepare
