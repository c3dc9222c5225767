#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Quarn {

/// Receives the events of a SAX parse. Every operation does nothing unless
/// overridden; the two answering ones answer true.
class OV_XML_SAX_Handler {
public:
    virtual ~OV_XML_SAX_Handler() = default;
    virtual void Characters(const unistring& /*text*/) {}
    virtual void EndDocument() {}
    virtual void EndElement(const unistring& /*name*/) {}
    /// A recoverable error, a fatal one, and a refused input (a limit or a
    /// forbidden construct); the parse stops after each.
    virtual void Error(const std::string& /*message*/) {}
    virtual void FatalError(const std::string& /*message*/) {}
    virtual void LimitError(const std::string& /*message*/) {}
    virtual void StartDocument() {}
    virtual bool ContinueAfterStartElement() { return true; }
    virtual bool ContinueAfterAttributes() { return true; }
    virtual void StartElement(const unistring& /*name*/) {}
    /// One call per attribute of the element whose start was reported last.
    virtual void Attribute(const unistring& /*name*/, const unistring& /*value*/) {}
};

/// What a parser accepts. Documents are outside input: a document type
/// declaration (and with it every entity and external reference) is refused
/// outright, and size, nesting and element count are capped.
struct OV_XML_Settings {
    /// Option bits a reader switches on; the service keeps them, and its own
    /// refusals above do not depend on them.
    uint32_t options{0};
    size_t maxBytes{4 * 1024 * 1024};
    int32_t maxDepth{256};
    int64_t maxElements{100000};

    void SetOption(uint32_t option, bool on) { options = on ? (options | option) : (options & ~option); }
    bool GetOption(uint32_t option) const { return (options & option) == option; }
};

/// One parse over expat, fed step by step. The handler is not owned.
class OV_XML_Parser {
public:
    OV_XML_Parser();
    ~OV_XML_Parser();
    OV_XML_Parser(const OV_XML_Parser&) = delete;
    OV_XML_Parser& operator=(const OV_XML_Parser&) = delete;

    OV_XML_Settings& GetSettings() { return mSettings; }
    void SetHandler(OV_XML_SAX_Handler* handler) { mHandler = handler; }

    /// Starts parsing the buffer (kept by the caller until the parse ends)
    /// and parses its first piece. kInvalidRequest for a buffer over the size
    /// cap, without a handler, or for a second start.
    DBError ParseFirst(const char* bytes, size_t length);
    /// Parses the next piece; false once nothing is left (the parse ended,
    /// well or with an error reported to the handler).
    bool ParseNext();
    /// Whether the parse ended with an error.
    bool Failed() const { return mFailed; }

    struct State;

private:
    OV_XML_Settings mSettings;
    OV_XML_SAX_Handler* mHandler{nullptr};
    std::unique_ptr<State> mState;
    const char* mBytes{nullptr};
    size_t mLength{0};
    size_t mOffset{0};
    bool mDone{true};
    bool mFailed{false};
};

/// The engine's XML service, used by XML import and export, by the engine's
/// XML requests and by the SVG reader. The program starts it once and shuts
/// it down at exit.
class OV_XML {
public:
    /// The only parser type: SAX events over expat.
    static constexpr int32_t kSAXParser = 2;

    DBError Startup() {
        mStarted = true;
        return DBError();
    }
    DBError Shutdown() {
        mStarted = false;
        return DBError();
    }
    bool IsStarted() const { return mStarted; }
    /// A new parser of the type; null before Startup or for an unknown type.
    std::unique_ptr<OV_XML_Parser> GetParser(int32_t type) const;

private:
    bool mStarted{false};
};

} // namespace Quarn
