/*
 * Prepares what a web viewer loads and reads back: it decodes page bytes by their declared
 * character set, picks a file extension for a MIME type, escapes data addresses and words the
 * loading message. Decoding goes in two steps, from the set's name to a code page and from the
 * code page to an ICU converter. The functions keep no state between calls and share only constant
 * tables, so they can be called in any order.
 */
#include "web/WebViewerSource.h"

#include "dbcore/DBResource.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>

namespace WebViewerSource {

namespace {

// One declared name and its code page. Several names may lead to the same page, and the lookup
// takes the first entry that matches.
struct CharsetEntry {
    const char* name;
    int32_t codePage;
};

// Character set names as pages declare them and the code pages they mean;
// kept as the browser control's own table gives them (some pairs are its
// own choice, "cp500" among them).
constexpr CharsetEntry kCharsets[] = {
    {"437", 437}, {"_iso-2022-jp", 50221}, {"_iso-2022-jp$sio", 50222}, {"ansi_x3.4-1968", 1252},
    {"ansi_x3.4-1986", 1252}, {"arabic", 28596}, {"ascii", 1252}, {"asmo-708", 708}, {"big5", 950}, {"chinese", 936},
    {"cn-big5", 950}, {"cn-gb", 936}, {"codepage437", 437}, {"cp1026", 1026}, {"cp1256", 1256}, {"cp367", 1252},
    {"cp437", 437}, {"cp500", 775}, {"cp819", 1252}, {"cp852", 852}, {"cp866", 866}, {"cp870", 870},
    {"csascii", 1252}, {"csbig5", 950}, {"cseuckr", 51949}, {"cseucpkdfmtjapanese", 51932}, {"csgb2312", 936},
    {"csgb231280", 936}, {"csiso", 28591}, {"csiso2022jp", 50221}, {"csiso2022kr", 50225}, {"csiso58gb231280", 936},
    {"csisolatin2", 28592}, {"csisolatin4", 28594}, {"csisolatin5", 28595}, {"csisolatinarabic", 28596},
    {"csisolatincyrillic", 28595}, {"csisolatingreek", 28597}, {"csisolatinhebrew", 28598}, {"cskoi8r", 20866},
    {"csksc56011987", 949}, {"cspc8", 437}, {"csshiftjis", 932}, {"csunicode11utf7", 65000}, {"cswindows31j", 932},
    {"cyrillic", 28595}, {"dos-720", 720}, {"dos-862", 862}, {"dos-874", 874}, {"ebcdic-cp-us", 37},
    {"ecma-114", 28596}, {"ecma-118", 28597}, {"elot_928", 28597}, {"euc-cn", 51936}, {"euc-jp", 51932},
    {"euc-kr", 51949}, {"extended_unix_code_packed_format_for_japanese", 51932}, {"gb2312", 936}, {"gb2312-80", 936},
    {"gb231280", 936}, {"gb_2312-80", 936}, {"gbk", 936}, {"greek", 28597}, {"greek8", 28597}, {"hebrew", 28598},
    {"hz-gb-2312", 52936}, {"ibm367", 1252}, {"ibm437", 437}, {"ibm737", 737}, {"ibm775", 775}, {"ibm819", 1252},
    {"ibm850", 850}, {"ibm852", 852}, {"ibm857", 857}, {"ibm861", 861}, {"ibm866", 866}, {"ibm869", 869},
    {"iso-2022-jp", 50222}, {"iso-2022-kr", 50225}, {"iso-8859-1", 1252}, {"iso-8859-11", 874},
    {"iso-8859-15", 28605}, {"iso-8859-2", 28592}, {"iso-8859-3", 28593}, {"iso-8859-4", 28594},
    {"iso-8859-5", 28595}, {"iso-8859-6", 28596}, {"iso-8859-7", 28597}, {"iso-8859-8", 1255},
    {"iso-8859-8-i", 38598}, {"iso-8859-9", 1254}, {"iso-ir-100", 1252}, {"iso-ir-101", 28592}, {"iso-ir-109", 28593},
    {"iso-ir-110", 28594}, {"iso-ir-126", 28597}, {"iso-ir-127", 28596}, {"iso-ir-138", 28598}, {"iso-ir-144", 28595},
    {"iso-ir-148", 1254}, {"iso-ir-149", 949}, {"iso-ir-58", 936}, {"iso-ir-6", 1252}, {"iso-ir-6us", 20127},
    {"iso646-us", 1252}, {"iso8859-1", 1252}, {"iso8859-2", 28592}, {"iso_646.irv:1991", 1252}, {"iso_8859-1", 1252},
    {"iso_8859-15", 28605}, {"iso_8859-1:1987", 1252}, {"iso_8859-2", 28592}, {"iso_8859-2:1987", 28592},
    {"iso_8859-3", 28593}, {"iso_8859-3:1988", 28593}, {"iso_8859-4", 28594}, {"iso_8859-4:1988", 28594},
    {"iso_8859-5", 28595}, {"iso_8859-5:1988", 28595}, {"iso_8859-6", 28596}, {"iso_8859-6:1987", 28596},
    {"iso_8859-7", 28597}, {"iso_8859-7:1987", 28597}, {"iso_8859-8", 28598}, {"iso_8859-8-i", 1255},
    {"iso_8859-8:1988", 28598}, {"iso_8859-9", 1254}, {"iso_8859-9:1989", 1254}, {"johab", 1361}, {"koi", 20866},
    {"koi8", 20866}, {"koi8-r", 20866}, {"koi8-ru", 21866}, {"koi8-u", 21866}, {"koi8r", 20866}, {"korean", 949},
    {"ks_c_5601", 949}, {"ks_c_5601-1987", 949}, {"ks_c_5601-1989", 949}, {"ks_c_5601_1987", 949}, {"ksc5601", 949},
    {"ksc_5601", 949}, {"l1", 28591}, {"l2", 28592}, {"l3", 28593}, {"l4", 28594}, {"l5", 28599}, {"l9", 28605},
    {"latin1", 1252}, {"latin2", 28592}, {"latin3", 28593}, {"latin4", 28594}, {"latin5", 1254}, {"latin9", 28605},
    {"logical", 38598}, {"macintosh", 10000}, {"ms_kanji", 932}, {"shift-jis", 932}, {"shift_jis", 932},
    {"tis-620", 874}, {"unicode", 1200}, {"unicode-1-1-utf-7", 65000}, {"unicode-1-1-utf-8", 65001},
    {"unicode-2-0-utf-8", 65001}, {"unicodefffe", 1201}, {"us", 1252}, {"us-ascii", 1252}, {"utf-16", 1200},
    {"utf-7", 65000}, {"utf-8", 65001}, {"visual", 1255}, {"windows-1250", 1250}, {"windows-1251", 1251},
    {"windows-1252", 1252}, {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
    {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258}, {"windows-874", 874}, {"x-ansi", 1252},
    {"x-chinese-cns", 20000}, {"x-chinese-eten", 20002}, {"x-cp1250", 1250}, {"x-cp1251", 1251},
    {"x-ebcdic-arabic", 20420}, {"x-ebcdic-cp-us-euro", 1140}, {"x-ebcdic-cyrillicrussian", 20880},
    {"x-ebcdic-cyrillicserbianbulgarian", 21025}, {"x-ebcdic-denmarknorway", 20277},
    {"x-ebcdic-denmarknorway-euro", 1142}, {"x-ebcdic-finlandsweden", 20278}, {"x-ebcdic-finlandsweden-euro", 1143},
    {"x-ebcdic-france", 1143}, {"x-ebcdic-france-euro", 1147}, {"x-ebcdic-germany", 20273},
    {"x-ebcdic-germany-euro", 1141}, {"x-ebcdic-greek", 20423}, {"x-ebcdic-greekmodern", 875},
    {"x-ebcdic-hebrew", 20424}, {"x-ebcdic-icelandic", 20871}, {"x-ebcdic-icelandic-euro", 1149},
    {"x-ebcdic-international-euro", 1148}, {"x-ebcdic-italy", 20280}, {"x-ebcdic-italy-euro", 1144},
    {"x-ebcdic-japaneseandjapaneselatin", 50939}, {"x-ebcdic-japaneseandkana", 50930},
    {"x-ebcdic-japaneseanduscanada", 50931}, {"x-ebcdic-japanesekatakana", 20290},
    {"x-ebcdic-koreanandkoreanextended", 50933}, {"x-ebcdic-koreanextended", 20833},
    {"x-ebcdic-simplifiedchinese", 50935}, {"x-ebcdic-spain", 20284}, {"x-ebcdic-spain-euro", 1145},
    {"x-ebcdic-thai", 20838}, {"x-ebcdic-traditionalchinese", 50937}, {"x-ebcdic-turkish", 20905},
    {"x-ebcdic-uk", 20285}, {"x-ebcdic-uk-euro", 1146}, {"x-euc", 51932}, {"x-euc-cn", 51936}, {"x-euc-jp", 51932},
    {"x-europa", 29001}, {"x-ia5", 20105}, {"x-ia5-german", 20106}, {"x-ia5-norwegian", 20108},
    {"x-ia5-swedish", 20107}, {"x-iscii-as", 57006}, {"x-iscii-be", 57003}, {"x-iscii-de", 57002},
    {"x-iscii-gu", 57010}, {"x-iscii-ka", 57008}, {"x-iscii-ma", 57009}, {"x-iscii-or", 57007}, {"x-iscii-pa", 57011},
    {"x-iscii-ta", 57004}, {"x-iscii-te", 57005}, {"x-mac-arabic", 10004}, {"x-mac-ce", 10029},
    {"x-mac-chinesesimp", 10008}, {"x-mac-chinesetrad", 10002}, {"x-mac-cyrillic", 10007}, {"x-mac-greek", 10006},
    {"x-mac-hebrew", 10005}, {"x-mac-icelandic", 10079}, {"x-mac-japanese", 10001}, {"x-mac-korean", 10003},
    {"x-mac-turkish", 10081}, {"x-ms-cp932", 932}, {"x-sjis", 932}, {"x-unicode-2-0-utf-7", 65000},
    {"x-unicode-2-0-utf-8", 65001}, {"x-x-big5", 950},
};

// Stands in for any name the table does not hold, so an unknown character set is still decoded and
// is not an error.
constexpr int32_t kAnsiCodePage = 1252;

// The key is looked for anywhere in the lower-cased subtype, so it must be lower case itself. The
// extension is written without its dot, and the flag is handed to the caller along with it.
struct MimeRow {
    const char* key;
    const char* extension;
    bool byteOrderMark;
};

// Searched in order: "svg" before "xml", "richtext" before "text".
constexpr MimeRow kMimeRows[] = {
    {"html", "htm", true},  {"svg", "svg", true},   {"gif", "gif", false},  {"jpeg", "jpg", false},
    {"plain", "txt", true}, {"tiff", "tif", false}, {"png", "png", false},  {"bmp", "bmp", false},
    {"rtf", "rtf", true},   {"richtext", "rtf", true}, {"pdf", "pdf", false}, {"aiff", "aif", false},
    {"midi", "mid", false}, {"mpeg", "mp3", false}, {"mp3", "mp3", false},  {"wav", "wav", false},
    {"xml", "xml", false},  {"sgml", "sgml", false}, {"text", "txt", true},
};

// Code pages whose converter goes by a name of its own; the others are found
// as windows-, ibm- or cp- followed by the number.
struct NamedConverter {
    // Several code pages may share one converter: 50220, 50221 and 50222 all open ISO-2022-JP, and
    // 28598 and 38598 both open ISO-8859-8.
    int32_t codePage;
    const char* name;
};
constexpr NamedConverter kNamedConverters[] = {
    {65001, "UTF-8"},      {65000, "UTF-7"},       {1200, "UTF-16LE"},     {1201, "UTF-16BE"},
    {20127, "US-ASCII"},   {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},  {28605, "ISO-8859-15"}, {38598, "ISO-8859-8"},
    {20866, "KOI8-R"},     {21866, "KOI8-U"},      {932, "windows-31j"},   {936, "windows-936"},
    {949, "windows-949"},  {950, "windows-950"},   {51932, "EUC-JP"},      {51949, "EUC-KR"},
    {51936, "GB2312"},     {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"}, {52936, "HZ-GB-2312"}, {10000, "macintosh"},   {1361, "ibm-1361"},
};

// Opens a converter for the code page, or gives null when ICU knows none of the names tried. The
// caller owns the result and must close it with ucnv_close.
UConverter* OpenConverter(int32_t codePage) {
    UErrorCode status = U_ZERO_ERROR;
    for (const NamedConverter& named : kNamedConverters)
        if (named.codePage == codePage) {
            UConverter* converter = ucnv_open(named.name, &status);
            if (U_SUCCESS(status)) return converter;
            // ICU functions return at once when the status they are given already holds an error,
            // so it is reset before each further attempt.
            status = U_ZERO_ERROR;
        }
    // Also reached when a listed name could not be opened. For 850 the names tried are
    // windows-850, ibm-850 and cp850, in that order, and the first that opens is used.
    for (const char* head : {"windows-", "ibm-", "cp"}) {
        const std::string name = head + std::to_string(codePage);
        UConverter* converter = ucnv_open(name.c_str(), &status);
        if (U_SUCCESS(status)) return converter;
        status = U_ZERO_ERROR;
    }
    return nullptr;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast matters because std::tolower is undefined for negative values, which bytes above
    // 127 would be where char is signed.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The text's first 18 characters, lower-cased: what the message looks at.
std::string Head(std::string_view text) { return Lower(text.substr(0, std::min<size_t>(text.size(), 18))); }

constexpr int32_t kProgressGroup = 329;
constexpr int32_t kPreparingText = 1696;
constexpr int32_t kLoadingText = 2643;

// The container's message stands alone and leaves the text unused. The other one appends a space
// and the text in double quotes, at full length and in its own letter case, because only the tests
// work on the shortened lower-case head.
Quarn::unistring MessageFor(std::string_view text, bool forContainer) {
    Quarn::unistring message = Quarn::DBResource::GetResourceString(kProgressGroup, forContainer ? kPreparingText : kLoadingText);
    if (forContainer) return message;
    message += u" \"";
    message += Quarn::unistring::FromUTF8(text);
    message += u"\"";
    return message;
}

} // namespace

// The comparison is exact and the table is in lower case, so the caller passes the name already
// lower-cased: "utf-8" gives 65001, while "UTF-8" falls through to 1252.
int32_t LookupCodePage(std::string_view name) {
    for (const CharsetEntry& entry : kCharsets)
        if (name == entry.name) return entry.codePage;
    return kAnsiCodePage;
}

// True with an empty text means there was nothing to decode, while false means no converter was
// found or the conversion failed. The text is empty after every false, so partly converted content
// never reaches the caller.
bool DecodePageBytes(const uint8_t* bytes, size_t count, std::string_view charset, Quarn::unistring& text) {
    text.clear();
    if (charset.empty()) charset = "us-ascii";
    // These two names skip the tables and ICU, and are matched in exactly this spelling. The name
    // alone fixes the byte order; the first two bytes are passed over without being compared to a
    // byte-order mark.
    if (charset == "unicode" || charset == "unicodeFFFE") {
        if (count < 2 || !bytes) return true;
        const bool swap = charset == "unicodeFFFE";
        // The units after the byte-order mark; a last odd byte is dropped.
        for (size_t at = 2; at + 1 < count; at += 2) {
            // For "unicode" the low byte comes first: FF FE 41 00 gives 0x0041, the letter A. For
            // "unicodeFFFE" the high byte comes first, so FE FF 00 41 gives the same letter.
            const uint16_t first = bytes[at], second = bytes[at + 1];
            text.push_back(char16_t(swap ? (first << 8) | second : (second << 8) | first));
        }
        return true;
    }
    const int32_t codePage = LookupCodePage(charset);
    if (codePage == 0) return false;
    UConverter* converter = OpenConverter(codePage);
    if (!converter) return false;
    // Tested after the converter is opened, so a set that has no converter fails even for an empty
    // page. The converter must be closed on this path too.
    if (count == 0) {
        ucnv_close(converter);
        return true;
    }
    // A byte gives at most one unit in nearly every set; a set that gives
    // more is converted again into the room it asked for.
    text.resize(count + 1);
    // The room is one unit per byte plus one for the terminating zero.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter, text.data(), int32_t(text.size()),
                                   reinterpret_cast<const char*>(bytes), int32_t(count), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // On overflow ICU returns the length the whole input needs, without the terminator, hence
        // the extra unit. If 10 bytes needed 14 units, the first try had room for 11 and the
        // second gets 15.
        text.resize(size_t(length) + 1);
        status = U_ZERO_ERROR;
        ucnv_reset(converter);
        length = ucnv_toUChars(converter, text.data(), int32_t(text.size()), reinterpret_cast<const char*>(bytes),
                               int32_t(count), &status);
    }
    // Closed before the status is looked at, so success and failure both release it.
    ucnv_close(converter);
    // By ICU's default, malformed bytes are replaced by a substitute character and do not fail, so
    // a damaged page still normally gives text.
    if (U_FAILURE(status)) {
        text.clear();
        return false;
    }
    // Cuts off the spare room and the terminator, leaving just the converted units.
    text.resize(size_t(length));
    return true;
}

// When nothing matches, the extension is still usable as ".txt", but the byte-order mark flag
// keeps whatever the caller had in it, so it should be set beforehand or read only after true.
bool ExtensionForMimeType(std::string_view mimeType, std::string& extension, bool& byteOrderMark) {
    extension = ".txt";
    const size_t slash = mimeType.find('/');
    // A type without a slash, or with nothing after it, has no subtype to search.
    if (slash == std::string_view::npos || slash + 1 >= mimeType.size()) return false;
    const std::string subtype = Lower(mimeType.substr(slash + 1));
    // The first row found anywhere in the subtype wins, and parameters after a semicolon are
    // searched as well. "image/svg+xml" contains both "svg" and "xml" and gives ".svg", since that
    // row comes first; "application/xhtml+xml" contains "html" and gives ".htm".
    for (const MimeRow& row : kMimeRows)
        if (subtype.find(row.key) != std::string::npos) {
            extension = std::string(".") + row.extension;
            byteOrderMark = row.byteOrderMark;
            return true;
        }
    return false;
}

// Percent-escapes the content of a "data:" address and returns any other address unchanged. The
// content is taken as raw text, so a percent sign is escaped too, and an address must pass through
// here only once. For example, "data:text/html,<b>50%</b>" becomes
// "data:text/html,%3Cb%3E50%25%3C/b%3E".
std::string AddressForControl(std::string_view source) {
    if (Lower(source.substr(0, std::min<size_t>(source.size(), 5))) != "data:") return std::string(source);
    // The first comma ends the media type and starts the content, so later commas belong to the
    // content. Without one there is nothing to escape.
    const size_t comma = source.find(',');
    if (comma == std::string_view::npos) return std::string(source);
    std::string address(source.substr(0, comma + 1));
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const unsigned char c : source.substr(comma + 1)) {
        // A "#" is not in this set, because unescaped it would start a fragment and cut the page
        // short. The "+", "/" and "=" are in it, so Base64 content passes unchanged.
        const bool plain = std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/?").find(char(c)) != std::string_view::npos;
        if (plain) {
            address += char(c);
        } else {
            address += '%';
            // Bytes are escaped one at a time, high half first. The loop variable is unsigned so
            // that the shift gives 0 to 15 for bytes above 127 as well: 0xC3 has the halves 12 and
            // 3 and is written "%C3".
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

// An empty result means that there is no message to show. A blank address defers to the source,
// which is then what the message names: "about:blank" with the source "data:text/html,hi" quotes
// the source.
Quarn::unistring LoadingMessage(std::string_view address, std::string_view source, bool forContainer) {
    if (address.empty()) return {};
    const std::string head = Head(address);
    // The search covers only the first 18 characters, so "about:blank" or "mailto" further along
    // in a long address does not silence the message.
    if (head.find("about:blank") != std::string::npos) {
        if (source.empty()) return {};
        const std::string sourceHead = Head(source);
        if (sourceHead.find("mailto") != std::string::npos || sourceHead.find("about:blank") != std::string::npos)
            return {};
        return MessageFor(source, forContainer);
    }
    if (head.find("mailto") != std::string::npos) return {};
    return MessageFor(address, forContainer);
}

// Takes the bytes after the first three, the length of a UTF-8 byte-order mark, as UTF-8 text. The
// three are skipped without being compared: EF BB BF 68 69 gives "hi".
bool ReadBackDataContent(const std::vector<uint8_t>& fileBytes, Quarn::unistring& text) {
    text.clear();
    // Three bytes or fewer leave no content after the mark, which counts as failure with an empty
    // text.
    if (fileBytes.size() <= 3) return false;
    text = Quarn::unistring::FromUTF8(std::string_view(reinterpret_cast<const char*>(fileBytes.data()) + 3,
                                                       fileBytes.size() - 3));
    return true;
}

} // namespace WebViewerSource
