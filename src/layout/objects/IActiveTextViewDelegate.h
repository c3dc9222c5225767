#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"

#include <cstdint>

struct TextComposition;
struct TextInput;
struct ViewEvent;

/// Where the active text view sends the platform's text-input and
/// input-method requests: the host that answers for the window (the document
/// view controller). Each operation takes and answers what the view operation
/// of the same name does.
class IActiveTextViewDelegate {
public:
    virtual ~IActiveTextViewDelegate() = default;

    virtual bool TextEditingIsAvailable() = 0;
    virtual void OnIMECompositionStart() = 0;
    virtual bool OnIMECompositionEnd() = 0;
    virtual void ShouldRepositionIMECompositionWindows() = 0;
    virtual void OnPositionableIMECandidateWindowOpen(int32_t value) = 0;
    virtual int32_t OnPositionableIMECandidateWindowClose() = 0;
    virtual int32_t GetTextContentInRange(Quarn::unistring& text, int32_t start, int32_t end) = 0;
    virtual bool HasMarkedText() = 0;
    virtual void GetMarkedTextRange(int32_t& start, int32_t& end) = 0;
    virtual void GetSelectedTextRange(int32_t& start, int32_t& end) = 0;
    virtual void GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) = 0;
    /// `point` in the active text view's coordinates; -1 when no character lies there.
    virtual int32_t CharacterIndexAtPoint(Quarn::CoordPoint point) = 0;
    virtual void OnTextInsertion(const TextInput& input) = 0;
    virtual void OnSetMarkedText(const TextComposition& composition) = 0;
    virtual void OnUnmarkText(int32_t value) = 0;
    virtual bool OnKeyDown(const ViewEvent& event) = 0;
    virtual bool WillDisplayTextInputCandidates() = 0;
};
