#pragma once

#include "basekit/TextStyles.h"
#include "dbcore/DBData.h"
#include "ovengine/OVStyle.h"
#include "platkit/XText.h"

namespace Quarn {
class LayoutObject;
}

/// How an object's text looks in a state: its character style and where its
/// lines sit. The object's own values come first, then its theme's for its
/// kind; what neither gives is the text engine's default.
struct ObjectTextStyle {
    XCharStyle characters;
    int32_t alignment{XText::kAlignLeft};
    int32_t verticalJustification{XText::kVJustifyTop};

    static ObjectTextStyle Resolve(const Quarn::LayoutObject& object, const Quarn::IStyle* theme,
                                   Quarn::OVStyle::State state);
    /// Gives the text its default character style and both alignments;
    /// characters styled on their own keep their style.
    void ApplyTo(XText& text) const;
};

/// Gives a text object's text the paragraph settings it keeps (indents,
/// line spacing, tab stops); what the style leaves disabled is the plain
/// setting: no indent, single spacing, no tab stops.
void ApplyObjectParagraphs(const Quarn::ParagraphStyle& style, XText& text);

/// Gives a text the look its value keeps of its own: its runs (within the
/// text), and its alignment and line spacing where it has them.
void ApplyValueStyles(const Quarn::DBTextStyles& styles, XText& text);
/// The runs of a text styled otherwise than its default, as a value keeps them.
std::vector<Quarn::DBTextStyleRun> ReadValueRuns(const XText& text);
