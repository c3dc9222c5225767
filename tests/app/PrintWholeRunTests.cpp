// The sample's own prints, read back from the PDF files they made as poppler
// reads them: the list and the form print every field whole on the sample's
// page, the print's progress window leaves the next print's answers alone,
// and a layout made wider than the page is announced in preview and before
// printing.
#include "AppFixture.h"
#include "main/CommandOutput.h"

#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// Runs of blanks and line breaks as one blank: a value that wraps in its
/// box reads as it was typed.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    return line;
}

/// The PDF's text in reading order, on one line.
std::string PdfText(const std::string& pdf) {
    return OneLine(CommandOutput("pdftotext '" + pdf + "' - 2>&1"));
}

int PdfPages(const std::string& pdf) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PdfPageSize(const std::string& pdf) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    const size_t at = info.find("Page size:");
    if (at == std::string::npos) return {};
    const size_t start = info.find_first_not_of(' ', at + 10);
    return info.substr(start, info.find(" pts", start) + 4 - start);
}

/// The sample's records as its description gives them: a header row of field
/// names, then one row a record; quoted values may hold commas and line breaks.
std::vector<std::vector<std::string>> SampleRecords() {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    std::ifstream in(std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/records.csv");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string value;
    bool quoted = false;
    const std::string all = text.str();
    for (size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        if (quoted) {
            if (c == '"' && i + 1 < all.size() && all[i + 1] == '"') {
                value += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(value);
            value.clear();
        } else if (c == '\n') {
            row.push_back(value);
            value.clear();
            rows.push_back(row);
            row.clear();
        } else if (c != '\r') {
            value += c;
        }
    }
    if (!row.empty() || !value.empty()) {
        row.push_back(value);
        rows.push_back(row);
    }
    return rows;
}

std::string Value(const std::vector<std::vector<std::string>>& records, size_t record, const std::string& field) {
    const std::vector<std::string>& names = records.front();
    for (size_t column = 0; column < names.size(); ++column)
        if (names[column] == field) return column < records[record].size() ? records[record][column] : "";
    ADD_FAILURE() << "no field " << field;
    return {};
}

bool IsRed(uint32_t pixel) {
    const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
    return red > 120 && green < 90 && blue < 90;
}

int RedIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsRed(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

class PrintWholeRun : public SampleRunFixture {};

// samples/runs/print-whole.txt
TEST_F(PrintWholeRun, TheSamplesListAndFormPrintWholeAndAWiderLayoutIsAnnounced) {
    ASSERT_EQ(Play("print-whole.txt"), 0);
    const std::vector<std::vector<std::string>> records = SampleRecords();
    ASSERT_EQ(records.size(), 51u) << "a header and 50 contacts";

    // The sample's page: Letter turned, half-inch margins, so 720 by 540
    // points print. The list's header (50), footer (30) and rows (30) give
    // 15 rows a page.
    constexpr int kPrintableHeight = 540, kHeader = 50, kFooter = 30, kRow = 30;
    constexpr int kRowsPerPage = (kPrintableHeight - kHeader - kFooter) / kRow;
    const std::string list = mFiles.Append("build/print-list.pdf");
    EXPECT_EQ(PdfPageSize(list), "792 x 612 pts");
    EXPECT_EQ(PdfPages(list), (50 + kRowsPerPage - 1) / kRowsPerPage);
    const std::string listText = PdfText(list);
    for (size_t record = 1; record < records.size(); ++record)
        for (const char* field : {"Last Name", "First Name", "Company", "City", "Phone"}) {
            const std::string value = OneLine(Value(records, record, field));
            EXPECT_NE(listText.find(value), std::string::npos) << field << " of contact " << record << ": " << value;
        }

    // The form's pages 1 to 4: a contact's form (600 high) takes two pages
    // of 540, so the first two contacts, each with every field it shows.
    const std::string form = mFiles.Append("build/print-form.pdf");
    EXPECT_EQ(PdfPageSize(form), "792 x 612 pts");
    EXPECT_EQ(PdfPages(form), 4);
    const std::string formText = PdfText(form);
    for (size_t record = 1; record <= 2; ++record)
        for (const char* field : {"First Name", "Last Name", "Company", "Email", "Phone", "City", "Category", "Orders",
                                  "Other Phones", "Other Phones[2]", "Other Phones[3]", "Notes"}) {
            const std::string value = OneLine(Value(records, record, field));
            EXPECT_NE(formText.find(value), std::string::npos) << field << " of contact " << record << ": " << value;
        }
    EXPECT_EQ(formText.find(Value(records, 3, "Email")), std::string::npos) << "the third contact is on page 5";

    // Neither print asked anything about the page; the Phone field dragged
    // 60 points right ends 40 beyond it, and the print says so before
    // anything is cut: the user's Cancel leaves no file.
    std::vector<std::u16string> alerts;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kAlert && entry.shown.text.find(u"wider") != std::u16string::npos)
            alerts.push_back(entry.shown.text);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(u"\"Contact List\" is 40 pt (0.56 in) wider than the page's printable width of 720 pt"),
              std::u16string::npos)
        << Quarn::unistring(alerts[0]).ToUTF8();
    EXPECT_FALSE(std::filesystem::exists(mFiles.Append("build/print-wide.pdf")));

    // Preview says it in red in the margin above the page; the page itself
    // is where the list's header starts.
    const IImage::Ptr wide = Picture("print-wide-preview.png");
    const IImage::Ptr whole = Picture("print-whole-preview.png");
    ASSERT_TRUE(wide && whole);
    EXPECT_GT(RedIn(*wide, 36, 600, 18, 36), 200) << "the note above the page";
    EXPECT_EQ(RedIn(*whole, 36, 600, 18, 36), 0) << "no note while the layout fits";
}

} // namespace
