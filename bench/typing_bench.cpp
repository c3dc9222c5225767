// Typing into a field of a window on the bundled sample: 1,000 keystrokes
// (characters and now and then a backspace) through the active object's key
// handling, the text engine and the engine's entry, into a field that holds a
// text of 1,000 and one of 100,000 characters in paragraphs, and one of 1,000
// and one of 20,000 characters in a single paragraph, with the caret in the
// middle and at the end. Text is shaped with the installed fonts, as the
// program does, and the window is drawn after every keystroke, as the
// program's render ticks would draw it. The ratios give how many times longer a keystroke takes in the
// long text; they should stay near 1, since a keystroke shapes again only the
// piece of its paragraph it touches (a long paragraph is shaped in pieces of a
// few hundred characters) and hands the entry only the characters it changed.
// Last, entering the field holding 1,000 and 100,000 characters, which lays
// out only what shows.

#include "app/COVProApp.h"
#include "docwindow/WindowList.h"
#include "basekit/Directory.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "testing/TemporaryFolder.h"
#include "testing/Testing.h"

#include "BenchContacts.h"
#include "viewkit/TextShaping.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxWin.h"
#include "win/RegistryStore.h"
#include "win/WinHost.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bench::Median;

constexpr size_t kKeystrokes = 1000;
constexpr int kRuns = 15;
constexpr uint32_t kBackspaceKey = 0x08;
/// Words of a long notes text, with a paragraph break now and then.
constexpr const char16_t* kWords[] = {u"order", u"shipped", u"to", u"the",  u"customer", u"on",
                                      u"time",  u"with",    u"a",  u"note", u"about",    u"payment"};
constexpr size_t kWordsPerParagraph = 80;

Quarn::unistring MakeText(size_t size, bool paragraphs) {
    Quarn::unistring text;
    for (size_t word = 0; text.size() < size; ++word) {
        text += kWords[word % std::size(kWords)];
        text += paragraphs && (word + 1) % kWordsPerParagraph == 0 ? u'\r' : u' ';
    }
    text.resize(size);
    return text;
}

ViewEvent Key(uint32_t virtualKey, char16_t character) {
    ViewEvent event{ViewEvent::Kind::KeyDown};
    event.virtualKey = virtualKey;
    event.character = character;
    return event;
}

/// The program on a copy of the sample, its window's City field entered.
class Program {
public:
    Program() {
        Testing::ResetAll();
        Win::ResetWindowSystem();
        Win::RegistryStore::Get().SetFolder(mConfig.GetPath());
        Win::SetTerminateHook([](int) {});
        const std::string built = OV_BENCH_BIN_DIR;
        std::filesystem::create_symlink(built + "/English", mProgram.Append("English"));
        std::filesystem::copy_file(built + "/Orvel Sample.ovp12", mProgram.Append("Orvel Sample.ovp12"));
        const std::string program = mProgram.Append("orvel");
        const char* argv[] = {program.c_str(), nullptr};
        mApp = std::make_unique<COVProApp>();
        Win::SetCommandLineFromArgs(1, argv);
        Win::SetModuleFileName(Quarn::unistring::FromUTF8(program));
        Quarn::Directory::SetApplicationDirectory(Quarn::UniversalPath::FromPlatform(program).GetParent());
        mApp->SetCurrentHandles();
        mStarted = mApp->InitApplication() && mApp->InitInstance();
        mWindow = mStarted ? dynamic_cast<OVDocWindow*>(GetFrontWindowModel()) : nullptr;
    }
    ~Program() {
        if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
        if (mApp) mApp->ExitInstance();
        mApp.reset();
        Win::ResetWindowSystem();
        Win::SetTerminateHook(nullptr);
    }

    /// Enters the City field holding `text`, the caret at `caret`.
    ActiveObject* EnterCity(const Quarn::unistring& text, size_t caret) {
        if (!mWindow) return nullptr;
        const Quarn::LayoutObject* city = nullptr;
        for (const auto& object : mWindow->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(mWindow->GetFileUser()) == u"City")
                city = object.get();
        if (!city || mWindow->GotoObject(city->GetKey()).IsError()) return nullptr;
        auto* active = dynamic_cast<ActiveObject*>(mWindow->Quarn::OVWindowModel::GetActiveObject());
        if (!active || active->SetText(text).IsError()) return nullptr;
        const auto at = static_cast<int32_t>(caret);
        (void)active->DoSetSelection(at, at);
        // The first keys let the field's text view give the engine its width
        // and lay the text out, as it does once when it first shows the text.
        for (const ViewEvent& key : {Key(0, u'.'), Key(0, u'.'), Key(kBackspaceKey, 0)})
            active->HandleKeyDown(key);
        return active;
    }

    OVDocWindow* Window() const { return mWindow; }

private:
    Testing::TemporaryFolder mConfig;
    Testing::TemporaryFolder mProgram;
    std::unique_ptr<COVProApp> mApp;
    bool mStarted{false};
    OVDocWindow* mWindow{nullptr};
};

/// The cost of one keystroke in microseconds, over kKeystrokes; false when
/// the program or the field could not be had.
bool TimeKeystrokes(const Quarn::unistring& text, size_t caret, double& perKeystroke) {
    Program program;
    ActiveObject* active = program.EnterCity(text, caret);
    if (!active || Bench::DrawWindow(*program.Window()) == 0) return false;
    const auto start = std::chrono::steady_clock::now();
    for (size_t key = 0; key < kKeystrokes; ++key) {
        if (key % 10 == 9)
            active->HandleKeyDown(Key(kBackspaceKey, 0));
        else
            active->HandleKeyDown(Key(0, key % 6 == 5 ? u' ' : char16_t(u'a' + key % 26)));
        if (Bench::DrawScheduled(*program.Window()) == 0) return false;
    }
    const auto end = std::chrono::steady_clock::now();
    perKeystroke = std::chrono::duration<double, std::micro>(end - start).count() / kKeystrokes;
    return active->GetTextObj().size() == text.size() + 1 + kKeystrokes * 8 / 10;
}

/// The time in milliseconds of entering the City field holding `text`, the
/// caret at its start, and its first keys.
bool TimeEntering(const Quarn::unistring& text, double& milliseconds) {
    Program program;
    const auto start = std::chrono::steady_clock::now();
    ActiveObject* active = program.EnterCity(text, 0);
    const auto end = std::chrono::steady_clock::now();
    milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    return active != nullptr;
}

} // namespace

int main() {
    igUseProjectFonts();
    igSetTextBackend(igTextBackend::kFonts);
    struct Place {
        const char* name;
        bool atEnd;
    };
    const Place places[] = {{"in the middle", false}, {"at the end", true}};
    // A long text in paragraphs shapes again only the paragraph typed into;
    // one long paragraph is the case where a keystroke could cost its length.
    struct Texts {
        const char* name;
        Quarn::unistring shortText;
        Quarn::unistring longText;
    };
    const Texts cases[] = {{"in paragraphs", MakeText(1'000, true), MakeText(100'000, true)},
                           {"in one paragraph", MakeText(1'000, false), MakeText(20'000, false)}};
    for (const Texts& texts : cases)
        for (const Place& place : places) {
            const Quarn::unistring& shortText = texts.shortText;
            const Quarn::unistring& longText = texts.longText;
            std::vector<double> shortTimes, longTimes;
            // The two sizes take turns, so that both meet the same load of the machine.
            for (int run = 0; run < kRuns; ++run) {
                double shortTime = 0, longTime = 0;
                const size_t shortCaret = place.atEnd ? shortText.size() : shortText.size() / 2;
                const size_t longCaret = place.atEnd ? longText.size() : longText.size() / 2;
                if (!TimeKeystrokes(shortText, shortCaret, shortTime) ||
                    !TimeKeystrokes(longText, longCaret, longTime)) {
                    std::fprintf(stderr, "typing_bench: typing into the sample's City field failed\n");
                    return 1;
                }
                shortTimes.push_back(shortTime);
                longTimes.push_back(longTime);
            }
            const double small = Median(shortTimes);
            const double large = Median(longTimes);
            std::printf("typing %s, %s:\n", texts.name, place.name);
            std::printf("  one keystroke, text of %zu characters: %8.2f us\n", shortText.size(), small);
            std::printf("  one keystroke, text of %zu characters: %8.2f us\n", longText.size(), large);
            std::printf("  %zu characters take %.2f times as long as %zu\n", longText.size(), large / small,
                        shortText.size());
        }
    // Entering a field lays out only what shows of its text.
    for (const bool paragraphs : {true, false}) {
        const Quarn::unistring shortText = MakeText(1'000, paragraphs);
        const Quarn::unistring longText = MakeText(100'000, paragraphs);
        std::vector<double> shortTimes, longTimes;
        for (int run = 0; run < kRuns; ++run) {
            double shortTime = 0, longTime = 0;
            if (!TimeEntering(shortText, shortTime) || !TimeEntering(longText, longTime)) {
                std::fprintf(stderr, "typing_bench: entering the sample's City field failed\n");
                return 1;
            }
            shortTimes.push_back(shortTime);
            longTimes.push_back(longTime);
        }
        const double small = Median(shortTimes);
        const double large = Median(longTimes);
        std::printf("entering a field, text %s:\n", paragraphs ? "in paragraphs" : "in one paragraph");
        std::printf("  text of %zu characters: %8.2f ms\n", shortText.size(), small);
        std::printf("  text of %zu characters: %8.2f ms\n", longText.size(), large);
        std::printf("  %zu characters take %.2f times as long as %zu\n", longText.size(), large / small,
                    shortText.size());
    }
    return 0;
}
