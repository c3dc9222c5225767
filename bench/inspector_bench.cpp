// The inspector reading a selection: a full analysis of 100 and 1,000
// selected number and date fields (their pick lists built with their samples)
// against formatting the same samples directly with ICU; and the custom-style
// list of 100, 300 and 1,000 styles against one collator sort of their names.
// Each prints its ratio and how it grows from 100 to 1,000.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "dbcore/DBFieldCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/CustomStyleList.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/numfmt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bench::Median;
using Bench::Milliseconds;
using Clock = std::chrono::steady_clock;
using Quarn::LayoutObject;

// An odd number of runs has one middle value, so a single slow run does not move the median.
constexpr int kRuns = 7;
// Writes to a volatile may not be dropped, so the compiler has to keep the work whose result is
// added here.
volatile int64_t sink = 0;

// Calls the work on the same state each time, so it has to leave things as it found them or
// prepare them itself, as AnalysisTime and CollatorSortTime do. Anything inside the callable is
// timed.
template <typename Work> double MedianOf(Work work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

/// The layout's first field object of the data type.
const LayoutObject* FieldOfType(OVDocWindow& window, int32_t dataType) {
    // The store keeps ownership of the object returned. The caller gets null when no field of the
    // type is on the layout.
    for (const auto& object : window.GetLayout()->GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetDataType(window.GetFileUser()) == dataType)
            return object.get();
    return nullptr;
}

/// `count` selected field objects, number and date by turns; the others unselected.
void SelectFields(OVDocWindow& window, const LayoutObject& number, const LayoutObject& date, int count,
                  std::vector<LayoutObject*>& made) {
    // `made` carries over between calls: the call for 100 adds 100 fields, and the call for 1,000
    // adds only the 900 still lacking. The counts must therefore rise from call to call for the
    // layout to hold no more made fields than are selected.
    Quarn::LayoutObjectStore& store = window.GetLayout()->GetObjectStore();
    // Clears the whole store, the layout's own objects and earlier made fields included, so the
    // selection ends up as exactly the first `count` made fields.
    for (const auto& object : store) object->Select(false);
    while (int(made.size()) < count) {
        // Even positions copy the number field and odd ones the date field, so 100 fields are 50
        // of each. DirectTime splits its samples by the same parity, and the two must stay in
        // step.
        const LayoutObject& sample = made.size() % 2 ? date : number;
        auto& field = static_cast<Quarn::FieldLayoutObject&>(
            store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kFieldObject)));
        field.SetFieldSpec(sample.GetFieldSpec());
        // Places the fields 40 to a row, 14 apart across and 12 down. Field 85 is in column 5 of
        // row 2, so its left is 10 + 5 * 14 = 80 and its top 400 + 2 * 12 = 424.
        field.SetBounds({double(10 + made.size() % 40 * 14), double(400 + made.size() / 40 * 12), 12, 10});
        // The store holds its objects by pointer, so these addresses stay good while more are
        // added. They end with the object, so nothing may remove a made field while `made` is in
        // use.
        made.push_back(&field);
    }
    for (int i = 0; i < count; ++i) made[size_t(i)]->Select(true);
}

double AnalysisTime(OVDocWindow& window) {
    SelectionPropMgr& manager = window.GetSelectionPropMgr();
    return MedianOf([&] {
        // The dirty mark is cleared inside the timed work so that each run enters Update in the
        // same state, not in the one the last run left.
        manager.SetDirty(false);
        manager.Update(LayoutObject::kNoObjectKey, true);
    });
}

/// The same samples written directly: a number or a date per field.
double DirectTime(int count) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale("en_US");
    // A formatter is created for each sample, not once per run, so the figure includes ICU's
    // set-up cost for every field.
    return MedianOf([&] {
        for (int i = 0; i < count; ++i) {
            icu::UnicodeString text;
            if (i % 2) {
                std::unique_ptr<icu::DateFormat> dates(
                    icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
                // ICU takes a date as a double that counts milliseconds since the start of 1970.
                dates->format(1704456000000.0, text);
            } else {
                std::unique_ptr<icu::NumberFormat> numbers(icu::NumberFormat::createInstance(locale, status));
                numbers->format(-1234.56, text);
            }
            sink += text.length();
        }
    });
}

/// `count` custom styles of one kind, named so that case and number order
/// differ from the sheet's order.
CustomStyleSheet StylesOf(int count) {
    // The sheet keeps the address of this style, so it is static and outlives every sheet
    // returned. All entries share it, and only their names differ.
    static const Quarn::OVStyle style;
    CustomStyleSheet sheet;
    for (int i = 0; i < count; ++i) {
        // 7919 is prime and divides none of the counts used, so the remainders are 0 to count - 1,
        // each once, in scattered order. With 100 styles, i = 1 gives "style 19" and i = 2 gives
        // "Style 38".
        const std::string name = (i % 2 ? "style " : "Style ") + std::to_string((i * 7919) % count);
        sheet.byType[Quarn::OVStyle::kField][{Quarn::unistring::FromUTF8(name), {i}}] = &style;
    }
    return sheet;
}

double StyleListTime(const CustomStyleSheet& sheet) {
    CustomStyleListRequest request;
    request.type = Quarn::OVStyle::kField;
    request.hasNamedStyle = true;
    request.currentName = u"Style 1";
    request.itemCount = 1;
    // The request holds the sheet's address, so the sheet must live until the timing is over.
    request.theme = &sheet;
    request.locale = "en_US";
    return MedianOf([&] { sink += BuildCustomStyleList(request).index; });
}

double CollatorSortTime(const CustomStyleSheet& sheet) {
    std::vector<Quarn::unistring> names;
    // Takes the first kind in the sheet, which is the only one StylesOf fills. The sheet must not
    // be empty, or begin() could not be dereferenced.
    for (const auto& [key, style] : sheet.byType.begin()->second) names.push_back(key.name);
    return MedianOf([&] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("en_US"), status));
        // Every run sorts a fresh copy; sorting in place would hand all runs after the first a
        // list already in order. Creating the collator and copying the names both count in the
        // time.
        std::vector<Quarn::unistring> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Quarn::unistring& a, const Quarn::unistring& b) {
            // ICU calls do nothing when handed a status that already holds a failure, so each
            // comparison starts with its own.
            UErrorCode each = U_ZERO_ERROR;
            return collator->compare(reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                                     reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()), each) == UCOL_LESS;
        });
        sink += int64_t(sorted.size());
    });
}

} // namespace

int main() {
    Bench::OpenedContacts opened("inspector_bench", 10);
    OVDocWindow* window = opened.GetWindow();
    if (!window) return 1;
    // Layout mode comes first, since the sample fields, the new fields and the selection are all
    // taken from the window's layout after this.
    if (window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError()) {
        std::fprintf(stderr, "inspector_bench: the window would not enter layout mode\n");
        return 1;
    }
    const LayoutObject* number = FieldOfType(*window, Quarn::DBField::kDataNumber);
    const LayoutObject* date = FieldOfType(*window, Quarn::DBField::kDataDate);
    if (!number || !date) {
        std::fprintf(stderr, "inspector_bench: the layout shows no number or no date field\n");
        return 1;
    }
    // Kept outside the loop so the second round builds on the fields of the first.
    std::vector<LayoutObject*> made;
    double analysis[2] = {0, 0}, direct[2] = {0, 0};
    const int counts[2] = {100, 1000};
    for (int i = 0; i < 2; ++i) {
        SelectFields(*window, *number, *date, counts[i], made);
        analysis[i] = AnalysisTime(*window);
        direct[i] = DirectTime(counts[i]);
        std::printf("analysis of %5d number and date fields: %9.3f ms; their samples with ICU: %8.3f ms; ratio %.1f\n",
                    counts[i], analysis[i], direct[i], direct[i] > 0 ? analysis[i] / direct[i] : 0.0);
    }
    // 10.0 means a cost in step with the number of fields. The ICU figure beside it shows how much
    // the same growth costs with formatting alone.
    std::printf("analysis growth from 100 to 1,000 fields: %.1f (ICU alone: %.1f)\n",
                analysis[0] > 0 ? analysis[1] / analysis[0] : 0.0, direct[0] > 0 ? direct[1] / direct[0] : 0.0);

    double list[3] = {0, 0, 0}, sorted[3] = {0, 0, 0};
    const int styles[3] = {100, 300, 1000};
    for (int i = 0; i < 3; ++i) {
        const CustomStyleSheet sheet = StylesOf(styles[i]);
        list[i] = StyleListTime(sheet);
        sorted[i] = CollatorSortTime(sheet);
        std::printf("style list of %5d styles: %8.3f ms; one collator sort of the names: %8.3f ms; ratio %.1f\n",
                    styles[i], list[i], sorted[i], sorted[i] > 0 ? list[i] / sorted[i] : 0.0);
    }
    // Compares the first and last counts only, so 10.0 is growth in step with the styles. A sort
    // by comparisons is expected to come out somewhat above that.
    std::printf("style list growth from 100 to 1,000 styles: %.1f (sort alone: %.1f)\n",
                list[0] > 0 ? list[2] / list[0] : 0.0, sorted[0] > 0 ? sorted[2] / sorted[0] : 0.0);
    return 0;
}
