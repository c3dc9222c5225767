/*
 * Converts through GLib, whose buffers belong to the caller, so each conversion copies the text
 * out and then frees the buffer. Text GLib cannot convert, such as a lone surrogate, comes out as
 * an empty string.
 */
#include "display/DesktopText.h"

#include <glib.h>

namespace Display {

std::string Utf8Of(const std::u16string& text) {
    glong written = 0;
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), glong(text.size()), nullptr,
                                  &written, nullptr);
    std::string result = utf8 ? std::string(utf8, size_t(written)) : std::string();
    g_free(utf8);
    return result;
}

std::u16string Utf16Of(const char* text) {
    glong written = 0;
    gunichar2* utf16 = g_utf8_to_utf16(text, -1, nullptr, &written, nullptr);
    std::u16string result = utf16 ? std::u16string(reinterpret_cast<char16_t*>(utf16), size_t(written))
                                  : std::u16string();
    g_free(utf16);
    return result;
}

std::u16string WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // The extra character leaves room for the terminating null, which the count passed below
    // includes; the resize then trims the text to the length actually copied.
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::string MnemonicOf(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "A&&B_&C" becomes "A&B___C": a doubled & is taken as a pair, the underscore doubles, and
        // the single & turns into the mnemonic's underscore.
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else {
                out += u'_';
            }
        } else if (text[i] == u'_') {
            out += u"__";
        } else {
            out += text[i];
        }
    }
    return Utf8Of(out);
}

} // namespace Display
