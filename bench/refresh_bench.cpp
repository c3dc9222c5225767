// What one edit costs the window that shows it. The program opens files of
// made-up contacts:
// - in form view, on layouts of 1,000 and 5,000 field objects (ten of them
//   show First Name, the rest other fields), one committed change of First
//   Name is flushed: the view messages it posts and the time of the notice
//   and the flush;
// - in list view over 100,000 contacts, one committed change of a record in
//   sight, the same way; then the list scrolls row by row, each step one
//   update of the rows.
//
// Printed: messages and median time per flush for each layout and how many
// times longer the 5,000-object layout takes; messages and time per flush of
// the list; median time of a row update per scroll step.

#include "BenchContacts.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bench::Milliseconds;
using Bench::Median;

constexpr int kFlushes = 30;
constexpr int kScrollSteps = 60;

using Clock = std::chrono::steady_clock;

std::string MakeFile(const std::string& folder, uint64_t records) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::string error;
    std::string path = Bench::MakeContactsFile(folder, records, error);
    if (path.empty()) std::fprintf(stderr, "refresh_bench: %s\n", error.c_str());
    return path;
}

struct Flushes {
    size_t messages{0};
    std::vector<double> times;
};

Quarn::KTSerialKey<9> BaseTable(OVDocWindow& window) {
    return window.GetFileUser().GetTableAliasCatalog().GetBaseTableKey(window.GetLayout()->GetTableAliasKey());
}

const Quarn::LayoutObject* FindField(OVDocWindow& window, const char16_t* name) {
    for (const auto& object : window.GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window.GetFileUser()) == name)
            return object.get();
    return nullptr;
}

void Settle(OVDocWindow& window) {
    window.UpdateViewsIfNeeded();
    window.GetRefreshCoordinator().Flush(true);
    Viewkit::DeliverPostedMessages();
}

/// Commits of the field in the record, each written to the file, told to the
/// file's windows and flushed.
Flushes ChangeAndFlush(OVDocWindow& window, const Quarn::DBFieldSpec& field, const Quarn::KTSerialKey<9>& record) {
    Flushes flushes;
    const Quarn::KTSerialKey<9> table = BaseTable(window);
    for (int i = 0; i < kFlushes; ++i) {
        const size_t waiting = Viewkit::GetPostedMessageCount();
        Quarn::DBData value;
        (void)value.SetAsText(Quarn::unistring::FromUTF8("Changed " + std::to_string(i)));
        const auto begin = Clock::now();
        // The change is written to the file as a commit writes it, then told.
        Quarn::DBRecord changed(window.GetFileUser(), table, record);
        if (changed.SetFieldData(field.GetFieldKey(), value).IsError() || changed.Commit().IsError())
            std::fprintf(stderr, "refresh_bench: the change was not written\n");
        window.GetFileUser().NotifyFieldChange(table, record, field);
        window.GetRefreshCoordinator().Flush(true);
        flushes.times.push_back(Milliseconds(begin, Clock::now()));
        flushes.messages = Viewkit::GetPostedMessageCount() - waiting;
        Viewkit::DeliverPostedMessages();
        Bench::DrawWindow(window);
    }
    return flushes;
}

/// The form's layout grown to `objects` field objects: ten show First Name,
/// the others the other fields the layout shows, in a grid below it.
bool GrowLayout(OVDocWindow& window, size_t objects) {
    Quarn::OVLayout& layout = *window.GetLayout();
    std::vector<Quarn::DBFieldSpec> fields;
    const Quarn::LayoutObject* firstName = FindField(window, u"First Name");
    if (!firstName) return false;
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject && !(object->GetFieldSpec() == firstName->GetFieldSpec()))
            fields.push_back(object->GetFieldSpec());
    if (fields.empty()) return false;
    const Quarn::DBFieldSpec firstNameSpec = firstName->GetFieldSpec();
    for (size_t i = layout.GetObjectStore().GetCount(), n = 0; i < objects; ++i, ++n) {
        auto object = Quarn::LayoutObjectFactory::Create(Quarn::LayoutObject::kFieldObject);
        object->SetFieldSpec(n < 10 ? firstNameSpec : fields[n % fields.size()]);
        object->SetBounds({double(20 + (n % 20) * 30), double(400 + (n / 20) * 12), 28, 10});
        layout.GetObjectStore().Add(std::move(object));
    }
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
    Settle(window);
    Bench::DrawWindow(window);
    return true;
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    const std::string smallPath = MakeFile(folder.GetPath() + "/form1000", 100);
    const std::string largePath = MakeFile(folder.GetPath() + "/form5000", 100);
    const std::string listPath = MakeFile(folder.GetPath() + "/list", 100'000);
    if (smallPath.empty() || largePath.empty() || listPath.empty()) return 1;
    Bench::Program program;
    if (!program.IsRunning()) {
        std::fprintf(stderr, "refresh_bench: the program did not start\n");
        return 1;
    }

    double medians[2] = {0, 0};
    const size_t sizes[2] = {1'000, 5'000};
    const std::string paths[2] = {smallPath, largePath};
    for (int i = 0; i < 2; ++i) {
        OVDocWindow* window = program.Open(paths[i]);
        if (!window || !GrowLayout(*window, sizes[i])) {
            std::fprintf(stderr, "refresh_bench: the form of %zu objects could not be shown\n", sizes[i]);
            return 1;
        }
        const Quarn::LayoutObject* firstName = FindField(*window, u"First Name");
        const Flushes flushes = ChangeAndFlush(*window, firstName->GetFieldSpec(),
                                               Quarn::KTSerialKey<9>(window->GetCursor()->GetRowKey()));
        medians[i] = Median(flushes.times);
        std::printf("form of %5zu objects: one field change, %4zu messages, %8.3f ms per flush\n", sizes[i],
                    flushes.messages, medians[i]);
        program.Close(*window);
    }
    std::printf("5,000 objects take %.2f times as long as 1,000\n", medians[1] / medians[0]);

    OVDocWindow* list = program.Open(listPath);
    Quarn::KTSerialKey<9> listLayout;
    if (!list || !list->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, listLayout) ||
        list->GotoLayout(listLayout).IsError() || list->SetViewStyle(Quarn::DataEntryView::kListView).IsError()) {
        std::fprintf(stderr, "refresh_bench: the list of 100,000 contacts could not be shown\n");
        return 1;
    }
    Settle(*list);
    Bench::DrawWindow(*list);
    const Quarn::LayoutObject* firstName = FindField(*list, u"First Name");
    if (!firstName) return 1;
    const Flushes committed = ChangeAndFlush(*list, firstName->GetFieldSpec(), list->GetRowSet()->GetRowKey(3));
    std::printf("list of 100,000 contacts: one committed change, %zu messages, %.3f ms per flush\n",
                committed.messages, Median(committed.times));

    MultiRowViewBuilder* rows = list->GetLayoutViewController()->GetMultiRowViewBuilder();
    ScrollView* scrollView = list->GetLayoutViewController()->GetLayoutView()->GetEnclosingScrollView();
    const Quarn::OVLayout& layout = *list->GetLayout();
    const double body = layout.GetPartList().GetPartHeight(Quarn::LayoutPart::kBodyPart);
    if (!rows || !scrollView || body <= 0) return 1;
    std::vector<double> steps;
    for (int step = 1; step <= kScrollSteps; ++step) {
        scrollView->ScrollTo({0, step * body});
        const auto begin = Clock::now();
        rows->UpdateRows();
        steps.push_back(Milliseconds(begin, Clock::now()));
        Viewkit::DeliverPostedMessages();
    }
    std::printf("list of 100,000 contacts: %.3f ms per row update, one row scrolled each\n", Median(steps));
    program.Close(*list);
    return 0;
}
