// The Insert commands put a chosen file into the container being edited: as
// a picture, a PDF, a movie or sound, or a file, embedded (compressed when
// asked) or as a reference, as the dialog's boxes and the command decide.

#include "EntryFixture.h"

#include "basekit/StreamTypes.h"
#include "commands/CommandEnabling.h"
#include "commands/DocWindowCommands.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBErrorDetails.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "exchange/container/ContainerInsert.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "testing/TemporaryFolder.h"
#include "web/ContainerDataAccessor.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>

namespace {

using Quarn::ActiveObjectBase;
using Quarn::DBBinaryData;
using Quarn::DBData;
using Quarn::DBError;
using Quarn::QuadChar;
using Testing::Answer;
using Testing::ScriptedUser;

// Each test begins with the program running and the Photo container entered. It queues the user's
// answers with ScriptedUser::Queue, runs the insert or export that will ask for them, and then
// checks the active object's data, the transcript or the files in mFolder. An answer has to be
// queued before the call that uses it, since the call returns only once its dialog is done.
class ContainerInsertTest : public EntryFixture {
protected:
    // The order matters: the solution must be in place before the program starts, and Field needs
    // the open window. A failed ASSERT here makes GoogleTest skip the test body, so the tests can
    // use Window() without checking it again.
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        const Quarn::LayoutObject* photo = Field(u"Photo");
        ASSERT_NE(photo, nullptr);
        ASSERT_FALSE(Window()->GotoObject(photo->GetKey()).IsError());
    }
    // Enters the current object again under its own key, this time as an interactive container.
    // The Audio/Video and PDF test calls it right after Exit(false), so it relies on the object
    // key still being readable then.
    void Interactive() {
        ASSERT_FALSE(Active().Enter(ActiveObjectBase::kInteractiveContainerKind, Active().GetObjKey()).IsError());
    }
    // The stream is a temporary that ends with its statement, so the bytes are written and the
    // file closed before the path is returned. A name used twice in one test overwrites the
    // earlier file.
    std::string Place(const std::string& name, const std::string& bytes) {
        const std::string path = mFolder.Append(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The pictures folder is found as a sibling of the runs folder, so portrait.tif becomes
    // samples/runs/../pictures/portrait.tif when the variable is unset. That fallback is relative
    // to the working directory.
    static std::string Sample(const std::string& name) {
        const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
        return (std::filesystem::path(runs ? runs : "samples/runs") / "../pictures" / name).string();
    }
    // Each pair is a dialog item and the value to set it to. As the expected results show, 1053 is
    // the box for storing a reference and 1054 the one for compressing. A box that is not listed
    // is left out of the answer and stays as the dialog opened it.
    static Answer Choose(const std::string& path, std::vector<std::pair<int, int64_t>> boxes = {}) {
        Answer answer = Answer::Path(path);
        for (const auto& [item, value] : boxes) answer.items.push_back({item, value});
        return answer;
    }
    // Lists the stream types in stored order. A reference has no streams and gives an empty list,
    // but so would any value without streams, which is why some tests also look at the value's
    // text.
    static std::vector<QuadChar> Types(const DBData& value) {
        const DBBinaryData streams = DBBinaryData::FromValue(value);
        std::vector<QuadChar> types;
        for (int i = 0; i < streams.CountStreams(); ++i) types.push_back(streams.GetStream(i).type);
        return types;
    }

    Testing::TemporaryFolder mFolder;
};

} // namespace

// Every case asks for embedding with compression, yet none expects kType_ZLIB: these two commands
// store the file under its own type whatever box 1054 says. The text of 4000 equal letters would
// shrink well, so its plain kType_FILE cannot be put down to compression having gained nothing.
TEST_F(ContainerInsertTest, AudioVideoAndPDFStoreTheChosenFileAsItsTypeAsks) {
    const std::string text(4000, 'a');
    struct Case {
        const char* what;
        uint32_t command;
        std::string path;
        std::vector<QuadChar> types; // empty: stored as a reference
        std::u16string textStart;
    };
    // The TIFF is the one case with two streams, the picture itself followed by a JPEG, and the
    // comparison checks their order too.
    const Case cases[] = {
        {"a sound", 50301, Place("song.mp3", "ID3 not really a song"), {Quarn::QuadChar::kType_MP3}, {}},
        {"a picture by Audio/Video", 50301, Sample("portrait.tif"),
         {Quarn::StreamTypes::kType_TIFF, QuadChar::kType_JPEG}, {}},
        {"a PDF by Audio/Video", 50301, Place("a.pdf", "%PDF-1.4\n%%EOF\n"), {QuadChar::kType_PDF}, {}},
        {"any other file by Audio/Video, never compressed", 50301, Place("notes.txt", text), {QuadChar::kType_FILE},
         {}},
        {"a PDF", 50302, Place("b.pdf", "%PDF-1.4\n%%EOF\n"), {QuadChar::kType_PDF}, {}},
    };
    for (const Case& c : cases) {
        Interactive();
        ScriptedUser::Queue(Choose(c.path, {{1053, 0}, {1054, 1}}));
        const DBError inserted = DoInsertFileCommand(Window(), c.command);
        ASSERT_FALSE(inserted.IsError()) << c.what << " " << inserted.GetError();
        EXPECT_EQ(Types(Active().GetData()), c.types) << c.what;
        // Leaves the container so that Interactive() enters it afresh for the next case.
        Active().Exit(false);
    }
}

// Three inserts into the same container: the first checks the reference box, the second leaves it
// alone and must still give a reference, and the third unchecks it. The third has to say so
// outright, because the remembered answer would otherwise apply.
TEST_F(ContainerInsertTest, APDFMayBeStoredAsAReferenceAndTheAnswerIsRemembered) {
    const std::string pdf = Place("c.pdf", "%PDF-1.4\n%%EOF\n");
    Interactive();
    ScriptedUser::Queue(Choose(pdf, {{1053, 1}}));
    ASSERT_FALSE(DoInsertFileCommand(Window(), 50302).IsError());
    EXPECT_TRUE(Types(Active().GetData()).empty());
    // A reference is kept as text. One made by the PDF command contains "image:", while those made
    // by InsertFile below begin with "file:".
    EXPECT_NE(Active().GetData().GetAsText().find(u"image:"), std::u16string::npos)
        << Active().GetData().GetAsText().ToUTF8();
    // The next PDF chooser starts with the box checked; unchecked, the PDF is embedded.
    ScriptedUser::Queue(Choose(pdf));
    ASSERT_FALSE(DoInsertFileCommand(Window(), 50302).IsError());
    EXPECT_TRUE(Types(Active().GetData()).empty());
    ScriptedUser::Queue(Choose(pdf, {{1053, 0}}));
    ASSERT_FALSE(DoInsertFileCommand(Window(), 50302).IsError());
    EXPECT_EQ(Types(Active().GetData()), std::vector<QuadChar>{QuadChar::kType_PDF});
}

TEST_F(ContainerInsertTest, InsertFileStoresAReferenceOrCompressesAsTheBoxesAndTheFilterSays) {
    const std::string notes = Place("notes.txt", std::string(4000, 'n'));
    using Filter = ContainerInsert::FileFilterSpec;
    // A filter left at its defaults lets the boxes decide. Storage 1 forces a reference and 2
    // forces embedding; compress 1 rules compression out and 2 forces it.
    Filter always;
    always.storage = 1;
    Filter never;
    never.storage = 2;
    never.compress = 2;
    Filter noCompress;
    noCompress.compress = 1;
    struct Case {
        const char* what;
        Filter fileFilter;
        std::vector<std::pair<int, int64_t>> boxes;
        std::vector<QuadChar> types; // empty: a reference
    };
    // The filter wins over the boxes, and a reference wins over compression. With "never", for
    // example, the user checks 1053 and unchecks 1054, but storage 2 still embeds the file and
    // compress 2 still compresses it, giving kType_ZLIB.
    const Case cases[] = {
        {"embedded", {}, {{1053, 0}}, {QuadChar::kType_FILE}},
        {"compressed", {}, {{1053, 0}, {1054, 1}}, {QuadChar::kType_ZLIB}},
        {"a reference", {}, {{1053, 1}}, {}},
        {"a reference is never compressed", {}, {{1053, 1}, {1054, 1}}, {}},
        {"a reference whatever the box says", always, {{1053, 0}}, {}},
        {"never a reference, always compressed", never, {{1053, 1}, {1054, 0}}, {QuadChar::kType_ZLIB}},
        {"never compressed, the box hidden", noCompress, {{1053, 0}, {1054, 1}}, {QuadChar::kType_FILE}},
    };
    for (const Case& c : cases) {
        ScriptedUser::Queue(Choose(notes, c.boxes));
        ASSERT_FALSE(ContainerInsert::InsertFile(*Window(), c.fileFilter, 1).IsError()) << c.what;
        EXPECT_EQ(Types(Active().GetData()), c.types) << c.what;
        // An empty type list alone would also fit a value that holds nothing, so the prefix
        // confirms that a reference was stored.
        if (c.types.empty()) {
            EXPECT_EQ(Active().GetData().GetAsText().substr(0, 5), u"file:") << c.what;
        }
    }
    // Cancel leaves the value as it was.
    const DBData before = Active().GetData();
    // Button 2 is Cancel. The value at this point is the file embedded by the last case, so
    // clearing it would show as a difference.
    ScriptedUser::Queue(Answer::Button(2));
    EXPECT_EQ(ContainerInsert::InsertFile(*Window(), {}, 1).GetError(), DBError::kUserCancel);
    EXPECT_EQ(Active().GetData(), before);
}

// Each entry gives two parts closed by a bar, the label with its patterns in brackets and then the
// patterns alone, and one more bar ends the list. The extensions mov and mp4 thus become
// "*.mov;*.mp4" in both parts. With no entries the menu falls back to all files.
TEST_F(ContainerInsertTest, TheDialogsTypeMenuFollowsTheFilterSpecsEntries) {
    ContainerInsert::FileFilterSpec fileFilter;
    EXPECT_EQ(ContainerInsert::GetFilterText(fileFilter), u"All Files (*.*)|*.*||");
    fileFilter.filters = {{u"Video", {u"mov", u"mp4"}}, {u"Sound", {u"wav"}}};
    EXPECT_EQ(ContainerInsert::GetFilterText(fileFilter), u"Video (*.mov;*.mp4)|*.mov;*.mp4|Sound (*.wav)|*.wav||");
}

TEST_F(ContainerInsertTest, LayoutModeOffersNoInsertAndRefusesOneRunAnyway) {
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EnablingQueries queries;
    // Answers that a PDF reader is present, so that its absence cannot be the reason a command is
    // disabled.
    queries.hasPDFReader = [] { return true; };
    // The queries outlive this test and must be put back at the end. The loop uses EXPECT rather
    // than ASSERT, so a failed check does not return before that happens.
    const EnablingQueries saved = GetEnablingQueries();
    SetEnablingQueries(queries);
    for (uint32_t command : {50216u, 50257u, 50301u, 50302u}) {
        EXPECT_FALSE(IsCommandEnabled(Window(), command, false)) << command;
        EXPECT_TRUE(DoInsertFileCommand(Window(), command).IsError()) << command;
    }
    SetEnablingQueries(saved);
}

TEST_F(ContainerInsertTest, ExportFieldContentsWritesTheFieldToTheChosenFileUnderItsOwnName) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Reads the latest transcript entry, so call it straight after the export whose suggested name
    // is wanted.
    const auto offered = [] { return ScriptedUser::GetTranscript().back().shown.text; };
    // A container gives back the file it holds, expanded when it was stored
    // compressed, and offers the file's own name.
    const std::string content(5000, 'q');
    ScriptedUser::Queue(Choose(Place("notes.txt", content), {{1053, 0}, {1054, 1}}));
    ASSERT_FALSE(ContainerInsert::InsertFile(*Window(), {}, 1).IsError());
    // Makes sure the stored form really is compressed; only then does the comparison of the
    // exported bytes show that the export expanded them.
    ASSERT_EQ(Types(Active().GetData()), std::vector<QuadChar>{QuadChar::kType_ZLIB});
    const std::string out = mFolder.Append("exported.bin");
    ScriptedUser::Queue(Answer::Path(out));
    ASSERT_FALSE(DoInsertFileCommand(Window(), 50217).IsError());
    EXPECT_EQ(offered(), u"notes.txt");
    EXPECT_EQ(read(out), content);

    // Cancel writes nothing; a folder that cannot be written names the path.
    const std::string cancelled = mFolder.Append("cancelled.bin");
    ScriptedUser::Queue(Answer::Button(2));
    EXPECT_EQ(ContainerInsert::ExportFieldContents(*Window()).GetError(), DBError::kUserCancel);
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    // The folder "missing" was never created, so the file cannot be written there.
    ScriptedUser::Queue(Answer::Path(mFolder.Append("missing/exported.bin")));
    EXPECT_EQ(ContainerInsert::ExportFieldContents(*Window()).GetError(), ContainerInsert::kFileNotWritten);

    // An empty container holds nothing to write.
    ASSERT_FALSE(Active().SetContainerData(DBData()).IsError());
    EXPECT_EQ(ContainerInsert::ExportFieldContents(*Window()).GetError(), ContainerInsert::kNotExportable);

    // A text field: its text in UTF-16LE after the byte-order mark.
    Active().Exit(false);
    ASSERT_FALSE(Window()->GotoObject(Field(u"City")->GetKey()).IsError());
    const Quarn::unistring city = Active().GetData().GetAsText();
    std::string expected("\xFF\xFE", 2);
    // Writes the low byte of each unit first: the letter A, 0x0041, becomes 41 00. The bytes are
    // appended as a list of characters, so zero bytes are kept.
    for (const char16_t unit : city) expected += {char(unit & 0xFF), char(unit >> 8)};
    const std::string text = mFolder.Append("city.txt");
    ScriptedUser::Queue(Answer::Path(text));
    ASSERT_FALSE(ContainerInsert::ExportFieldContents(*Window()).IsError());
    // A text field has no file name of its own to offer, unlike the container above.
    EXPECT_EQ(offered(), u"Untitled.txt");
    EXPECT_EQ(read(text), expected);

    // Nothing entered: no field to export.
    Active().Exit(false);
    EXPECT_EQ(ContainerInsert::ExportFieldContents(*Window()).GetError(), ContainerInsert::kNoFieldActive);
}

// A container that refers to a file exports a copy of that file under its
// name; once the file is gone the export fails naming it, and writes nothing.
TEST_F(ContainerInsertTest, ExportFieldContentsCopiesAReferencedFileOrNamesTheMissingOne) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string notes = Place("notes.txt", "referred to, not stored");
    ScriptedUser::Queue(Choose(notes, {{1053, 1}}));
    ASSERT_FALSE(ContainerInsert::InsertFile(*Window(), {}, 1).IsError());
    ASSERT_TRUE(Types(Active().GetData()).empty()) << "a reference, not the file";
    const std::string out = mFolder.Append("copy.txt");
    ScriptedUser::Queue(Answer::Path(out));
    ASSERT_FALSE(ContainerInsert::ExportFieldContents(*Window()).IsError());
    EXPECT_EQ(ScriptedUser::GetTranscript().back().shown.text, u"notes.txt");
    EXPECT_EQ(read(out), "referred to, not stored");

    // The same reference has just been exported successfully, so the deleted file is the only
    // thing that can make the next export fail.
    std::filesystem::remove(notes);
    const std::string again = mFolder.Append("again.txt");
    ScriptedUser::Queue(Answer::Path(again));
    const DBError missing = ContainerInsert::ExportFieldContents(*Window());
    EXPECT_EQ(missing.GetError(), ContainerDataAccessor::kFileMissing);
    const std::optional<Quarn::DBFileError> details = Quarn::DBFileError::Retrieve(missing);
    ASSERT_TRUE(details.has_value());
    // Both paths are normalised by their text alone, which works although the file is gone and
    // lets two spellings of the same path compare equal.
    EXPECT_EQ(std::filesystem::path(details->GetMiscString().ToUTF8()).lexically_normal(),
              std::filesystem::path(notes).lexically_normal());
    EXPECT_FALSE(std::filesystem::exists(again));
}

// The file chosen to replace is replaced only by a whole new one: a write cut
// short (the process may write no more than a few bytes to any file) leaves
// it as it was, with nothing beside it.
TEST_F(ContainerInsertTest, AWriteThatFailsKeepsTheFileItWasToReplace) {
    const std::string target = mFolder.Append("kept.bin");
    std::ofstream(target, std::ios::binary) << "old";
    const std::vector<uint8_t> bytes(5000, 'n');
    const auto read = [&] {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Counts what is in the folder, so a partial or temporary file left beside the target shows up
    // as a higher number.
    const auto files = [&] {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder.GetPath()))
            ++count;
        return count;
    };
    const size_t before = files();
    {
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the file size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored the write fails with an error instead, and that error is what the
        // test needs.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowers only the soft limit, which can be raised again afterwards without special rights.
        // The 5000 bytes to save run past 1000, so the write is cut short.
        small.rlim_cur = 1000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        Answer replace = Answer::Path(target);
        replace.replace = true;
        ScriptedUser::Queue(replace);
        const DBError error = ContainerInsert::SaveBinaryDataAs(bytes, u"kept.bin");
        // The limit and the signal handler apply to the whole process, so both are restored before
        // the checks that may report a failure.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(error.GetError(), ContainerInsert::kFileNotWritten);
    }
    EXPECT_EQ(read(), "old");
    EXPECT_EQ(files(), before);
    // The same save without the limit must succeed. The count stays as it was because kept.bin was
    // already there when it was taken.
    Answer replace = Answer::Path(target);
    replace.replace = true;
    ScriptedUser::Queue(replace);
    ASSERT_FALSE(ContainerInsert::SaveBinaryDataAs(bytes, u"kept.bin").IsError());
    EXPECT_EQ(read(), std::string(5000, 'n'));
    EXPECT_EQ(files(), before);
}
