// samples/runs/mail-workbook.txt: a workbook the program wrote goes, after the
// program's own compose window, straight to the SMTP server of the options.
#include "AppFixture.h"
#include "SmtpSink.h"

#include "mailkit/MailMessage.h"
#include "viewkit/IImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using MailWorkbookRun = SampleRunFixture;

TEST_F(MailWorkbookRun, TheWorkbookReachesTheServerWithWhatWasComposed) {
    // The port the run script's SMTP Options name.
    SmtpSink sink({}, {}, 48626);
    ASSERT_TRUE(sink.IsRunning()) << "port 48626 is taken";
    ASSERT_EQ(Play("mail-workbook.txt"), 0);

    // The record's own message first, then the one carrying the file the
    // Specify File list named beside the database, then the workbook's.
    ASSERT_TRUE(sink.Message(1));
    const std::optional<std::string> attached = sink.Message(2);
    ASSERT_TRUE(attached) << "the listed file was not mailed";
    EXPECT_NE(attached->find("filename=\\\"Orvel Sample.ovp12\\\""), std::string::npos) << *attached;
    {
        std::ifstream database(Copy(), std::ios::binary);
        std::string head(48, '\0');
        ASSERT_TRUE(database.read(head.data(), std::streamsize(head.size())));
        EXPECT_NE(attached->find(Mail::Base64(head)), std::string::npos) << "the database file's first bytes";
    }
    EXPECT_TRUE(Picture("mail-attachment-list.png"));
    const std::optional<std::string> mail = sink.Message(3);
    ASSERT_TRUE(mail) << "the workbook was not mailed";
    std::ifstream in(mFiles.Append("build/contacts-mail.xlsx"), std::ios::binary);
    const std::string workbook{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(workbook.empty());
    const std::string& sent = *mail;
    // The attachment's lines joined again (the sink's JSON writes each line end as \r\n).
    std::string joined = sent;
    for (size_t at = joined.find("\\r\\n"); at != std::string::npos; at = joined.find("\\r\\n", at))
        joined.erase(at, 4);
    for (const std::string& part :
         {std::string("\"to\": [\"<office@lumenforge.example>\"]"),
          "Subject: =?UTF-8?B?" + Mail::Base64("Kontakte – Arbeitsmappe") + "?=",
          std::string("The contacts, as a workbook."), std::string("filename=\\\"contacts-mail.xlsx\\\"")})
        EXPECT_NE(sent.find(part), std::string::npos) << part << " in " << sent;
    EXPECT_NE(joined.find(Mail::Base64(workbook)), std::string::npos) << "the workbook's bytes";
    EXPECT_FALSE(sink.Message(4, 0));
    EXPECT_TRUE(Picture("mail-workbook.png"));
}

} // namespace
