// The text props of a field being typed into in browse mode: read from the
// selected characters of its text and written back to them, so that the
// Format menu changes what the user selected and the value keeps it.
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/Props.h"
#include "layoutmode/inspector/StyleReaders.h"

#include "basekit/TextStyles.h"
#include "dbcore/DBFontManager.h"
#include "layout/window/DSActiveObjectBase.h"
#include "docwindow/OVDocWindow.h"
#include "platkit/XText.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The face bits the text engine draws, by the key of their prop; small
// capitals and letter case have no drawn form in a typed text.
const std::pair<const Quarn::unistring*, uint16_t> kDrawnFaces[] = {
    {&PropKeys::TextStyleBold, XCharStyle::kFaceBold},
    {&PropKeys::TextStyleItalic, XCharStyle::kFaceItalic},
    {&PropKeys::TextStyleUnderline, XCharStyle::kFaceUnderline},
    {&PropKeys::TextStyleWordUnderline, XCharStyle::kFaceWordUnderline},
    {&PropKeys::TextStyleDoubleUnderline, XCharStyle::kFaceDoubleUnderline},
    {&PropKeys::TextStyleStrikethru, XCharStyle::kFaceStrikethrough},
    {&PropKeys::TextStyleSuperscript, XCharStyle::kFaceSuperscript},
    {&PropKeys::TextStyleSubscript, XCharStyle::kFaceSubscript},
    {&PropKeys::TextStyleCondensed, XCharStyle::kFaceCondensed},
    {&PropKeys::TextStyleExtended, XCharStyle::kFaceExtended},
    {&PropKeys::TextStyleHighlight, XCharStyle::kFaceHighlight},
};
// The faces that exclude each other: one underline, one script, one spacing.
constexpr uint16_t kUnderlines =
    XCharStyle::kFaceUnderline | XCharStyle::kFaceWordUnderline | XCharStyle::kFaceDoubleUnderline;
constexpr uint16_t kScripts = XCharStyle::kFaceSuperscript | XCharStyle::kFaceSubscript;
constexpr uint16_t kSpacings = XCharStyle::kFaceCondensed | XCharStyle::kFaceExtended;

uint16_t DrawnFaceForKey(const Quarn::unistring& key) {
    for (const auto& [faceKey, bit] : kDrawnFaces)
        if (*faceKey == key) return bit;
    return 0;
}

int16_t FontNumberOf(const Quarn::unistring& family) {
    for (int16_t font = 0; font < Quarn::DBFontManager::FontCount; ++font)
        if (Quarn::DBFontManager::FontFamily(font) == family) return font;
    return -1;
}

uint32_t PackedOf(const igColor& color) {
    const auto byte = [](float channel) { return uint32_t(std::lround(std::clamp(channel, 0.0F, 1.0F) * 255)); };
    return byte(color.red) | byte(color.green) << 8 | byte(color.blue) << 16;
}

// A new look for a style from a text prop; false for a prop that is no look
// of characters, or a value that is none.
bool ChangeStyle(const Prop& prop, XCharStyle& style) {
    const Quarn::unistring& key = prop.Key();
    if (key == PropKeys::TextSize) {
        if (prop.GetShort() < 1 || prop.GetShort() > 500) return false;
        style.size = prop.GetShort();
        return true;
    }
    if (key == PropKeys::TextColor) {
        const Quarn::OVStyle::Color& color = prop.GetColor();
        if (color.IsNoColor()) return false;
        style.color = {color.red, color.green, color.blue, color.alpha};
        return true;
    }
    if (key == PropKeys::TextFont) {
        if (!Quarn::DBFontManager::IsKnownFont(prop.GetShort())) return false;
        style.fontName = Quarn::DBFontManager::FontFamily(prop.GetShort());
        return true;
    }
    if (key == PropKeys::TextStylePlain) {
        if (!prop.GetBool()) return false;
        style.SetFace(0);
        return true;
    }
    if (const uint16_t bit = DrawnFaceForKey(key)) {
        uint16_t face = style.GetFace();
        if (prop.GetBool()) {
            for (uint16_t group : {kUnderlines, kScripts, kSpacings})
                if (group & bit) face &= uint16_t(~group);
            face |= bit;
        } else {
            face &= uint16_t(~bit);
        }
        style.SetFace(face);
        return true;
    }
    return false;
}

} // namespace

bool IsTypedTextProp(const Quarn::unistring& key) {
    return key == PropKeys::TextSize || key == PropKeys::TextColor || key == PropKeys::TextFont ||
           key == PropKeys::TextStylePlain || DrawnFaceForKey(key) != 0 || key == PropKeys::PgfAlignment ||
           key == PropKeys::PgfLeadingSpace || key == PropKeys::PgfLeadingUnits;
}

XInteractiveText* SelectionPropMgr::GetTypedText() const {
    auto* active = dynamic_cast<DSActiveObjectBase*>(mWindow.GetActiveObject());
    return active ? active->GetTypedText() : nullptr;
}

void SelectionPropMgr::ReadTypedTextProps(XInteractiveText& text) {
    const auto* active = dynamic_cast<DSActiveObjectBase*>(mWindow.GetActiveObject());
    if (!active) return;
    const std::initializer_list<const Quarn::unistring*> keys = {
        &PropKeys::TextFont, &PropKeys::TextSize, &PropKeys::TextColor, &PropKeys::TextStylePlain,
        &PropKeys::PgfAlignment, &PropKeys::PgfLeadingSpace, &PropKeys::PgfLeadingUnits};
    // What the layout's selection said of these props is no longer theirs.
    for (const Quarn::unistring* key : keys) GetProp(*key)->BeginUpdate();
    for (const auto& [key, bit] : kDrawnFaces) GetProp(*key)->BeginUpdate();

    const size_t start = text.GetSelectionStart();
    const size_t end = text.GetSelectionEnd();
    const auto read = [&](const XCharStyle& style) {
        Quarn::CharacterStyle character;
        const int16_t font = FontNumberOf(style.fontName);
        character.SetFont(font);
        character.SetSize(int16_t(std::lround(style.size)));
        character.SetColor(PackedOf(style.color));
        character.SetFace(style.GetFace());
        ReadCharacterStyleProps(GetGroup(), character);
        if (font < 0) GetProp(PropKeys::TextFont)->SetMixed(true);
    };
    if (start == end) {
        read(text.GetCharStyleAt(start > 0 ? start - 1 : 0));
    } else {
        for (const XText::Run& run : text.GetRuns())
            if (run.start < end && run.start + run.length > start) read(run.style);
    }
    const Quarn::DBTextStyles& own = active->GetTextStyles();
    GetProp(PropKeys::PgfAlignment)->MergeInt(text.GetAlignment() + 1);
    GetProp(PropKeys::PgfLeadingUnits)->MergeInt(0);
    GetProp(PropKeys::PgfLeadingSpace)->MergeFloat(own.lineSpacing ? float(own.lineSpacing) / 100.0F : 1.0F);
}

bool SelectionPropMgr::ApplyPropToTypedText(Prop& prop) {
    XInteractiveText* text = GetTypedText();
    auto* active = dynamic_cast<DSActiveObjectBase*>(mWindow.GetActiveObject());
    if (!text || !active) return false;
    // Every change goes to the typed text; only what its characters and
    // lines can take changes it.
    const Quarn::unistring& key = prop.Key();
    uint8_t alignment = active->GetTextStyles().alignment;
    uint16_t spacing = active->GetTextStyles().lineSpacing;
    bool changed = false;
    if (key == PropKeys::PgfAlignment) {
        const int32_t value = prop.GetInt();
        if (value < 1 || value > 4) return true;
        alignment = uint8_t(value);
        text->SetAlignment(value - 1);
        changed = true;
    } else if (key == PropKeys::PgfLeadingSpace) {
        const float lines = prop.GetFloat();
        if (!(lines >= 0.5F && lines <= 10.0F)) return true;
        spacing = lines == 1.0F ? 0 : uint16_t(std::lround(lines * 100));
        text->SetLineSpacing(lines);
        changed = true;
    } else {
        const size_t start = text->GetSelectionStart();
        const size_t end = text->GetSelectionEnd();
        // Each run of the selection keeps what the change does not touch.
        std::vector<XText::Run> pieces;
        for (const XText::Run& run : text->GetRuns()) {
            const size_t from = std::max(run.start, start);
            const size_t to = std::min(run.start + run.length, end);
            if (from < to) pieces.push_back({from, to - from, run.style});
        }
        for (XText::Run& piece : pieces) {
            if (!ChangeStyle(prop, piece.style)) return true;
            text->SetCharStyle(piece.start, piece.length, piece.style);
            changed = true;
        }
    }
    if (changed) active->KeepTypedTextLook(alignment, spacing);
    return true;
}
