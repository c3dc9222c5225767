/*
 * Checks delimited text in both directions: bytes parsed into rows, and rows written to files
 * whose bytes are compared exactly. The reading tests flatten every record into a short string
 * that starts with its line number, so a whole input can be compared with a list of strings, bad
 * rows included. Writing follows the order open, write rows, commit, and the file is read back
 * only after that. The round trip test joins both halves by feeding the writer's files to the
 * reader. One further test covers byte order marks and guessing a file type from its name.
 */
#include "ovengine/DelimitedText.h"
#include "ovengine/OVTranslationData.h"
#include "testing/TemporaryFolder.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace {

using Quarn::DelimitedFormat;
using Quarn::DelimitedRow;
using Quarn::DelimitedTextReader;
using Quarn::DelimitedTextWriter;
using Quarn::unistring;
using Fault = DelimitedTextReader::Fault;
using OVTest::FileSizeLimit;

// The names returned here are part of the expected strings in the tests below, so changing one
// means changing those cases too.
std::string FaultName(Fault fault) {
    switch (fault) {
    case Fault::kNone:
        return "none";
    case Fault::kUnclosedQuote:
        return "unclosed quote";
    case Fault::kTextAfterClosingQuote:
        return "text after closing quote";
    case Fault::kInvalidCharacter:
        return "invalid character";
    case Fault::kTruncatedCharacter:
        return "truncated character";
    case Fault::kRecordTooLong:
        return "record too long";
    case Fault::kTooManyValues:
        return "too many values";
    }
    // Reached only for a value outside the cases above. With no default label, a compiler can
    // still warn when an enumerator is added and not handled.
    return "?";
}

// Every record as "line:[value][value]", repetitions of a value split by "|",
// a bad row as "line:bad <fault>".
std::vector<std::string> ReadAll(DelimitedTextReader& reader) {
    std::vector<std::string> rows;
    // The same row object is passed to every call of Next, so values left over from an earlier
    // record would show up in the text of a later one.
    DelimitedRow row;
    for (;;) {
        const DelimitedTextReader::Result result = reader.Next(row);
        if (result == DelimitedTextReader::Result::kEnd) break;
        std::string text = std::to_string(row.line) + ":";
        // A bad row does not end the reading. Its line number is still used, but its values are
        // not looked at.
        if (result == DelimitedTextReader::Result::kBadRow) {
            rows.push_back(text + "bad " + FaultName(reader.GetFault()));
            continue;
        }
        // A value is a list of repetitions. An empty list and a list holding one empty text both
        // come out as "[]", so these strings cannot tell the two apart.
        for (const auto& value : row.values) {
            text += "[";
            for (size_t r = 0; r < value.size(); ++r)
                text += (r ? "|" : "") + value[r].ToUTF8();
            text += "]";
        }
        rows.push_back(text);
    }
    // Bad rows are reported through GetFault and must not leave an error in the reader itself.
    EXPECT_FALSE(reader.GetLastError().IsError());
    // Returned and skipped rows together must match the strings collected, good and bad.
    EXPECT_EQ(reader.GetRowsReturned() + reader.GetRowsSkipped(), int64_t(rows.size()));
    return rows;
}

std::vector<std::string> ReadBytes(const std::string& bytes, DelimitedFormat format = DelimitedFormat::kComma,
                                   const char* characterSet = "UTF-8") {
    DelimitedTextReader reader(format);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns rows.
    EXPECT_FALSE(reader.OpenBytes(bytes, characterSet).IsError());
    return ReadAll(reader);
}

// The text as UTF-16 bytes in either order, after its byte order mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    // Neither mark contains a zero byte, so building the string from a plain literal keeps both
    // bytes.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        // The two-character strings carry their own length, so zero bytes survive: "a" is 0x0061
        // and gives 61 00 in little-endian order. A surrogate pair is written unit by unit, so
        // U+1F600 (D83D DE00) becomes 3D D8 00 DE.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, just as an empty
// file does.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Rows = std::vector<std::string>;

TEST(DelimitedTextReader, ReadsQuotingLineEndsAndCharacterSets) {
    struct Case {
        const char* name;
        std::string bytes;
        DelimitedFormat format;
        // Applies where the bytes carry no mark. The marked UTF-8 case passes ISO-8859-1 here and
        // must still decode as UTF-8.
        const char* characterSet;
        Rows expected;
    };
    // The number before the colon is the line on which a record starts. A quoted line end uses up
    // a line, so the record after "x\r\ny" is at 3, and skipped blank lines count too, which puts
    // " b " at 4. The character 0x1D separates repetitions even inside quotes: "c\n\x1D" gives
    // "c\n" and an empty one. The literal for that case is split after \x1D because the following
    // b would be read as another hex digit.
    const Case cases[] = {
        {"quoted comma", "a,\"b,c\"\r\n", DelimitedFormat::kComma, "UTF-8", {"1:[a][b,c]"}},
        {"quoted CRLF",
         "\"x\r\ny\",z\r\nq,r\r\n",
         DelimitedFormat::kComma,
         "UTF-8",
         {"1:[x\r\ny][z]", "3:[q][r]"}},
        {"doubled quote",
         "\"say \"\"hi\"\"\",\"\"\"\"\n",
         DelimitedFormat::kComma,
         "UTF-8",
         {"1:[say \"hi\"][\"]"}},
        {"CR only", "a,b\rc,d\r", DelimitedFormat::kComma, "UTF-8", {"1:[a][b]", "2:[c][d]"}},
        {"no final line end", "a,b\nc,d", DelimitedFormat::kComma, "UTF-8", {"1:[a][b]", "2:[c][d]"}},
        {"trailing empty value", "a,\n,\n", DelimitedFormat::kComma, "UTF-8", {"1:[a][]", "2:[][]"}},
        {"blank lines hold no record",
         "a\n\n\r\n b \n",
         DelimitedFormat::kComma,
         "UTF-8",
         {"1:[a]", "4:[ b ]"}},
        {"tabs quote like commas", "a,b\t\"c\td\"\t\n", DelimitedFormat::kTab, "UTF-8", {"1:[a,b][c\td][]"}},
        {"repetitions",
         "a\x1D"
         "b,\"c\n\x1D\"\n",
         DelimitedFormat::kComma,
         "UTF-8",
         {"1:[a|b][c\n|]"}},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF\xC3\xA9,\xF0\x9F\x98\x80\n",
         DelimitedFormat::kComma,
         "ISO-8859-1",
         {"1:[\xC3\xA9][\xF0\x9F\x98\x80]"}},
        {"UTF-16LE with its mark",
         Utf16(u"\u00E9,\"\U0001F600\r\n\"\n", false),
         DelimitedFormat::kComma,
         "UTF-8",
         {"1:[\xC3\xA9][\xF0\x9F\x98\x80\r\n]"}},
        {"UTF-16BE with its mark",
         Utf16(u"\u00E9\t\U0001F600", true),
         DelimitedFormat::kTab,
         "UTF-8",
         {"1:[\xC3\xA9][\xF0\x9F\x98\x80]"}},
        {"the chosen set without a mark", "\xE9\n", DelimitedFormat::kComma, "ISO-8859-1", {"1:[\xC3\xA9]"}},
        // A quote inside a value that did not begin with one is text.
        {"stray quotes", "5\" tall,a\"b\"\r\nd\n", DelimitedFormat::kComma, "UTF-8", {"1:[5\" tall][a\"b\"]", "2:[d]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes, c.format, c.characterSet), c.expected) << c.name;
}

TEST(DelimitedTextReader, BadRowsAreReportedByLineAndNotReturned) {
    struct Case {
        const char* name;
        std::string bytes;
        Rows expected;
    };
    const Case cases[] = {
        {"unterminated quote at the end", "a\n\"b,c\nd\n", {"1:[a]", "2:bad unclosed quote"}},
        {"invalid UTF-8", "a\nb\xFF,c\nd\n", {"1:[a]", "2:bad invalid character", "3:[d]"}},
        {"invalid UTF-8 on a later line of a value",
         "\"x\n\xC0\xAF\"\ny\n",
         {"1:bad invalid character", "3:[y]"}},
        {"UTF-8 cut short at the end", "a\n\xE2\x82", {"1:[a]", "2:bad truncated character"}},
        {"UTF-16 of odd length", Utf16(u"a\nb", false) + "c", {"1:[a]", "2:bad truncated character"}},
        {"UTF-16 of odd length after a line end",
         Utf16(u"a\n", true) + "c",
         {"1:[a]", "2:bad truncated character"}},
        {"text after a closing quote", "\"a\"b,c\nd\n", {"1:bad text after closing quote", "2:[d]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), c.expected) << c.name;
}

// With limits, a value keeps its first units (never half a pair) and says how
// long it was; a record past the record limit is refused and the next read.
TEST(DelimitedTextReader, LimitsCutLongValuesAndRefuseLongRecords) {
    struct Case {
        const char* name;
        std::string bytes;
        Rows expected;
        std::vector<std::string> cut; // "line:column.repetition=length"
    };
    const std::string pair = "\xF0\x9F\x98\x80"; // two units
    // Lengths are in UTF-16 units and count the whole value before the cut: "ab\ncdefghij" has 2 +
    // 1 + 8 = 11 and keeps 8. With the pair the length is 7 + 2 + 1 = 10, but only 7 are kept
    // because the pair would fill units 8 and 9. Three values of 8 reach the record limit of 24,
    // and the further "a" makes 25. Seven commas make 8 values, which is allowed, while 200
    // separators make 201, whether of values or of repetitions.
    const Case cases[] = {
        {"a value at the limit stays whole", "abcdefgh,x\n", {"1:[abcdefgh][x]"}, {}},
        {"a longer one is cut", "abcdefghij,x\nk\n", {"1:[abcdefgh][x]", "2:[k]"}, {"1:0.0=10"}},
        {"a quoted value over lines", "\"ab\ncdefghij\",x\n", {"1:[ab\ncdefg][x]"}, {"1:0.0=11"}},
        {"a pair across the limit is left out whole",
         "abcdefg" + pair + "z\n",
         {"1:[abcdefg]"},
         {"1:0.0=10"}},
        {"each repetition is cut on its own",
         "abcdefghij\x1Dxy\x1Dklmnopqrst\n",
         {"1:[abcdefgh|xy|klmnopqr]"},
         {"1:0.0=10", "1:0.2=10"}},
        {"values past the record limit refuse the record",
         "abcdefgh,abcdefgh,abcdefgh,a\nnext\n",
         {"1:bad record too long", "2:[next]"},
         {}},
        {"as many values as the count limit are read",
         ",,,,,,,\n",
         {"1:[][][][][][][][]"},
         {}},
        {"countless empty values refuse it",
         std::string(200, ',') + "\nnext\n",
         {"1:bad too many values", "2:[next]"},
         {}},
        {"so do countless repetitions",
         std::string(200, '\x1D') + "\nnext\n",
         {"1:bad too many values", "2:[next]"},
         {}},
    };
    for (const Case& c : cases) {
        DelimitedTextReader reader(DelimitedFormat::kComma);
        // A value keeps 8 units, a record may hold 24, and 8 is also the most values it may have.
        reader.SetLimits(8, 24, 8);
        ASSERT_FALSE(reader.OpenBytes(c.bytes).IsError());
        std::vector<std::string> cut;
        Rows rows;
        DelimitedRow row;
        // The result is assigned in the condition, so the end stops the loop while a bad row still
        // enters the body.
        for (DelimitedTextReader::Result result;
             (result = reader.Next(row)) != DelimitedTextReader::Result::kEnd;) {
            std::string text = std::to_string(row.line) + ":";
            if (result == DelimitedTextReader::Result::kBadRow) {
                rows.push_back(text + "bad " + FaultName(reader.GetFault()));
                // Skips the cut list as well, which is why the refused records expect no cuts.
                continue;
            }
            for (const auto& value : row.values) {
                text += "[";
                for (size_t r = 0; r < value.size(); ++r)
                    text += (r ? "|" : "") + value[r].ToUTF8();
                text += "]";
            }
            rows.push_back(text);
            for (const DelimitedRow::CutValue& value : row.cut)
                cut.push_back(std::to_string(row.line) + ":" + std::to_string(value.column) + "." +
                              std::to_string(value.repetition) + "=" + std::to_string(value.length));
        }
        EXPECT_EQ(rows, c.expected) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
    }
}

TEST(DelimitedTextReader, ReadsFilesLargerThanItsBuffers) {
    Testing::TemporaryFolder folder;
    const std::string path = folder.Append("big.csv");
    std::string text;
    // Records take 16 to 20 bytes, 388,890 in total, so the end of a buffer can fall inside a
    // quoted line end or the four-byte character.
    for (int i = 0; i < 20000; ++i)
        text += "\"line\r\n" + std::to_string(i) + "\",\xF0\x9F\x98\x80\r\n";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    DelimitedTextReader reader(DelimitedFormat::kComma);
    ASSERT_FALSE(reader.Open(Quarn::UniversalPath::FromPlatform(path)).IsError());
    const Rows rows = ReadAll(reader);
    // Must stop the test on failure, since the next line indexes into the rows.
    ASSERT_EQ(rows.size(), 20000u);
    // Each record covers two lines, so record 12345, counted from zero, starts at 2 * 12345 + 1 =
    // 24691.
    EXPECT_EQ(rows[12345], "24691:[line\r\n12345][\xF0\x9F\x98\x80]");
}

TEST(TranslationManager, UnicodeHeadersAndFileTypes) {
    using Quarn::OVTranslationData;
    using Quarn::OVTranslationManager;
    // The results are 1 for a UTF-8 mark, 2 for UTF-16 little-endian, 3 for big-endian and 0 for
    // none. An incomplete UTF-8 mark counts as none.
    EXPECT_EQ(OVTranslationManager::CheckForUnicodeHeader("\xEF\xBB\xBFx"), 1);
    EXPECT_EQ(OVTranslationManager::CheckForUnicodeHeader("\xFF\xFEx"), 2);
    EXPECT_EQ(OVTranslationManager::CheckForUnicodeHeader("\xFE\xFFx"), 3);
    EXPECT_EQ(OVTranslationManager::CheckForUnicodeHeader("\xEF\xBB"), 0);

    Testing::TemporaryFolder folder;
    std::ofstream(folder.Append("f.txt"), std::ios::binary) << "ab\xFE\xFF";
    const auto file = Quarn::UniversalPath::FromPlatform(folder.Append("f.txt"));
    // The number is the offset at which to look: past "ab" the bytes FE FF are found, while at 0
    // there is only text.
    EXPECT_EQ(OVTranslationManager::CheckForUnicodeHeader(file, 2), 3);
    EXPECT_EQ(OVTranslationManager::CheckForUnicodeHeader(file, 0), 0);

    // A known extension decides the type, whatever its letter case, even when the given type is
    // FTNone. For an unknown one such as .doc a definite given type is kept, but FTAllAvailable
    // turns into FTNone. None of these files is created in the folder.
    const struct {
        const char* name;
        Quarn::QuadChar given;
        Quarn::QuadChar expected;
    } cases[] = {
        {"a.CSV", OVTranslationData::FTAllAvailable, OVTranslationData::FTCommaSep},
        {"a.tab", OVTranslationData::FTAllAvailable, OVTranslationData::FTTabSep},
        {"a.Txt", OVTranslationData::FTNone, OVTranslationData::FTTabSep},
        {"a.mer", OVTranslationData::FTAllAvailable, OVTranslationData::FTMerge},
        {"a.ovp12", OVTranslationData::FTAllAvailable, OVTranslationData::FTOVPro},
        {"Contacts 1204.OVP", OVTranslationData::FTAllAvailable, OVTranslationData::FTOVPro},
        {"a.Xml", OVTranslationData::FTAllAvailable, OVTranslationData::FTXML},
        {"a.doc", OVTranslationData::FTAllAvailable, OVTranslationData::FTNone},
        {"a.doc", OVTranslationData::FTMerge, OVTranslationData::FTMerge},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OVTranslationManager::GuessFileType(
                      Quarn::UniversalPath::FromPlatform(folder.Append(c.name)), c.given, true),
                  c.expected)
            << c.name;
    }
}

using Values = std::vector<std::vector<unistring>>;

TEST(DelimitedTextWriter, QuotesOnlyWhereNeededInTheChosenSet) {
    Testing::TemporaryFolder folder;
    struct Case {
        DelimitedFormat format;
        const char* characterSet;
        std::string expected;
    };
    // Quotes depend on the separator in use: "a,b" needs them with commas and "c\td" with tabs. A
    // leading space or a 0x1D between repetitions does not call for them. The Unicode files start
    // with a mark and the windows-1252 file has none.
    const Case cases[] = {
        {DelimitedFormat::kComma, "UTF-8", "\xEF\xBB\xBF\"a,b\",c\td, x\x1Dy,\"\"\"\"\r\n"},
        {DelimitedFormat::kTab, "UTF-8",
         "\xEF\xBB\xBF"
         "a,b\t\"c\td\"\t x\x1Dy\t\"\"\"\"\r\n"},
        {DelimitedFormat::kMerge, "UTF-16BE", Utf16(u"N,M,O,P\r\n\"a,b\",c\td, x\x1Dy,\"\"\"\"\r\n", true)},
        {DelimitedFormat::kComma, "windows-1252", "\"a,b\",c\td, x\x1Dy,\"\"\"\"\r\n"},
    };
    const Values row{{u"a,b"}, {u"c\td"}, {u" x", u"y"}, {u"\""}};
    for (const Case& c : cases) {
        // The same path serves each case, so from the second one on Commit has to replace an
        // existing file.
        const std::string path = folder.Append("out");
        DelimitedTextWriter writer(c.format);
        // Names are passed for every format, but the expected bytes contain them only for kMerge,
        // as a first line.
        ASSERT_FALSE(
            writer.Open(Quarn::UniversalPath::FromPlatform(path), c.characterSet, {u"N", u"M", u"O", u"P"})
                .IsError());
        ASSERT_FALSE(writer.WriteRow(row).IsError());
        ASSERT_FALSE(writer.Commit().IsError());
        EXPECT_EQ(FileText(path), c.expected) << c.characterSet;
    }

    // A character the set cannot hold is substituted and counted, not dropped unseen.
    DelimitedTextWriter writer(DelimitedFormat::kComma);
    ASSERT_FALSE(
        writer.Open(Quarn::UniversalPath::FromPlatform(folder.Append("w")), "windows-1252").IsError());
    ASSERT_FALSE(writer.WriteRow({{u"\u00E9\U0001F600"}}).IsError());
    ASSERT_FALSE(writer.Commit().IsError());
    EXPECT_EQ(FileText(folder.Append("w")), "\xE9\x1A\r\n");
    // The emoji is two UTF-16 units but one character, so it gives a single 0x1A and a count of 1.
    EXPECT_EQ(writer.GetSubstitutedCount(), 1);
}

TEST(DelimitedTextWriter, TrickyValuesComeBackThroughEachWriterAndTheReader) {
    const Values tricky{{u"line\r\nbreak\rand\n"},  {u"say \"hi\""}, {u"tab\there"},
                        {u"na\u00EFve \U0001F600"}, {u"  leading"},  {u""},
                        {u"one", u"", u"three"},    {u"a,b"}};
    // The record with one empty value matters because the reader skips blank lines: written as a
    // bare line end, it would be lost. Records of 8 values and of 1 are mixed to show that each
    // keeps its own count.
    const std::vector<Values> records{tricky, Values(8, {u""}), {{u""}}, {{u"lone"}}, tricky};
    const struct {
        DelimitedFormat format;
        const char* characterSet;
    } writers[] = {
        {DelimitedFormat::kTab, "UTF-8"},
        {DelimitedFormat::kComma, "UTF-16LE"},
        {DelimitedFormat::kMerge, "UTF-16BE"},
    };
    Testing::TemporaryFolder folder;
    for (const auto& w : writers) {
        const auto path = Quarn::UniversalPath::FromPlatform(folder.Append("round"));
        DelimitedTextWriter writer(w.format);
        const std::vector<unistring> names{u"A", u"B \"b\"", u"C", u"D", u"E", u"F", u"G", u"H"};
        ASSERT_FALSE(writer.Open(path, w.characterSet, names).IsError());
        for (const Values& record : records)
            ASSERT_FALSE(writer.WriteRow(record).IsError());
        ASSERT_FALSE(writer.Commit().IsError());

        // The reader is told nothing of the character set: the mark decides.
        DelimitedTextReader reader(w.format);
        ASSERT_FALSE(reader.Open(path, "ISO-8859-1").IsError());
        DelimitedRow row;
        // The merge format puts the names first, so that record has to be taken off before the
        // data is compared. The name with quotes in it checks that names are escaped like values.
        if (w.format == DelimitedFormat::kMerge) {
            ASSERT_EQ(reader.Next(row), DelimitedTextReader::Result::kRow);
            ASSERT_EQ(row.values.size(), names.size());
            for (size_t i = 0; i < names.size(); ++i)
                EXPECT_EQ(row.values[i], std::vector<unistring>{names[i]});
        }
        for (const Values& record : records) {
            ASSERT_EQ(reader.Next(row), DelimitedTextReader::Result::kRow) << w.characterSet;
            EXPECT_EQ(row.values, record) << w.characterSet << " line " << row.line;
        }
        // The end right after the last record shows that nothing extra was written, and the zero
        // below that no row was refused on the way.
        EXPECT_EQ(reader.Next(row), DelimitedTextReader::Result::kEnd);
        EXPECT_EQ(reader.GetRowsSkipped(), 0);
    }
}


TEST(DelimitedTextWriter, AFailedExportLeavesTheExistingFileAsItWas) {
    Testing::TemporaryFolder folder;
    const std::string path = folder.Append("old.csv");
    const auto target = Quarn::UniversalPath::FromPlatform(path);
    std::ofstream(path, std::ios::binary) << "kept\r\n";
    {
        DelimitedTextWriter writer(DelimitedFormat::kComma);
        ASSERT_FALSE(writer.Open(target, "UTF-8").IsError());
        // Declared after the writer has opened, so opening is not limited. It is also destroyed
        // before the writer, which lifts the limit before the writer's own cleanup runs.
        FileSizeLimit limit(4096);
        Quarn::DBError error;
        // A row is 42 characters and a line end, 44 bytes, so 4096 bytes are used up after about
        // 93 rows. The loop goes far beyond that because a buffering writer may notice the failure
        // late.
        for (int i = 0; i < 10000 && !error.IsError(); ++i)
            error = writer.WriteRow({{u"a value long enough to pass the limit soon"}});
        // If no row reported the failure, Commit is the last place where it can appear.
        if (!error.IsError()) error = writer.Commit();
        // FileSizeLimit ignores SIGXFSZ, which would otherwise end the process, so the write fails
        // with an error code that the writer reports as a full disk.
        EXPECT_EQ(error.GetError(), Quarn::DBError::kDiskFull);
    }
    EXPECT_EQ(FileText(path), "kept\r\n");

    // A read-only file is refused before anything is written.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    DelimitedTextWriter writer(DelimitedFormat::kComma);
    EXPECT_EQ(writer.Open(target, "UTF-8").GetError(), Quarn::DBError::kFileIOError);
    // After a failed Open the writer keeps refusing with the same error.
    EXPECT_EQ(writer.WriteRow({{u"x"}}).GetError(), Quarn::DBError::kFileIOError);
    EXPECT_EQ(FileText(path), "kept\r\n");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.GetPath()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
