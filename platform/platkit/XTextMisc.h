#pragma once

/// Platkit's text helpers.
class XTextMisc {
public:
    /// The cache of character widths of the system fonts.
    static void InitFontWidthCache();
    static void DeleteFontWidthCache();
    static bool HasFontWidthCache();
};
