// The parts of report.html that a report of many sections adds, so that its
// page opens at once and every section stays within reach:
//   - the summary table's rows and the list of warnings packed in
//     <script type="application/octet-stream" id="rows-data"> and id="warnings-data"
//     (packed as below), which the page's script puts in as it opens (the
//     summary's first rows at once, the others in later tasks, all of them
//     before a sort or a filter);
//   - a finder above the summary table: a section number to go to, a text
//     filter of the rows and a choice of the rows with warnings only; the
//     table's headings sort its rows (a second click reverses the order);
//   - the profile plots packed in blocks of PlotsPerBlock sections, each
//     block's figure markup zlib-compressed and base64-encoded in a
//     <script type="application/octet-stream" id="plots-K"> element; each
//     <figure id="section-N"> stays empty until it comes near the view or is
//     chosen (by the finder, a link or the page's address #section-N), when
//     the page's script unpacks its block and puts the figure in.
// The page keeps working offline: it fetches nothing and needs no more than
// the browser's own DecompressionStream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trelvane {

constexpr std::size_t PlotsPerBlock = 25;

std::string compactPageStyle();

// The finder for sections 1..sections.
std::string sectionFinder(int32_t sections);

// The empty figure of section n, with its bottom slot level when it has one
// ("" when not).
std::string figurePlaceholder(int32_t n, const std::string& slotLevel);

// Text packed as a <script type="application/octet-stream" id="ID"> element.
std::string packedBlock(const std::string& id, const std::string& text);

// The blocks of figure markup, figures[n - 1] of section n, compressed on
// `threads` threads (the run's thread setting).
std::string plotBlocks(const std::vector<std::string>& figures, unsigned threads);

std::string compactPageScript();

}  // namespace trelvane
