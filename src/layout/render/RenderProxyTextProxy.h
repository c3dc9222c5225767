#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBData.h"

#include <cstdint>
#include <memory>
#include <vector>

class LayoutObjectRenderProxy;
class LayoutObjectRenderProxyManager;

/// The text a render proxy hands out, with what its fetch chose for drawing it.
struct ProxyText {
    Quarn::unistring text;
    /// The style state whose character and paragraph styles apply
    /// (Quarn::OVStyleState values: 0 normal, 4 placeholder, ...).
    int32_t styleState{0};
    /// The text engine's line-break option (0-3).
    int32_t lineBreakOption{0};
    bool expand{false};
    /// The value is negative and its object shows negatives in their colour.
    bool negativeColor{false};
    /// The look the value keeps of its own, where the text shown is the value as stored.
    Quarn::DBTextStyles styles;
};

/// What a render proxy's text lives in: its own buffer, or the window's shared one.
class ITextProxy {
public:
    virtual ~ITextProxy() = default;
    virtual ProxyText& GetText() = 0;
    virtual Quarn::DBData& GetData() = 0;
    /// The conditional-formatting styles that apply.
    virtual std::vector<int32_t>& GetConditionalFormats() = 0;
};

/// The program's text proxy: a proxy that owns its buffer gets its own text,
/// which reads "<waiting for data>" until the first fetch; any other proxy
/// reads and writes the manager's shared buffer.
class RenderProxyTextProxy : public ITextProxy {
public:
    static constexpr const char16_t* kWaitingText = u"<waiting for data>";

    RenderProxyTextProxy(LayoutObjectRenderProxyManager& manager, LayoutObjectRenderProxy& proxy);
    ~RenderProxyTextProxy() override;

    ProxyText& GetText() override;
    Quarn::DBData& GetData() override;
    std::vector<int32_t>& GetConditionalFormats() override;

private:
    struct OwnBuffer;
    OwnBuffer& Own();

    LayoutObjectRenderProxyManager& mManager;
    bool mOwnsBuffer;
    std::unique_ptr<OwnBuffer> mOwn;
};
