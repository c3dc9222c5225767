#pragma once

#include "basekit/unistring.h"
#include "ovengine/FieldDrawing.h"

class LayoutObjectRenderProxy;
class PortalRowView;
struct ProxyText;
namespace Quarn {
class LayoutObject;
class OVWindowModel;
} // namespace Quarn

/// Fills one render proxy's text for the record, portal row and repetition
/// of its view: the engine reads and formats the data, this chooses which
/// engine calls run and with which style state. Made on the stack by a stale
/// proxy and run once.
class TextDataFetchRequest {
public:
    /// The style states the fetch picks.
    static constexpr int32_t kNormalState = 0;
    static constexpr int32_t kPlaceholderState = 4;

    TextDataFetchRequest(Quarn::OVWindowModel& window, LayoutObjectRenderProxy& proxy);
    virtual ~TextDataFetchRequest() = default;

    /// Fetches, then marks the proxy fetched whatever the result.
    virtual void Run();
    /// False when the object is gone or the engine reported an error it does not clear.
    bool Fetch();

    /// The line-break option of the file's text preferences (bits 0x1 and 0x2).
    static int32_t LineBreakOption(uint32_t textPreferences);

private:
    bool FetchField(const Quarn::LayoutObject& object, ProxyText& text);
    /// A field of a portal row: read from the row's related record.
    Quarn::DBError FetchPortalRowField(const PortalRowView& row, const Quarn::DBFieldSpec& field, Quarn::DBData& data);
    bool FetchText(const Quarn::LayoutObject& object, ProxyText& text);
    bool FetchCalculatedTitle(const Quarn::LayoutObject& object, ProxyText& text);
    bool InLayoutMode() const;
    /// Outside layout mode, or in it with the window's flag 64: merge fields
    /// and calculated labels show what they work out to.
    bool ShowsData() const;
    /// A label that is a calculation: its result for the record, or in
    /// layout mode the calculation without its quotation marks (129/1331
    /// when it is empty).
    bool FetchCalculatedLabel(const Quarn::unistring& calculation, ProxyText& text);
    /// The draw params for the proxy's own row: in find mode a row of a list
    /// or table shows its own request.
    Quarn::DrawParams RowParams() const;

    Quarn::OVWindowModel& mWindow;
    LayoutObjectRenderProxy& mProxy;
    Quarn::DrawParams mParams;
};
