#include "basekit/Unicode.h"

#include <array>

#include <unicode/ucnv.h>

#include <memory>

namespace Quarn::Unicode {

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

Converter OpenSCSU(UErrorCode& status) {
    Converter c(ucnv_open("SCSU", &status));
    if (c && U_SUCCESS(status)) {
        // Stop at malformed input rather than inventing characters.
        ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    return c;
}

} // namespace

std::string CompressSCSU(const unistring& text) {
    if (text.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    Converter c = OpenSCSU(status);
    if (U_FAILURE(status)) return {};
    // ICU's own bound for a whole string, flush bytes included.
    std::string out(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(c.get())), '\0');
    const int32_t n =
        ucnv_fromUChars(c.get(), out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(text.data()),
                        int32_t(text.size()), &status);
    if (U_FAILURE(status)) return {};
    out.resize(n);
    return out;
}

bool ExpandSCSU(const std::string& bytes, unistring& text) {
    text.clear();
    if (bytes.empty()) return true;
    UErrorCode status = U_ZERO_ERROR;
    Converter c = OpenSCSU(status);
    if (U_FAILURE(status)) return false;
    std::u16string out(bytes.size() * 2 + 16, u'\0');
    const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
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
