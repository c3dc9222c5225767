// samples/runs/colours-mail.txt: a fill colour picked in the colour picker, a
// record mailed to the test's own SMTP server, and the About box's pages.
#include "AppFixture.h"

#include "SmtpSink.h"

#include "viewkit/IImage.h"

#include <cstdlib>
#include <string>

namespace {

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

/// The pixels of a band that differ between two pictures.
int Differing(const IImage& a, const IImage& b, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom && y < a.GetHeight() && y < b.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth() && x < b.GetWidth(); ++x)
            count += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return count;
}

using ColoursMailRun = SampleRunFixture;

TEST_F(ColoursMailRun, APickedFillAMailedRecordAndTheAboutPages) {
    // The port the run script's SMTP Options name.
    SmtpSink sink({}, {}, 48625);
    ASSERT_TRUE(sink.IsRunning()) << "port 48625 is taken";
    ASSERT_EQ(Play("colours-mail.txt"), 0);

    // The picked yellow around the layout's parts (640 wide, 600 high).
    const IImage::Ptr fill = Picture("colours-mail-fill.png");
    ASSERT_TRUE(fill);
    for (const auto& [x, y] : {std::pair{1000, 300}, std::pair{300, 630}})
        EXPECT_TRUE(Near(fill->GetPixel(x, y), 0xFFFF33, 6)) << x << "," << y << ": " << std::hex
                                                              << (fill->GetPixel(x, y) & 0xFFFFFF);

    const std::optional<std::string> mail = sink.Message(1);
    ASSERT_TRUE(mail) << "no message reached the server";
    for (const char* part : {"<orvel@example.com>", "<ada.quillfeather@lumenforge.example>",
                             "To: ada.quillfeather@lumenforge.example", "Subject: Contact: Ada Quillfeather",
                             "Lumenforge Works in Marrowby"})
        EXPECT_NE(mail->find(part), std::string::npos) << part << " in " << *mail;
    EXPECT_FALSE(sink.Message(2, 0)) << "one record, one message";

    // Each page of the About box, drawn over the window: the pages differ in
    // the box's text, and the box is there in each.
    const IImage::Ptr about = Picture("colours-mail-about.png"), credits = Picture("colours-mail-credits.png"),
                      system = Picture("colours-mail-system.png");
    ASSERT_TRUE(about && credits && system);
    EXPECT_GT(Differing(*about, *credits, 60, 400), 200);
    EXPECT_GT(Differing(*credits, *system, 60, 400), 200);
    EXPECT_GT(Differing(*about, *system, 60, 400), 200);
    for (const IImage* page : {about.get(), credits.get(), system.get()}) {
        int strip = 0; // the box's title strip, 40 pixels down
        for (int x = 0; x < page->GetWidth(); ++x) strip += Near(page->GetPixel(x, 52), 0xD6DBE6, 2) ? 1 : 0;
        EXPECT_GT(strip, 200);
    }
}

} // namespace
