#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Testing {

/// A value the user puts into a dialog item before pressing the button.
struct ItemValue {
    int item{0};
    std::variant<Quarn::unistring, int64_t> value;
};

/// What the user does with one dialog, alert or file chooser: the button pressed
/// (a dialog item number: 1 OK, 2 Cancel, or an alert's button number), the
/// text typed, the path chosen (platform form), and item values set first. The
/// code that shows the window uses the parts that apply to it.
struct Answer {
    int button{1};
    Quarn::unistring text;
    std::string path;
    std::vector<ItemValue> items;

    static Answer Button(int button);
    static Answer Text(const Quarn::unistring& text, int button = 1);
    static Answer Path(const std::string& path, int button = 1);
    Answer& SetItem(int item, const Quarn::unistring& text);
    Answer& SetItem(int item, int64_t number);
};

enum class ShownKind { kDialog, kAlert, kOpenFile, kSaveFile, kChooseFolder };

/// A window put in front of the user: its kind, template or alert number, title
/// and main text.
struct Shown {
    ShownKind kind{ShownKind::kDialog};
    int id{0};
    Quarn::unistring title;
    Quarn::unistring text;
};

struct TranscriptEntry {
    Shown shown;
    Answer answer;
    bool byDefault{false}; // no answer was queued: the caller's default was taken
};

/// The user of a headless run. Tests (and a script given to the headless program)
/// queue answers; each modal dialog, alert and file chooser takes the next one,
/// or its own default when none is left, and is written to the transcript, and,
/// with echo on (the headless program), printed to stdout as one line. Answers
/// still queued at the end of a test were never asked for: check
/// GetPendingCount. UI thread only.
class ScriptedUser {
public:
    static void Queue(Answer answer);
    static Answer Take(const Shown& shown, const Answer& defaultAnswer);
    static size_t GetPendingCount();

    static const std::vector<TranscriptEntry>& GetTranscript();
    /// One line, e.g. alert 10000 "Orvel" "The file could not be found." -> button 1
    static std::string FormatLine(const TranscriptEntry& entry);
    static void SetEcho(bool on);

    /// Empties the queue and the transcript; echo stays as it is.
    static void Reset();
};

} // namespace Testing
