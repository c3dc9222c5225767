// A list of contacts whose rows each show the contact's photo, a 1600 x 1200
// JPEG, in a container field of 36 x 27 points: the sample built with its
// contact list showing the photo in place of the phone, and its contacts
// replaced by made-up ones that all hold the sample's photo. The list is
// scrolled a screen of 20 rows at a time over records it has not shown yet,
// and the window drawn after each step.
//
// Two files: in one the photos keep the 160 x 120 thumbnail the camera put in
// them, and the rows draw from it; in the other the same photos are stored
// without it, so that every row decodes the whole picture.
//
// A third file, its contacts holding no photo, gives what the rest of the
// screen costs.
//
// Printed, for each file: the median time of a screen (scroll step and
// drawing), the rows in sight, the pictures decoded and their pixels for a
// screen; then how many times as long a screen takes by full decoding as
// through the thumbnails, and the same for the photos' share of the screen
// (each time less that of the screen without photos). Last, the screen
// through thumbnails in a file of ten times the contacts (or of the number
// given: container_bench 100000), and how its time grows with them.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "docwindow/OVDocWindow.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovbuild/SolutionBuilder.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/ScrollView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr int kRowsAScreen = 20;
constexpr int kScreens = 12;
constexpr const char* kPhoto = "corin-halvane.jpg";
constexpr const char* kPlainPhoto = "corin-halvane-plain.jpg";

/// The JPEG without its EXIF block (the APP1 segment right after the start
/// of image, which holds the thumbnail); empty when it has none there.
std::string WithoutExif(const std::string& jpeg) {
    if (jpeg.size() < 6 || uint8_t(jpeg[2]) != 0xFF || uint8_t(jpeg[3]) != 0xE1) return {};
    const size_t end = 4 + (size_t(uint8_t(jpeg[4])) << 8 | uint8_t(jpeg[5]));
    if (end > jpeg.size()) return {};
    return jpeg.substr(0, 2) + jpeg.substr(end);
}

/// The sample with `count` contacts all holding the photo named `photo`, and
/// its contact list showing the photo in each row.
bool MakeFile(const std::string& folder, const std::string& path, const char* photo, int count,
              std::string& problem) {
    ovbuild::SolutionSource source;
    std::vector<std::string> problems;
    if (!ovbuild::LoadSolution(OV_BENCH_SAMPLE_DESCRIPTION, source, problems)) {
        problem = problems.empty() ? "cannot read the sample" : problems.front();
        return false;
    }
    const auto original = source.imagePaths.find(kPhoto);
    if (original == source.imagePaths.end()) {
        problem = "the sample has no photo";
        return false;
    }
    if (photo == std::string(kPlainPhoto)) {
        const std::string plain = WithoutExif(source.images[kPhoto]);
        if (plain.empty()) {
            problem = "the sample's photo carries no thumbnail";
            return false;
        }
        const std::string plainPath = folder + "/" + kPlainPhoto;
        std::ofstream(plainPath, std::ios::binary).write(plain.data(), std::streamsize(plain.size()));
        source.images[kPlainPhoto] = plain;
        source.imagePaths[kPlainPhoto] = plainPath;
    }

    bool listed = false;
    for (ovbuild::LayoutDef& layout : source.solution.layouts) {
        if (layout.name != "Contact List") continue;
        for (ovbuild::ObjectDef& object : layout.objects) {
            if (object.kind != ovbuild::ObjectDef::Kind::kField || object.field != "Phone") continue;
            object.field = "Photo";
            object.top = 51, object.width = 36, object.height = 27;
            listed = true;
        }
    }
    for (size_t i = 0; i < source.solution.records.size() && listed; ++i) {
        if (source.solution.records[i].table != "Contacts") continue;
        ovbuild::RecordTable& contacts = source.records[i];
        const auto column = [&](const char* name) {
            return size_t(std::find(contacts.columns.begin(), contacts.columns.end(), name) - contacts.columns.begin());
        };
        const size_t photoColumn = column("Photo"), emailColumn = column("Email"), lastColumn = column("Last Name");
        if (contacts.rows.empty() || photoColumn >= contacts.columns.size() ||
            emailColumn >= contacts.columns.size() || lastColumn >= contacts.columns.size())
            break;
        const ovbuild::RecordRow model = contacts.rows.front();
        contacts.rows.clear();
        for (int n = 1; n <= count; ++n) {
            ovbuild::RecordRow row = model;
            row.values.resize(contacts.columns.size());
            row.values[photoColumn] = photo;
            row.values[emailColumn] = "contact" + std::to_string(n) + "@example.com";
            row.values[lastColumn] = "Contact " + std::to_string(n);
            contacts.rows.push_back(std::move(row));
        }
        return ovbuild::WriteSolutionFile(source, path, problem);
    }
    problem = "the sample's contact list or contacts are not as expected";
    return false;
}

struct Result {
    double milliseconds{0};
    size_t rows{0};
    double pictures{0};
    double pixels{0};
};

/// The window on the file's contact list, scrolled a screen of rows at a time.
bool MeasureScreens(Bench::Program& program, const std::string& path, Result& result, std::string& problem) {
    OVDocWindow* window = program.OpenOnLayout(path, u"Contact List");
    if (!window || window->SetViewStyle(Quarn::DataEntryView::kListView).IsError()) {
        problem = "the contact list could not be shown";
        return false;
    }
    const auto settle = [&] {
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
    };
    settle();
    LayoutView* layoutView = window->GetLayoutViewController()->GetLayoutView();
    ScrollView* scroll = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
    MultiRowViewBuilder* builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
    if (!scroll || !builder) {
        program.Close(*window);
        problem = "the contact list has no rows to scroll";
        return false;
    }
    Bench::DrawWindow(*window);
    const Quarn::CoordRect first = builder->GetRowStack()->GetLoadedViews().empty()
                                       ? Quarn::CoordRect{}
                                       : builder->GetRowStack()->GetLoadedViews().front()->GetFrame();
    const double rowHeight = double(first.height);
    if (rowHeight <= 0) {
        program.Close(*window);
        problem = "the contact list shows no row";
        return false;
    }
    const Quarn::CoordRect document = scroll->GetDocumentBounds();

    std::vector<double> times, pictures, pixels;
    size_t rows = 0;
    for (int screen = 1; screen <= kScreens; ++screen) {
        const PictureCodecs::DecodeStatistics before = PictureCodecs::GetDecodeStatistics();
        const auto start = Clock::now();
        scroll->ScrollTo({0, document.y + screen * kRowsAScreen * rowHeight});
        window->GetRefreshCoordinator().RequestRowRebuild(false);
        settle();
        const bool drawn = Bench::DrawWindow(*window) != 0;
        times.push_back(Milliseconds(start, Clock::now()));
        const PictureCodecs::DecodeStatistics after = PictureCodecs::GetDecodeStatistics();
        pictures.push_back(double(after.pictures - before.pictures));
        pixels.push_back(double(after.pixels - before.pixels));
        if (!drawn) {
            program.Close(*window);
            problem = "the window could not be drawn";
            return false;
        }
        const Quarn::CoordRect visible = scroll->GetVisibleDocumentRect();
        size_t inSight = 0;
        for (IView* row : builder->GetRowStack()->GetLoadedViews())
            if (row->IsVisible() && row->GetFrame().DoesIntersect(visible)) ++inSight;
        rows = std::max(rows, inSight);
    }
    program.Close(*window);
    result = {Median(times), rows, Median(pictures), Median(pixels)};
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Testing::TemporaryFolder folder;
    // Every screen shows rows not shown before, and the last has rows below it.
    const int count = (kScreens + 2) * kRowsAScreen;
    const int more = std::max(count, argc > 1 ? std::atoi(argv[1]) : 10 * count);
    const std::string thumbnails = folder.Append("thumbnails.ovp12"), plain = folder.Append("plain.ovp12");
    const std::string empty = folder.Append("empty.ovp12");
    std::string problem;
    if (!MakeFile(folder.GetPath(), thumbnails, kPhoto, count, problem) ||
        !MakeFile(folder.GetPath(), plain, kPlainPhoto, count, problem) ||
        !MakeFile(folder.GetPath(), empty, "", count, problem)) {
        std::fprintf(stderr, "container_bench: %s\n", problem.c_str());
        return 1;
    }
    Bench::Program program;
    Result byThumbnail, byWhole, none;
    if (!program.IsRunning() || !MeasureScreens(program, thumbnails, byThumbnail, problem) ||
        !MeasureScreens(program, plain, byWhole, problem) || !MeasureScreens(program, empty, none, problem)) {
        std::fprintf(stderr, "container_bench: %s\n", problem.empty() ? "the program did not start" : problem.c_str());
        return 1;
    }
    std::printf("%d contacts, a screen of the list scrolled %d times; medians per screen\n", count, kScreens);
    std::printf("%-22s %10s %6s %9s %14s\n", "photos drawn", "time", "rows", "decodes", "pixels decoded");
    const auto line = [](const char* name, const Result& r) {
        std::printf("%-22s %7.2f ms %6zu %9.0f %14.0f\n", name, r.milliseconds, r.rows, r.pictures, r.pixels);
    };
    line("through thumbnails", byThumbnail);
    line("by full decoding", byWhole);
    line("no photos", none);
    if (byThumbnail.milliseconds > 0)
        std::printf("full decoding / thumbnails: %.1f times as long\n", byWhole.milliseconds / byThumbnail.milliseconds);
    if (const double share = byThumbnail.milliseconds - none.milliseconds; share > 0)
        std::printf("the photos' share, full decoding / thumbnails: %.1f times as long\n",
                    (byWhole.milliseconds - none.milliseconds) / share);
    // The same screens among many more contacts.
    const std::string many = folder.Append("many.ovp12");
    Result byThumbnailMany;
    if (!MakeFile(folder.GetPath(), many, kPhoto, more, problem) ||
        !MeasureScreens(program, many, byThumbnailMany, problem)) {
        std::fprintf(stderr, "container_bench: %s\n", problem.c_str());
        return 1;
    }
    line("thumbnails, more rows", byThumbnailMany);
    if (byThumbnail.milliseconds > 0)
        std::printf("growth from %d to %d contacts: %.2f times the time for %.0f times the records\n", count, more,
                    byThumbnailMany.milliseconds / byThumbnail.milliseconds, double(more) / double(count));
    return 0;
}
