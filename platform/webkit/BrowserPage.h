#pragma once

// The browser control: one web page rendered off screen by the desktop's web
// engine (WebKitGTK), shown by the program as pictures of it. Only this
// library sees the toolkit; its header names none of it. Pages need a display
// to render on: without one no page is made and callers show their
// placeholder.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Browser {

/// Whether pages can be made here: the toolkit is (or can now be) opened on
/// a display. The first call opens it when the program's desktop front has
/// not; later calls answer at once.
bool Available();

/// Runs the toolkit's pending work (loading, painting, replies) for up to
/// `milliseconds`, returning as soon as `done` answers true.
void Pump(int32_t milliseconds, const std::function<bool()>& done = {});

/// What a page's load went through, in order: started, (redirected),
/// committed (its first bytes came), finished; failed takes finished's place.
enum class LoadEvent { kStarted, kRedirected, kCommitted, kFinished, kFailed };

/// The answer to a page function called with values.
struct ScriptResult {
    enum Kind { kString, kNumber, kOther, kNoFunction, kFailed };
    Kind kind{kFailed};
    std::string text; // a string's text, a number's digits, an error's message
};

/// A picture of the page: `width` × `height` pixels, premultiplied ARGB in
/// native 32-bit words, rows `width` apart.
struct Snapshot {
    int32_t width{0};
    int32_t height{0};
    std::vector<uint32_t> pixels;
};

/// What the page tells its holder. Every call comes while the holder pumps.
class PageListener {
public:
    virtual ~PageListener() = default;
    virtual void OnLoadEvent(LoadEvent /*event*/, const std::string& /*address*/) {}
    virtual void OnProgress(double /*fraction*/) {}
    /// A navigation of the page itself (not one the holder asked for):
    /// false cancels it. `link` is true for a followed link.
    virtual bool OnNavigate(const std::string& /*address*/, bool /*link*/) { return true; }
    /// A script's alert, confirm or prompt: the holder answers it (true: OK).
    virtual bool OnScriptDialog(const std::string& /*message*/) { return false; }
    /// The page asks for its context menu: true when the holder shows its own
    /// (the engine's is never shown).
    virtual bool OnContextMenu(int32_t /*x*/, int32_t /*y*/) { return true; }
};

class BrowserPage {
public:
    /// A page of the size, or none when `Available` is false.
    static std::unique_ptr<BrowserPage> Create(int32_t width, int32_t height, PageListener* listener);
    ~BrowserPage();
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    void SetListener(PageListener* listener) { mListener = listener; }
    void SetSize(int32_t width, int32_t height);

    void LoadAddress(const std::string& address);
    /// Shows bytes of the MIME type as a page of the base address.
    void LoadBytes(const std::vector<uint8_t>& bytes, const std::string& mimeType, const std::string& encoding,
                   const std::string& baseAddress);
    void Stop();
    void Reload();
    bool GoBack();
    bool GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    /// Forgets every page before and after this one; the page stays.
    void ClearHistory();

    /// Waits (pumping) until the current load finished or failed; false when
    /// `milliseconds` passed first.
    bool WaitForLoad(int32_t milliseconds);
    bool IsLoading() const;
    double GetProgress() const;
    std::string GetAddress() const;
    std::string GetTitle() const;
    /// True for a page that came over a verified secure connection.
    bool IsSecure() const;

    void SetZoom(double zoom);
    double GetZoom() const;
    /// The holder's style sheet over every page; empty removes it.
    void SetStyleSheet(const std::string& css);
    void SetScriptsEnabled(bool enabled);

    /// Calls the page's global function by name with string values (never
    /// spliced into script text).
    ScriptResult CallFunction(const std::string& name, const std::vector<std::string>& arguments,
                              int32_t milliseconds);
    /// Runs a fixed function body of the holder's own (no outside text).
    ScriptResult RunOwnScript(const std::string& body, int32_t milliseconds);
    /// The main resource's bytes and MIME type; false when there is none.
    bool GetMainResource(std::vector<uint8_t>& bytes, std::string& mimeType, int32_t milliseconds);
    /// Cut, Copy, Paste, SelectAll.
    void RunEditingCommand(const std::string& command);

    /// The visible page as a picture; false when none came in time.
    bool TakeSnapshot(Snapshot& snapshot, int32_t milliseconds);

    /// Input as the desktop would deliver it, at page coordinates.
    void SendClick(int32_t x, int32_t y, int32_t button);
    void SendKey(uint32_t keyval, uint32_t modifiers);
    /// A key of the program's virtual-key codes with its modifiers; false for
    /// a key the page has no name for.
    bool SendVirtualKey(uint32_t virtualKey, char16_t character, bool ctrl, bool shift, bool alt);

    struct Impl;

private:
    explicit BrowserPage(PageListener* listener);
    std::unique_ptr<Impl> mImpl;
    PageListener* mListener;
};

} // namespace Browser
