#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <string>

namespace Quarn::Unicode {

/// Text encodings as numbered in stored data.
enum Encoding : int32_t {
    kEncoding_Unknown = 0,
    kEncoding_ASCII = 1,
    kEncoding_Latin1 = 2,
    kEncoding_Mac = 3,
    kEncoding_Windows = 4,
    kEncoding_UTF8 = 5,
    kEncoding_UTF16 = 6,
    kEncoding_ShiftJIS = 7,
};

/// Replaces ^1 to ^4 by the parameter texts. A '^' not followed by 1 to 4 stays.
unistring ParamText(const unistring& text, const unistring& p1 = {}, const unistring& p2 = {},
                    const unistring& p3 = {}, const unistring& p4 = {});

/// The Standard Compression Scheme for Unicode, the form strings take in
/// byte-order streams and stored records.
std::string CompressSCSU(const unistring& text);
/// False when the bytes are not valid SCSU; text then holds what could be read.
bool ExpandSCSU(const std::string& bytes, unistring& text);

} // namespace Quarn::Unicode
