// The example's report opened in a real headless browser: the rendered
// document must hold every section's row and plot, and a screenshot of it
// must show more than an empty page does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "report/generated_river.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 2400;

// TRELVANE_CHROMIUM, else chromium or chromium-browser on the PATH; "" when none.
std::string findChromium() {
    if (const char* chosen = std::getenv("TRELVANE_CHROMIUM"); chosen != nullptr && *chosen) {
        return chosen;
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
    }
    return "";
}

struct Browser {
    std::string program;
    fs::path profile;  // a fresh user data folder per browser run

    std::vector<std::string> command(std::vector<std::string> extra, const fs::path& page) {
        static int runs = 0;
        fs::path userData = profile / std::to_string(++runs);
        std::vector<std::string> args = {program,
                                         "--headless",
                                         "--disable-gpu",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--disable-quic",
                                         "--user-data-dir=" + userData.string()};
        // The browser's sandbox refuses to start for root.
        if (::geteuid() == 0) args.push_back("--no-sandbox");
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("file://" + fs::absolute(page).string());
        return args;
    }

    testing::ProgramResult run(std::vector<std::string> extra, const fs::path& page) {
        return testing::runCommand(command(std::move(extra), page), profile, 180);
    }

    std::string screenshot(const fs::path& page, const fs::path& png) {
        testing::ProgramResult r = run(
            {"--hide-scrollbars", "--force-device-scale-factor=1",
             "--window-size=" + std::to_string(WindowWidth) + "," + std::to_string(WindowHeight),
             "--screenshot=" + png.string()},
            page);
        std::ifstream in(png, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(0, r.exitStatus) << r.standardError;
        return bytes.str();
    }
};

uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = at; i < at + 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[i]);
    return v;
}

std::size_t count(const std::string& text, const std::string& pattern) {
    std::regex re(pattern);
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

#define SKIP_WITHOUT_CHROMIUM(browser)                                                       \
    if ((browser).program.empty()) {                                                         \
        const char* ci = std::getenv("CI");                                                  \
        if (ci != nullptr && std::string(ci) == "true") {                                    \
            FAIL() << "no chromium on the PATH (nor TRELVANE_CHROMIUM): CI must install it"; \
        }                                                                                    \
        GTEST_SKIP() << "skipped: no chromium or chromium-browser on the PATH and no "       \
                        "TRELVANE_CHROMIUM; install Debian's chromium package to run it";    \
    }

TEST(ReportInBrowser, EverySectionHasItsRowAndPlotAndThePageRenders) {
    Browser browser{findChromium(), {}};
    SKIP_WITHOUT_CHROMIUM(browser);
    TempFolder folder;
    testing::copyExample(folder.path());
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
    ASSERT_EQ(0, testing::runReport(folder.path()).exitStatus);
    browser.profile = folder.path() / "browser";
    fs::create_directories(browser.profile);
    fs::path page = folder.path() / "out" / "report.html";

    testing::ProgramResult dom = browser.run({"--dump-dom"}, page);
    ASSERT_EQ(0, dom.exitStatus) << dom.standardError;
    const std::string& html = dom.standardOutput;
    ASSERT_NE(std::string::npos, html.find("</html>")) << "no document came back";
    for (int cs = 1; cs <= 12; ++cs) {
        std::string n = std::to_string(cs);
        SCOPED_TRACE("section " + n);
        EXPECT_EQ(1u, count(html, "<tr data-section=\"" + n + "\""));
        EXPECT_EQ(1u, count(html, "<figure class=\"section\" id=\"section-" + n + "\""));
        std::size_t start = html.find("<svg class=\"profile\" data-section=\"" + n + "\"");
        ASSERT_NE(std::string::npos, start);
        std::string drawing = html.substr(start, html.find("</svg>", start) - start);
        EXPECT_EQ(1u, count(drawing, "<polyline class=\"ground-surveyed\" points=\"[0-9]"));
        EXPECT_EQ(1u, count(drawing, "<polyline class=\"ground-dem\" points=\"[0-9]"));
        EXPECT_EQ(1u, count(drawing, "<polyline class=\"slot\" points=\"[0-9]"));
        EXPECT_LE(1u, count(drawing, "<polygon points=\"[0-9]"));  // wet shading
    }
    EXPECT_EQ(1u, count(html, "<svg class=\"plan\""));
    EXPECT_EQ(12u, count(html, "<polyline class=\"plan-surveyed\""));
    EXPECT_EQ(12u, count(html, "<polyline class=\"plan-dem\""));
    EXPECT_EQ(1u, count(html, "<polyline class=\"thalweg\" points=\"[0-9]"));

    // A screenshot of the report beside one of an empty page of the same size.
    fs::path empty = folder.path() / "empty.html";
    std::ofstream(empty)
        << "<!DOCTYPE html><html><head><title>empty</title></head><body></body></html>";
    std::string blank = browser.screenshot(empty, folder.path() / "empty.png");
    // Kept in the build tree, for a look at what the test saw.
    fs::path shot = fs::path(TRELVANE_REPORT_BINARY).parent_path() / "report-browser-test.png";
    std::string png = browser.screenshot(page, shot);
    ASSERT_GT(png.size(), 24u) << "no screenshot at " << shot;
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    EXPECT_EQ(static_cast<uint32_t>(WindowWidth), bigEndian32(png, 16));
    EXPECT_EQ(static_cast<uint32_t>(WindowHeight), bigEndian32(png, 20));
    // Text, lines and shading compress far worse than a plain white page.
    EXPECT_GT(png.size(), 5 * blank.size());
    std::cout << "screenshot of the example's report: " << shot.string() << "\n";
}

// The figure of section n in the rendered document, up to its end.
std::string figureOf(const std::string& html, int n) {
    std::size_t start =
        html.find("<figure class=\"section\" id=\"section-" + std::to_string(n) + "\"");
    if (start == std::string::npos) return "";
    return html.substr(start, html.find("</figure>", start) - start);
}

// Put in the page before its end: as soon as the summary's first rows are in,
// sorts the rows by section, downwards, and filters them by the text "45";
// later, writes the rows' order, how many of them show and how many show or
// hide against that filter in <p id="probe">.
constexpr const char* SortAndFilterProbe = R"(<script>
(function () {
  var body = document.querySelector("table.summary tbody");
  var probe = document.createElement("p");
  probe.id = "probe";
  document.body.appendChild(probe);
  new MutationObserver(function (changes, observer) {
    observer.disconnect();
    var heading = document.querySelector("table.summary th.section");
    heading.click();
    heading.click();
    var filter = document.getElementById("filter");
    filter.value = "45";
    filter.dispatchEvent(new Event("input"));
    setTimeout(function () {
      var order = [], shown = 0, wrong = 0;
      Array.prototype.forEach.call(body.rows, function (r) {
        order.push(r.dataset.section);
        if (!r.hidden) ++shown;
        if (r.hidden === r.textContent.indexOf("45") >= 0) ++wrong;
      });
      probe.textContent = "order " + order.join(" ") + " shown " + shown + " wrong " + wrong;
    }, 3000);
  }).observe(body, {childList: true});
})();
</script>
)";

// A page of 500 sections draws its plots as they are needed: the one chosen
// by its number is drawn, one far from it is not, and every row is there,
// for a sort and a filter too, even when chosen as the first rows come in.
TEST(ReportInBrowser, ASectionChosenByItsNumberOfFiveHundredIsDrawn) {
    Browser browser{findChromium(), {}};
    SKIP_WITHOUT_CHROMIUM(browser);
    TempFolder folder;
    testing::writeGeneratedRiver(folder, 500, 12);
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
    ASSERT_EQ(0, testing::runReport(folder.path()).exitStatus);
    browser.profile = folder.path() / "browser";
    fs::create_directories(browser.profile);
    std::string before = folder.read("out/report.html");
    EXPECT_EQ(0u, count(before, "<svg class=\"profile\""));
    std::string probed = before;
    std::size_t end = probed.rfind("</body>");
    ASSERT_NE(std::string::npos, end);
    probed.insert(end, SortAndFilterProbe);
    folder.write("out/probed.html", probed);
    fs::path page = folder.path() / "out" / "probed.html";

    // The page's finder and its links choose a section through its address.
    testing::ProgramResult dom =
        browser.run({"--virtual-time-budget=10000", "--dump-dom"}, page.string() + "#section-321");
    ASSERT_EQ(0, dom.exitStatus) << dom.standardError;
    const std::string& html = dom.standardOutput;
    EXPECT_EQ(500u, count(html, "<tr data-section=\"[0-9]+\""));
    std::string chosen = figureOf(html, 321);
    EXPECT_EQ(1u, count(chosen, "<svg class=\"profile\" data-section=\"321\""));
    EXPECT_EQ(1u, count(chosen, "<polyline class=\"ground-surveyed\" points=\"[0-9]"));
    EXPECT_EQ(1u, count(chosen, "<strong>Section 321</strong>"));
    EXPECT_EQ(0u, count(figureOf(html, 20), "<svg"));

    std::string downwards;
    for (int n = 500; n >= 1; --n) downwards += " " + std::to_string(n);
    std::smatch probe;
    ASSERT_TRUE(std::regex_search(
        html, probe,
        std::regex("<p id=\"probe\">order" + downwards + " shown ([0-9]+) wrong 0</p>")));
    // Sections 45, 145, 245, 345 and 450 to 459 at least, and not all.
    EXPECT_GE(std::stoi(probe[1]), 14);
    EXPECT_LT(std::stoi(probe[1]), 500);
}

}  // namespace
}  // namespace trelvane
