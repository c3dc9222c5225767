/*
 * Runs one XML parse over expat and hands its events to a handler, feeding the caller's buffer a
 * piece at a time. ParseFirst checks the input, sets up expat with the callbacks in State and
 * parses the first piece; ParseNext then parses one more per call until it returns false. The
 * callbacks turn expat's UTF-8 into unistring and end the parse at a limit or a forbidden
 * construct. Buffer and handler are only borrowed, so both must stay valid until the parse has
 * ended.
 */
#include "ovengine/OV_XML.h"

#include <expat.h>

#include <algorithm>

namespace Quarn {

namespace {

/// Bytes handed to expat at each step.
constexpr size_t kPieceSize = 64 * 1024;

} // namespace

// Expat holds this object's address as its user data, so it must not move while the parse runs.
struct OV_XML_Parser::State {
    XML_Parser expat{nullptr};
    OV_XML_Parser* owner{nullptr};
    int32_t depth{0};
    int64_t elements{0};
    /// Set when the parse was stopped for a limit or a forbidden construct.
    bool refused{false};

    ~State() {
        if (expat) XML_ParserFree(expat);
    }

    // Expat may still deliver a few callbacks after XML_StopParser, so the flag is set for the
    // event callbacks to test. XML_FALSE makes the stop final rather than resumable. The handler
    // hears only the first refusal.
    void Refuse(const char* message) {
        if (refused) return;
        refused = true;
        XML_StopParser(expat, XML_FALSE);
        if (owner->mHandler) owner->mHandler->LimitError(message);
    }

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* state = static_cast<State*>(data);
        if (state->refused) return;
        const OV_XML_Settings& settings = state->owner->mSettings;
        // The count goes up before the comparison: with a maxDepth of 256 the 257th nested level
        // is refused, and its StartElement is never sent.
        if (++state->depth > settings.maxDepth) return state->Refuse("elements nested too deeply");
        if (++state->elements > settings.maxElements) return state->Refuse("too many elements");
        OV_XML_SAX_Handler* handler = state->owner->mHandler;
        handler->StartElement(unistring::FromUTF8(name));
        // Expat passes names and values alternately, ended by a null name.
        for (const XML_Char** a = attributes; a && a[0]; a += 2)
            handler->Attribute(unistring::FromUTF8(a[0]), unistring::FromUTF8(a[1]));
    }

    static void OnEnd(void* data, const XML_Char* name) {
        auto* state = static_cast<State*>(data);
        if (state->refused) return;
        --state->depth;
        state->owner->mHandler->EndElement(unistring::FromUTF8(name));
    }

    static void OnCharacters(void* data, const XML_Char* text, int length) {
        auto* state = static_cast<State*>(data);
        if (state->refused) return;
        // The text is not null-terminated, and expat may split one run over several calls, so a
        // handler has to join them itself.
        state->owner->mHandler->Characters(unistring::FromUTF8(std::string_view(text, size_t(length))));
    }

    // Outside input never brings a document type: its entities are the way
    // to exponential expansion and to files and addresses outside the text.
    static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<State*>(data)->Refuse("a document type declaration is not accepted");
    }
    static void OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                             const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<State*>(data)->Refuse("entity declarations are not accepted");
    }
    static int OnExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                const XML_Char*) {
        // Never fetched: answering failure stops the parse with an error.
        return XML_STATUS_ERROR;
    }
};

OV_XML_Parser::OV_XML_Parser() = default;
OV_XML_Parser::~OV_XML_Parser() = default;

DBError OV_XML_Parser::ParseFirst(const char* bytes, size_t length) {
    // mState stays set once a parse has started, even if expat could not be created, so a parser
    // object serves one parse only.
    if (!mHandler || mState || length > mSettings.maxBytes) {
        if (mHandler && length > mSettings.maxBytes) mHandler->LimitError("the document is too large");
        mFailed = true;
        return DBError(DBError::kInvalidRequest);
    }
    mState = std::make_unique<State>();
    mState->owner = this;
    // The encoding given here overrides whatever the document's own declaration names.
    mState->expat = XML_ParserCreate("UTF-8");
    if (!mState->expat) {
        mFailed = true;
        return DBError(DBError::kInvalidRequest);
    }
    XML_SetUserData(mState->expat, mState.get());
    XML_SetElementHandler(mState->expat, &State::OnStart, &State::OnEnd);
    XML_SetCharacterDataHandler(mState->expat, &State::OnCharacters);
    XML_SetStartDoctypeDeclHandler(mState->expat, &State::OnDoctype);
    XML_SetEntityDeclHandler(mState->expat, &State::OnEntityDecl);
    XML_SetExternalEntityRefHandler(mState->expat, &State::OnExternalEntity);
    XML_SetParamEntityParsing(mState->expat, XML_PARAM_ENTITY_PARSING_NEVER);
    mBytes = bytes;
    mLength = length;
    mOffset = 0;
    mDone = false;
    mFailed = false;
    mHandler->StartDocument();
    // An error in the first piece does not show in the return value below; callers learn of it
    // from Failed() or the handler.
    ParseNext();
    return DBError();
}

bool OV_XML_Parser::ParseNext() {
    if (mDone || !mState) return false;
    const size_t piece = std::min(kPieceSize, mLength - mOffset);
    // A buffer of 150000 bytes goes in as 65536, 65536 and 18928, the third marked last. An empty
    // buffer still makes one call, in which expat reports that no element was found.
    const bool last = mOffset + piece == mLength;
    const XML_Status status =
        XML_Parse(mState->expat, mBytes + mOffset, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE);
    mOffset += piece;
    // Tested before the status, because a stopped parse also makes XML_Parse return an error and
    // the handler would get a FatalError on top of its LimitError.
    if (mState->refused) {
        mDone = mFailed = true;
        return false;
    }
    if (status != XML_STATUS_OK) {
        mDone = mFailed = true;
        mHandler->FatalError(XML_ErrorString(XML_GetErrorCode(mState->expat)));
        return false;
    }
    if (last) {
        mDone = true;
        mHandler->EndDocument();
        return false;
    }
    return true;
}

std::unique_ptr<OV_XML_Parser> OV_XML::GetParser(int32_t type) const {
    if (!mStarted || type != kSAXParser) return nullptr;
    return std::make_unique<OV_XML_Parser>();
}

} // namespace Quarn
