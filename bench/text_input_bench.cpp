// Text typed through the input method into a field of a window on the bundled
// sample: a composition updated (the preedit shown at the caret) and a
// commit, in the middle of a field holding a text of 1,000 and one of 40,000
// characters in paragraphs, against shaping the touched paragraph alone as a
// bare pango layout. Text is shaped with the installed fonts, as the program
// does. A preedit update or a commit shapes again only the paragraph it
// touches, so their ratio to the bare layout should not grow with the field.
// A step of the text ruler's left margin sets the whole text's indent, which
// wraps every paragraph again: it is set against the whole text shaped as
// bare pango layouts, paragraph by paragraph, at the narrower width.

#include "docwindow/WindowList.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "entry/ActiveObject.h"
#include "entry/TextRulerState.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"
#include "viewkit/TextShaping.h"
#include "win/WinInputMethod.h"
#include "BenchContacts.h"
#include "BenchTiming.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Median;

constexpr int kRuns = 9;
constexpr int kRounds = 200;
constexpr int kMarginRounds = 10;
constexpr const char16_t* kWords[] = {u"order", u"shipped", u"to", u"the",  u"customer", u"on",
                                      u"time",  u"with",    u"a",  u"note", u"about",    u"payment"};
constexpr size_t kWordsPerParagraph = 80;
constexpr double kFieldWidth = 400;

Quarn::unistring MakeText(size_t size) {
    Quarn::unistring text;
    for (size_t word = 0; text.size() < size; ++word) {
        text += kWords[word % std::size(kWords)];
        text += (word + 1) % kWordsPerParagraph == 0 ? u'\r' : u' ';
    }
    text.resize(size);
    return text;
}

/// The program on the bundled sample, its window's City field entered.
class Program {
public:
    Program() : mWindow(mProgram.IsRunning() ? dynamic_cast<OVDocWindow*>(GetFrontWindowModel()) : nullptr) {}

    /// Enters the City field holding `text`, the caret at `caret`; the window
    /// the input method talks to.
    HWND EnterCity(const Quarn::unistring& text, size_t caret) {
        if (!mWindow) return nullptr;
        const Quarn::LayoutObject* city = nullptr;
        for (const auto& object : mWindow->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(mWindow->GetFileUser()) == u"City")
                city = object.get();
        if (!city || mWindow->GotoObject(city->GetKey()).IsError()) return nullptr;
        mActive = dynamic_cast<ActiveObject*>(mWindow->Quarn::OVWindowModel::GetActiveObject());
        if (!mActive || mActive->SetText(text).IsError()) return nullptr;
        const auto at = static_cast<int32_t>(caret);
        (void)mActive->DoSetSelection(at, at);
        return mWindow->GetInputMethodWindow();
    }
    ActiveObject* Active() const { return mActive; }
    /// The text ruler over the entered field, its layout's ruler turned on;
    /// null when it does not measure the field's text.
    RulerViewController* TextRuler() {
        if (!mWindow || !mActive) return nullptr;
        Quarn::OVLayout& layout = *mWindow->GetLayout();
        layout.SetLayoutFlags(layout.GetLayoutFlags() | Quarn::OVLayout::kTextRulerFlag);
        ScrollerViewController* scroller = mWindow->GetScrollerViewController();
        if (!scroller) return nullptr;
        scroller->Update(false);
        if (!UpdateTextRulerState(*mWindow, true)) return nullptr;
        RulerViewController* ruler = scroller->GetHorizontalRulerController();
        return ruler && ruler->IsTextRuler() ? ruler : nullptr;
    }

private:
    Bench::Program mProgram;
    OVDocWindow* mWindow{nullptr};
    ActiveObject* mActive{nullptr};
};

struct Times {
    double preedit{0}; // one update of the composition, microseconds
    double commit{0};  // one commit
    double margin{0};  // one step of the text ruler's left margin
};

/// Rounds of the left margin's marker moved one point right and back, as
/// dragging it sets it, each with the field's lines laid out again; the mean
/// of a step, microseconds; -1 when the text's indent did not follow.
double TimeMarginSteps(RulerViewController& ruler, const ActiveObject& active) {
    tagRulerMarker marker = ruler.GetMarker(tagRulerMarker::kParagraph, tagRulerMarker::kLeftMargin);
    const float from = marker.position;
    double total = 0;
    for (int round = 0; round < kMarginRounds; ++round) {
        for (const float to : {from + 1, from}) {
            marker.position = to;
            const auto start = Bench::Clock::now();
            ruler.ApplyMarker(marker, false);
            // The step is done when the field's lines are laid out again, as
            // the redraw that follows it lays them out.
            if (XInteractiveText* lines = active.GetInteractiveText()) lines->UpdateLayout();
            const auto end = Bench::Clock::now();
            total += std::chrono::duration<double, std::micro>(end - start).count();
            if (round == 0 && to != from && active.GetTextStyles().leftIndent == 0) return -1;
        }
    }
    return total / (2 * kMarginRounds);
}

/// Rounds of a composition of three updates and its commit in the middle of
/// the text; false when the program or the field could not be had.
bool TimeInput(const Quarn::unistring& text, Times& times) {
    Program program;
    const HWND host = program.EnterCity(text, text.size() / 2);
    if (!host) return false;
    double preedit = 0;
    double commit = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Bench::Clock::now();
        for (const char16_t* shown : {u"\u306B", u"\u306B\u307B", u"\u306B\u307B\u3093"})
            (void)Win::ComposeInputMethodText(host, shown);
        auto end = Bench::Clock::now();
        preedit += std::chrono::duration<double, std::micro>(end - start).count() / 3;
        start = Bench::Clock::now();
        (void)Win::CommitInputMethodText(host, u"\u65E5\u672C");
        end = Bench::Clock::now();
        commit += std::chrono::duration<double, std::micro>(end - start).count();
    }
    times.preedit = preedit / kRounds;
    times.commit = commit / kRounds;
    if (program.Active()->GetTextObj().size() != text.size() + 2 * kRounds) return false;
    RulerViewController* ruler = program.TextRuler();
    if (!ruler) return false;
    times.margin = TimeMarginSteps(*ruler, *program.Active());
    return times.margin >= 0;
}

/// Every paragraph of the text shaped as a bare pango layout, microseconds.
double TimeBareText(const Quarn::unistring& text) {
    std::vector<std::u16string> paragraphs;
    for (size_t first = 0; first <= text.size();) {
        const size_t last = std::min(text.find(u'\r', first), text.size());
        paragraphs.push_back(text.substr(first, last - first));
        first = last + 1;
    }
    const auto start = Bench::Clock::now();
    for (int round = 0; round < kMarginRounds; ++round)
        for (const std::u16string& paragraph : paragraphs) {
            igTextSpan span;
            span.length = paragraph.size();
            igTextParagraph shaped(paragraph, {span}, kFieldWidth - 1, igTextParagraph::kLeft);
            if (shaped.GetLines().empty()) return -1;
        }
    const auto end = Bench::Clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / kMarginRounds;
}

/// The same paragraph shaped alone as a bare pango layout, microseconds.
double TimeBareLayout(const Quarn::unistring& text) {
    const size_t middle = text.size() / 2;
    const size_t first = text.rfind(u'\r', middle) == std::u16string::npos ? 0 : text.rfind(u'\r', middle) + 1;
    const size_t last = std::min(text.find(u'\r', middle), text.size());
    const std::u16string paragraph = text.substr(first, last - first);
    igTextSpan span;
    span.length = paragraph.size();
    const auto start = Bench::Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        igTextParagraph shaped(paragraph, {span}, kFieldWidth, igTextParagraph::kLeft);
        if (shaped.GetLines().empty()) return -1;
    }
    const auto end = Bench::Clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / kRounds;
}

} // namespace

int main() {
    igUseProjectFonts();
    igSetTextBackend(igTextBackend::kFonts);
    const Quarn::unistring shortText = MakeText(1'000);
    const Quarn::unistring longText = MakeText(40'000);
    double medians[2][5]{};
    for (int size = 0; size < 2; ++size) {
        const Quarn::unistring& text = size == 0 ? shortText : longText;
        std::vector<double> preedits, commits, bares, margins, bareTexts;
        for (int run = 0; run < kRuns; ++run) {
            Times times;
            if (!TimeInput(text, times)) {
                std::fprintf(stderr, "text_input_bench: composing in the sample's City field failed\n");
                return 1;
            }
            preedits.push_back(times.preedit);
            commits.push_back(times.commit);
            bares.push_back(TimeBareLayout(text));
            margins.push_back(times.margin);
            bareTexts.push_back(TimeBareText(text));
        }
        medians[size][0] = Median(preedits);
        medians[size][1] = Median(commits);
        medians[size][2] = Median(bares);
        medians[size][3] = Median(margins);
        medians[size][4] = Median(bareTexts);
        std::printf("a field of %zu characters:\n", text.size());
        std::printf("  one preedit update: %8.2f us\n", medians[size][0]);
        std::printf("  one commit:         %8.2f us\n", medians[size][1]);
        std::printf("  bare pango layout of the paragraph: %8.2f us\n", medians[size][2]);
        std::printf("  preedit / bare %.2f, commit / bare %.2f\n", medians[size][0] / medians[size][2],
                    medians[size][1] / medians[size][2]);
        std::printf("  one ruler margin step: %8.2f us\n", medians[size][3]);
        std::printf("  bare pango layouts of the whole text: %8.2f us\n", medians[size][4]);
        std::printf("  margin step / bare %.2f\n", medians[size][3] / medians[size][4]);
    }
    std::printf("growth from %zu to %zu characters: preedit %.2f times, commit %.2f times\n", shortText.size(),
                longText.size(), medians[1][0] / medians[0][0], medians[1][1] / medians[0][1]);
    std::printf("growth of the ratios: preedit %.2f, commit %.2f, margin step %.2f\n",
                (medians[1][0] / medians[1][2]) / (medians[0][0] / medians[0][2]),
                (medians[1][1] / medians[1][2]) / (medians[0][1] / medians[0][2]),
                (medians[1][3] / medians[1][4]) / (medians[0][3] / medians[0][4]));
    return 0;
}
