/*
 * Turns a found set into the labelled values a chart draws. Build compiles the two calculation
 * texts once, then evaluates them row by row through one context whose record key moves along the
 * set. With a category formula the values are totalled by label in a map and the smaller totals
 * may be folded into one point; without one, runs of consecutive rows are averaged. MaxPoints
 * derives a point limit from chart kind and width.
 */
#include "layout/objects/ChartSeries.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using Quarn::ExternalLayoutObject;

namespace {

/// "Other": the slice that gathers the categories past what the chart shows.
constexpr int32_t kOtherGroup = 129, kOtherText = 1273;

/// A formula compiled once for the layout's table occurrence; none for an
/// empty text.
Quarn::DBError Compile(const Quarn::DataEntryView& window, const Quarn::unistring& text,
                       std::unique_ptr<Quarn::DBCalcFormula>& formula) {
    // Success with the pointer left null means there is no formula; Build tests both pointers to
    // choose its path and its default value.
    if (text.empty()) return {};
    formula = std::make_unique<Quarn::DBCalcFormula>();
    const Quarn::OVLayout* layout = window.GetLayout();
    const Quarn::KTSerialKey<9> context =
        layout ? layout->GetTableAliasKey() : Quarn::KTSerialKey<9>(Quarn::KUnknown);
    return formula->Set(Quarn::DBCalcScan("en", &window.GetFileUser().GetTableAliasCatalog()), text, context, 0);
}

} // namespace

namespace ChartData {

size_t MaxPoints(uint8_t kind, Quarn::Coord width) {
    const double units = std::max(0.0, double(width));
    size_t most = 1;
    switch (kind) {
    case ExternalLayoutObject::Chart::kLine: most = size_t(units / 2); break;
    case ExternalLayoutObject::Chart::kPie: most = std::min<size_t>(size_t(units / 6), 24); break;
    default: most = size_t(units / 6); break;
    }
    return std::max<size_t>(most, 1);
}

ChartSeries Build(const Quarn::DataEntryView& window, const Quarn::DBRowSet* rows,
                  const ExternalLayoutObject::Chart& chart, size_t maxPoints) {
    ChartSeries series;
    maxPoints = std::max<size_t>(maxPoints, 1);
    std::unique_ptr<Quarn::DBCalcFormula> category, value;
    if ((series.error = Compile(window, chart.categoryCalc, category)).IsError()) return series;
    if ((series.error = Compile(window, chart.valueCalc, value)).IsError()) return series;
    // Null rows act as an empty set: neither loop runs, so the pointer is not followed.
    const uint64_t count = rows ? rows->GetRowCount() : 0;

    Quarn::DBCalcContext context;
    context.fileUser = &window.GetFileUser();
    if (const Quarn::OVLayout* layout = window.GetLayout()) context.tableAliasKey = layout->GetTableAliasKey();
    Quarn::DBData result;
    // The value of the record in the context: the value calculation's, 1 without one.
    const auto valueOf = [&](double& out) -> bool {
        if (!value) {
            out = 1;
            return true;
        }
        if ((series.error = value->Evaluate(context, result)).IsError()) return false;
        // Empty and non-finite results count as 0, so one record's result cannot turn a whole
        // total or mean into infinity or NaN.
        out = result.IsEmpty() ? 0 : result.GetAsNumber();
        if (!std::isfinite(out)) out = 0;
        return true;
    };

    if (category) {
        std::map<Quarn::unistring, double> totals;
        for (uint64_t offset = 1; offset <= count; ++offset) {
            context.recordKey = rows->GetRowKey(offset);
            if ((series.error = category->Evaluate(context, result)).IsError()) return {{}, 0, false, series.error};
            // The label is taken out before valueOf runs, because that call evaluates into the
            // same result.
            const Quarn::unistring label = result.GetAsText();
            double amount = 0;
            if (!valueOf(amount)) return {{}, 0, false, series.error};
            totals[label] += amount;
            ++series.records;
        }
        for (const auto& [label, total] : totals) series.points.push_back({label, total});
        if (series.points.size() > maxPoints) {
            // The largest keep their places in text order (ties to the
            // earlier); the rest are added up last.
            std::vector<size_t> order(series.points.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return series.points[a].value > series.points[b].value;
            });
            std::vector<bool> keep(order.size(), false);
            // One place is held back for the gathered point. With a limit of 3 and totals A 5, B
            // 1, C 7, D 2, C and A are kept, and the points are A 5, C 7 and then 3 for B and D. A
            // limit of 1 keeps none and adds up all.
            for (size_t i = 0; i + 1 < maxPoints; ++i) keep[order[i]] = true;
            std::vector<ChartPoint> shown;
            double other = 0;
            for (size_t i = 0; i < series.points.size(); ++i) {
                if (keep[i])
                    shown.push_back(series.points[i]);
                else
                    other += series.points[i].value;
            }
            shown.push_back({Quarn::DBResource::GetResourceString(kOtherGroup, kOtherText), other});
            series.points = std::move(shown);
            series.folded = true;
        }
        return series;
    }

    // One point per record, consecutive records sharing one past the width.
    const uint64_t buckets = std::min<uint64_t>(count, maxPoints);
    series.folded = count > maxPoints;
    series.points.reserve(size_t(buckets));
    uint64_t offset = 1;
    for (uint64_t bucket = 0; bucket < buckets; ++bucket) {
        // Integer division spreads the remainder: 10 records in 4 buckets end at 2, 5, 7 and 10.
        // As there are no more buckets than records, each takes at least one, so the mean below
        // does not divide by 0.
        const uint64_t last = (bucket + 1) * count / buckets;
        const uint64_t first = offset;
        double sum = 0;
        for (; offset <= last; ++offset) {
            context.recordKey = rows->GetRowKey(offset);
            double amount = 0;
            if (!valueOf(amount)) return {{}, 0, false, series.error};
            sum += amount;
            ++series.records;
        }
        const uint64_t taken = last - first + 1;
        // Labels are positions in the found set counted from 1: the second bucket of that example
        // reads 3 to 5, and a bucket of one record shows its number alone.
        Quarn::unistring label = Quarn::unistring::FromNumber(static_cast<long long>(first));
        if (taken > 1) label += u"\u2013" + Quarn::unistring::FromNumber(static_cast<long long>(last));
        series.points.push_back({label, sum / double(taken)});
    }
    return series;
}

} // namespace ChartData
