#include "basekit/Unicode.h"

#include <algorithm>
#include <array>

#include <unicode/ubrk.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>

namespace Quarn::Unicode {

namespace {

/// ICU's user-perceived character boundaries over one text; every grapheme
/// rule of the program goes through here.
class GraphemeBreaks {
public:
    explicit GraphemeBreaks(const unistring& text) {
        UErrorCode status = U_ZERO_ERROR;
        mBreaks = ubrk_open(UBRK_CHARACTER, "", text.data(), static_cast<int32_t>(text.size()), &status);
        if (U_FAILURE(status)) {
            if (mBreaks) ubrk_close(mBreaks);
            mBreaks = nullptr;
        }
    }
    ~GraphemeBreaks() {
        if (mBreaks) ubrk_close(mBreaks);
    }
    GraphemeBreaks(const GraphemeBreaks&) = delete;
    GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

    bool IsOpen() const { return mBreaks != nullptr; }
    int32_t First() { return ubrk_first(mBreaks); }
    /// The next boundary, or -1 past the end.
    int32_t Next() {
        const int32_t next = ubrk_next(mBreaks);
        return next == UBRK_DONE ? -1 : next;
    }
    /// The last boundary at or before the offset. Walked from the start: ICU's
    /// own look-back moves an offset inside a surrogate pair first.
    int32_t AtOrBefore(int32_t offset) {
        int32_t last = ubrk_first(mBreaks);
        for (int32_t next = ubrk_next(mBreaks); next != UBRK_DONE && next <= offset; next = ubrk_next(mBreaks))
            last = next;
        return last;
    }

private:
    UBreakIterator* mBreaks{nullptr};
};

/// Without ICU's rules, at least a surrogate pair stays whole.
size_t PairSafeEnd(const unistring& text, size_t end) {
    if (end > 0 && end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    return end;
}

} // namespace

unistring TitleCaseFirst(const unistring& text) {
    if (text.empty()) return text;
    size_t length = 0;
    UChar32 first = 0;
    U16_NEXT(text.data(), length, text.size(), first);
    const UChar32 titled = u_totitle(first);
    std::u16string head;
    if (U_IS_BMP(titled)) {
        head.push_back(char16_t(titled));
    } else {
        head.push_back(U16_LEAD(titled));
        head.push_back(U16_TRAIL(titled));
    }
    return unistring(head) + unistring(std::u16string(text.data() + length, text.size() - length));
}

unistring TruncateGraphemes(const unistring& text, size_t count) {
    GraphemeBreaks breaks(text);
    if (!breaks.IsOpen()) return text.substr(0, PairSafeEnd(text, std::min(count, text.size())));
    int32_t end = breaks.First();
    for (size_t taken = 0; taken < count; ++taken) {
        const int32_t next = breaks.Next();
        if (next < 0) break;
        end = next;
    }
    return text.substr(0, size_t(end));
}

unistring CutToLength(const unistring& text, size_t units) {
    if (text.size() <= units) return text;
    GraphemeBreaks breaks(text);
    if (!breaks.IsOpen()) return text.substr(0, PairSafeEnd(text, units));
    return text.substr(0, size_t(breaks.AtOrBefore(static_cast<int32_t>(units))));
}

size_t CountGraphemes(const unistring& text) {
    if (text.empty()) return 0;
    GraphemeBreaks breaks(text);
    if (!breaks.IsOpen()) return text.size();
    size_t count = 0;
    breaks.First();
    while (breaks.Next() >= 0) ++count;
    return count;
}

unistring StripMnemonicAmpersands(const unistring& text, bool keepDoubled) {
    unistring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        if (keepDoubled && text[i + 1] == u'&') out.push_back(u'&');
        out.push_back(text[++i]);
    }
    return out;
}

unistring ParamText(const unistring& text, const unistring& p1, const unistring& p2, const unistring& p3,
                    const unistring& p4) {
    const unistring* params[4] = {&p1, &p2, &p3, &p4};
    unistring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'^' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'4') {
            out += *params[text[i + 1] - u'1'];
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

/// The thread's one SCSU converter, made on first use: opening one costs more
/// than converting a field's text.
UConverter* SCSU(UErrorCode& status) {
    thread_local Converter converter;
    if (!converter) {
        Converter c(ucnv_open("SCSU", &status));
        if (!c || U_FAILURE(status)) return nullptr;
        // Stop at malformed input rather than inventing characters.
        ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status)) return nullptr;
        converter = std::move(c);
    }
    // A conversion starts from the initial state, whatever the last one left.
    ucnv_reset(converter.get());
    return converter.get();
}

/// Bytes that SCSU's initial state passes through as the same characters:
/// NUL, tab, line feed, carriage return and 0x20 to 0x7F.
bool IsPlainSCSU(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte <= 0x7F) || byte == 0 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
    });
}

} // namespace

bool IsPlainForSCSU(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= 0x20 && c <= 0x7F) || c == 0 || c == 0x09 || c == 0x0A || c == 0x0D;
    });
}

std::string CompressSCSU(const unistring& text) {
    if (text.empty()) return {};
    // Characters that SCSU's initial state passes through are their own bytes,
    // as the converter writes them: most values are such, and skip it.
    if (IsPlainForSCSU(text)) return std::string(text.begin(), text.end());
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = SCSU(status);
    if (!c) return {};
    // ICU's own bound for a whole string, flush bytes included.
    std::string out(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(c)), '\0');
    const int32_t n =
        ucnv_fromUChars(c, out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(text.data()),
                        int32_t(text.size()), &status);
    if (U_FAILURE(status)) return {};
    out.resize(n);
    return out;
}

bool ExpandSCSU(const std::string& bytes, unistring& text) {
    text.clear();
    if (bytes.empty()) return true;
    if (IsPlainSCSU(bytes)) {
        text.assign(bytes.begin(), bytes.end());
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = SCSU(status);
    if (!c) return false;
    std::u16string out(bytes.size() * 2 + 16, u'\0');
    const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status)) return false;
    out.resize(n);
    text = std::move(out);
    return true;
}

namespace {

constexpr std::array<uint8_t, 256> MakeClassTable() {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = c == u'\t' ? 0 : 1;
    for (int c = 0x7F; c < 0xA0; ++c)
        table[c] = 1;
    return table;
}

} // namespace

const std::array<uint8_t, 256> gClassTable = MakeClassTable();

} // namespace Quarn::Unicode
