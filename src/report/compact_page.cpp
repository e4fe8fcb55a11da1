/*
 * Builds the pieces of HTML, CSS and JavaScript that let a page of many sections open quickly:
 * figure markup travels compressed in blocks, and the browser unpacks a block when one of its
 * figures is wanted. plotBlocks joins figures with FigureSeparator and the script splits at the
 * same character, so both sides must agree on separator, block size and figure order.
 * compactPageScript writes the C++ constants into the script to keep those numbers equal. The
 * script finds the other pieces by element id and class name, so a renamed id has to change on
 * both sides.
 */
#include "report/compact_page.h"

#include <exception>

#include "gis/gis_error.h"
#include "gis/text_compression.h"
#include "offset/section_walk.h"

namespace trelvane {

namespace {

// Separates the figures of one block; markup never holds it.
constexpr char FigureSeparator = '\x1e';

// The summary rows put in as the page opens, and then in each later task.
constexpr int FirstRows = 100;
constexpr int LaterRows = 400;

// An undrawn figure keeps a minimum height; without it the empty figures would collapse, many
// would lie near the view at once, and their blocks would be unpacked together instead of as the
// reader scrolls.
constexpr const char* Style = R"(
.finder { display: flex; flex-wrap: wrap; gap: 6px 18px; align-items: center; margin: 6px 0 8px; }
.finder input[type=number] { width: 6em; }
.finder .found { color: #8a4b00; }
.table-wrap { max-height: 70vh; overflow: auto; }
.summary thead th { position: sticky; top: 0; cursor: pointer; }
.summary th[aria-sort=ascending]::after { content: " \25B2"; }
.summary th[aria-sort=descending]::after { content: " \25BC"; }
figure.section:empty { min-height: 560px; background: #f7f9fb; }
)";

// PER_BLOCK, FIRST_ROWS and LATER_ROWS are placeholders that compactPageScript fills in. A block's
// promise is kept in blocks, so its figures share one decompression: section 60 has i = 59 and, at
// 25 per block, is figure 9 of block 2, both counted from 0. rowsEnd cuts the rows' text only
// where a new line starts with a tr tag, so each row has to begin on its own line. Sorting leaves
// blank cells last in both directions and settles ties by section number.
constexpr const char* Script = R"(
(function () {
  "use strict";
  var perBlock = PER_BLOCK, blocks = {};
  function unpack(id) {
    var text = document.getElementById(id).textContent.trim();
    var bytes = Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); });
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
    return new Response(stream).text();
  }
  function block(k) {
    if (!blocks[k]) {
      blocks[k] = unpack("plots-" + k).then(function (t) { return t.split("\x1e"); });
    }
    return blocks[k];
  }
  function draw(figure) {
    if (figure.dataset.drawn) return Promise.resolve(figure);
    figure.dataset.drawn = "1";
    var i = Number(figure.dataset.section) - 1;
    return block(Math.floor(i / perBlock)).then(function (figures) {
      figure.innerHTML = figures[i % perBlock];
      return figure;
    });
  }
  var figures = document.querySelectorAll("figure.section[data-section]");
  if ("IntersectionObserver" in window) {
    var seen = new IntersectionObserver(function (entries) {
      entries.forEach(function (e) {
        if (e.isIntersecting) { seen.unobserve(e.target); draw(e.target); }
      });
    }, { rootMargin: "800px 0px" });
    figures.forEach(function (f) { seen.observe(f); });
  } else {
    figures.forEach(draw);
  }
  var found = document.getElementById("found");
  function goTo(n) {
    var figure = document.getElementById("section-" + n);
    found.textContent = figure ? "" : "no section " + n;
    if (!figure) return;
    figure.scrollIntoView();
    draw(figure).then(function (f) { f.scrollIntoView(); });
  }
  function fromAddress() {
    var m = /^#section-(\d+)$/.exec(location.hash);
    if (m) goTo(Number(m[1]));
  }
  window.addEventListener("hashchange", fromAddress);
  document.getElementById("finder").addEventListener("submit", function (e) {
    e.preventDefault();
    var n = document.getElementById("find-section").value;
    if (n) location.hash = "#section-" + Number(n);
  });
  var body = document.querySelector("table.summary tbody");
  var rows = [], later = "";
  // The rows beyond the first screenful go in a few hundred at a time in
  // later tasks, so that the page shows before the whole table is laid out.
  function rowsEnd(text, count) {
    var at = 0;
    for (var k = 0; k < count && at >= 0; ++k) at = text.indexOf("\n<tr", at + 1);
    return at < 0 ? text.length : at + 1;
  }
  function putIn(count) {
    var at = rowsEnd(later, count);
    body.insertAdjacentHTML("beforeend", later.slice(0, at));
    later = later.slice(at);
    rows = Array.prototype.slice.call(body.rows);
  }
  function more() {
    if (!later) return;
    putIn(LATER_ROWS);
    if (later) setTimeout(more, 0);
  }
  // Sorting and filtering work on every row: the rest go in first.
  function allRows() {
    if (later) putIn(Infinity);
  }
  function filter() {
    allRows();
    var text = document.getElementById("filter").value.trim().toLowerCase();
    var warnedOnly = document.getElementById("warned-only").checked;
    rows.forEach(function (r) {
      var show = (!warnedOnly || r.classList.contains("warned") || r.classList.contains("stops")) &&
                 (!text || r.textContent.toLowerCase().indexOf(text) >= 0);
      r.hidden = !show;
    });
  }
  document.getElementById("filter").addEventListener("input", filter);
  document.getElementById("warned-only").addEventListener("change", filter);
  function key(cell) {
    var t = cell.textContent.trim(), v = Number(t);
    return t === "" ? null : isNaN(v) ? t : v;
  }
  document.querySelectorAll("table.summary th").forEach(function (th, c) {
    th.addEventListener("click", function () {
      allRows();
      var down = th.getAttribute("aria-sort") === "ascending";
      document.querySelectorAll("table.summary th").forEach(function (h) { h.removeAttribute("aria-sort"); });
      th.setAttribute("aria-sort", down ? "descending" : "ascending");
      var sorted = rows.slice().sort(function (a, b) {
        var x = key(a.cells[c]), y = key(b.cells[c]);
        if (x === null || y === null) return (x === null) - (y === null);
        var o = x < y ? -1 : x > y ? 1 : 0;
        return (down ? -o : o) || (a.dataset.section - b.dataset.section);
      });
      sorted.forEach(function (r) { body.appendChild(r); });
    });
  });
  var warnings = document.getElementById("warning-list");
  if (warnings) unpack("warnings-data").then(function (t) { warnings.innerHTML = t; });
  unpack("rows-data").then(function (t) {
    later = t;
    putIn(FIRST_ROWS);
    if (document.getElementById("filter").value.trim() ||
        document.getElementById("warned-only").checked) {
      filter();
    }
    fromAddress();
    setTimeout(more, 0);
  });
})();
)";

// Replaces the first occurrence only. The name must be in the text: otherwise find gives npos and
// std::string::replace throws std::out_of_range.
std::string replaced(std::string text, const std::string& name, const std::string& value) {
    text.replace(text.find(name), name.size(), value);
    return text;
}

// The packed text needs no escaping, as base64 has no character that could close the element.
// Browsers do not run a script element of this type; it only holds data for the page's script to
// read.
std::string packedElement(const std::string& id, const std::string& packed) {
    return "<script type=\"application/octet-stream\" id=\"" + id + "\">" + packed + "</script>\n";
}

}  // namespace

// An exception from the compression passes straight to the caller here, while plotBlocks has to
// hold it back until its workers are done.
std::string packedBlock(const std::string& id, const std::string& text) {
    return packedElement(id, gis::deflatedBase64(text));
}

// Returns bare rules without a style element around them, unlike compactPageScript, which adds its
// own script element.
std::string compactPageStyle() {
    return Style;
}

// The script attaches its handlers to these ids without checking that they exist, so it needs this
// form on the page. Submitting only changes the address's hash; the hashchange handler then
// scrolls to the figure and draws it.
std::string sectionFinder(int32_t sections) {
    std::string last = std::to_string(sections);
    return "<form class=\"finder\" id=\"finder\"><label>Section <input type=\"number\" "
           "id=\"find-section\" min=\"1\" max=\"" +
           last +
           "\"></label><button>Show its profile</button><span class=\"found\" "
           "id=\"found\"></span><label>Filter rows <input type=\"search\" id=\"filter\">"
           "</label><label><input type=\"checkbox\" id=\"warned-only\"> only sections with "
           "warnings</label></form>\n<p>Sections with warnings come first; a column heading "
           "sorts the rows by it. The profiles of sections 1 to " +
           last + " are drawn as they come into view.</p>\n";
}

// Nothing may stand between the figure's tags, not even a space, or the style's :empty rule would
// not match. The script watches only figures with data-section and works out block and position
// from it.
std::string figurePlaceholder(int32_t n, const std::string& slotLevel) {
    std::string number = std::to_string(n);
    std::string figure = "<figure class=\"section\" id=\"section-" + number + "\"";
    if (!slotLevel.empty()) figure += " data-slot-level=\"" + slotLevel + "\"";
    return figure + " data-section=\"" + number + "\"></figure>\n";
}

std::string plotBlocks(const std::vector<std::string>& figures, unsigned threads) {
    // Rounds up, so a partly filled last block counts too: 60 figures at 25 per block give (60 +
    // 24) / 25 = 3 blocks, the last with 10 figures. No figures give no blocks.
    std::size_t count = (figures.size() + PlotsPerBlock - 1) / PlotsPerBlock;
    // Both vectors have their full size before the walk, so no step moves them while another
    // writes. The flags are char because the packed bits of vector<bool> cannot be written from
    // several threads at once.
    std::vector<std::string> packed(count);
    // A worker never raises: a block that cannot be packed stays empty.
    std::vector<char> failed(count, 0);
    // Steps count from 1 and blocks from 0. A step writes only its own entries of packed and
    // failed, so the workers need no lock.
    SectionWalk(static_cast<int32_t>(count), threads).run([&](int32_t k, unsigned) {
        auto b = static_cast<std::size_t>(k - 1);
        std::string text;
        for (std::size_t i = b * PlotsPerBlock; i < figures.size() && i < (b + 1) * PlotsPerBlock;
             ++i) {
            // The separator goes between figures, not before the first, so a figure's place after
            // the split is its index in the block; an empty figure still keeps its place.
            if (i > b * PlotsPerBlock) text += FigureSeparator;
            text += figures[i];
        }
        try {
            packed[b] = gis::deflatedBase64(text);
        } catch (const std::exception&) {
            failed[b] = 1;
        }
    });
    // Checked once the walk is over, so the error is raised on the calling thread, with one
    // message however many blocks failed.
    for (char f : failed)
        if (f != 0) throw gis::GisError("cannot compress the page's plots");
    std::string blocks;
    // Joined in block order after the packing, so the order does not depend on which worker
    // finished first.
    for (std::size_t b = 0; b < count; ++b)
        blocks += packedElement("plots-" + std::to_string(b), packed[b]);
    return blocks;
}

std::string compactPageScript() {
    std::string script = replaced(Script, "PER_BLOCK", std::to_string(PlotsPerBlock));
    script = replaced(script, "FIRST_ROWS", std::to_string(FirstRows));
    // The script looks up the finder, the summary table, the figures and the packed rows as soon
    // as it runs, so it has to follow them in the page.
    return "<script>" + replaced(script, "LATER_ROWS", std::to_string(LaterRows)) + "</script>\n";
}

}  // namespace trelvane
