/*
 * Checks how fetches of local files are queued, carried out and answered, and how the file helpers
 * treat folders, writes and the data path. Get only queues a request; Pump reads the file and
 * fills the request in, so the tests hold on to the request and look at it before or after a pump.
 * The queue is shared by the whole process, so the fixture resets static state around each test.
 * Files come from a scratch folder or from the fixed content folder.
 */
#include "platform/storage/fetcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/files.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using sb::Fetcher;
using sb::Files;
using sb::LogCapture;

namespace {

const fs::path kContent = fs::path(STAGEBOOK_TEST_DIR) / "platform/storage/fixtures/content";

class FetcherTest : public ::testing::Test {
  protected:
    // A fetch left in the queue by an earlier test would otherwise raise PendingCount here and be
    // completed by this test's pump.
    void SetUp() override { sb::StaticState::ResetAll(); }
    void TearDown() override { sb::StaticState::ResetAll(); }
    sb::testing::ScratchFolder data;
};

}  // namespace

TEST_F(FetcherTest, FetchCompletesOnlyAtTheNextPump) {
    data.Write("en/CHAPTER1.txt", "{\"passages\": []}");
    // The importer glues the data folder after "file:///", which gives four slashes.
    auto request = Fetcher::Get("file:///" + data.str() + "/en/CHAPTER1.txt");
    EXPECT_FALSE(request->isDone());
    // A waiting fetch reads as empty text, just as an empty file would, so isDone() is what tells
    // the two apart.
    EXPECT_EQ(request->text(), "");
    EXPECT_EQ(Fetcher::PendingCount(), 1u);
    Fetcher::Pump();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "{\"passages\": []}");
    EXPECT_EQ(request->sprite(), nullptr);
    EXPECT_EQ(Fetcher::PendingCount(), 0u);
}

TEST_F(FetcherTest, FileIsReadWhenThePumpRunsNotWhenTheFetchStarts) {
    auto request = Fetcher::Get("file://" + data.str() + "/late.txt");
    // The file appears only after Get, so a fetch that opened it early would end in "file not
    // found".
    data.Write("late.txt", "written after the fetch began");
    Fetcher::Pump();
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "written after the fetch began");
}

TEST_F(FetcherTest, BadAddressesFinishWithAnErrorAndALogLine) {
    struct Case {
        std::string url;
        std::string error;
    };
    // Two kinds of error are expected: a proper file address that finds nothing names the local
    // path, and an address that cannot name a local file is repeated as it was given.
    const std::string missing = data.str() + "/en/CHAPTER9.txt";
    const Case cases[] = {
        {"file://" + missing, "file not found: " + missing},
        {"file:///" + data.str(), "file not found: " + data.str()},  // a folder
        {"http://example.org/CHAPTER1.txt", "not a file address: http://example.org/CHAPTER1.txt"},
        {"file://server/share/x.txt", "not a file address: file://server/share/x.txt"},
        {"", "not a file address: "},
        {"file:", "not a file address: file:"},
        {"file:///tmp/a%00b", "not a file address: file:///tmp/a%00b"},
    };
    for (const auto& c : cases) {
        // A new capture per case, so that a line logged for one address cannot satisfy the check
        // for the next.
        LogCapture log;
        auto request = Fetcher::Get(c.url);
        Fetcher::Pump();
        // A failed fetch still counts as done; a caller that waits on isDone() must then look at
        // error().
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->text(), "");
        EXPECT_EQ(request->sprite(), nullptr);
        EXPECT_TRUE(log.Contains("Fetcher: " + c.error));
    }
}

TEST_F(FetcherTest, PicturesComeWithTheirSize) {
    auto png = Fetcher::Get("file://" + (kContent / "BGS/BOSTON.png").string());
    auto svg = Fetcher::Get("file://" + (kContent / "BGS/LOGO.svg").string());
    auto broken = Fetcher::Get("file://" + (kContent / "BGS/BROKEN.png").string());
    LogCapture log;
    Fetcher::Pump();
    ASSERT_NE(png->sprite(), nullptr);
    EXPECT_EQ(png->sprite()->width, 3);
    EXPECT_EQ(png->sprite()->height, 2);
    // A fetched sprite carries the full path of its file.
    EXPECT_EQ(png->sprite()->path, (kContent / "BGS/BOSTON.png").string());
    ASSERT_NE(svg->sprite(), nullptr);
    EXPECT_EQ(svg->sprite()->width, 4);
    // A ".png" that is not a PNG is still a file: its text is there, its picture is not.
    EXPECT_EQ(broken->error(), "");
    EXPECT_EQ(broken->text(), "not a picture\n");
    EXPECT_EQ(broken->sprite(), nullptr);
}

TEST_F(FetcherTest, FileAddressesNameTheirLocalFile) {
    struct Case {
        const char* url;
        const char* path;
    };
    // The scheme matches in either case, "localhost" counts as no host, and a doubled leading
    // slash becomes one. Percent escapes are decoded: "a%2Fb" gives "a/b", while "%zz" is no hex
    // pair and stays as written. An empty result means the address names no local file.
    const Case cases[] = {
        {"file:///data/en/CHAPTER1.txt", "/data/en/CHAPTER1.txt"},
        {"file:////data/en/CHAPTER1.txt", "/data/en/CHAPTER1.txt"},
        {"FILE:///data/x", "/data/x"},
        {"file://localhost/data/x", "/data/x"},
        {"file:///My%20Games/a%2Fb", "/My Games/a/b"},
        {"file:///50%25 off/%zz", "/50% off/%zz"},
        {"file:///", "/"},
        {"file://data/x", ""},
        {"files:///data/x", ""},
        {"/data/x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Fetcher::FilePathOf(c.url), c.path) << c.url;
}

TEST_F(FetcherTest, ResetDropsFetchesThatNeverCompleted) {
    // The request outlives its place in the queue: after the reset it can still be asked, but the
    // pump no longer knows of it, so it stays unfinished.
    auto request = Fetcher::Get("file:///nowhere");
    sb::StaticState::ResetAll();
    EXPECT_EQ(Fetcher::PendingCount(), 0u);
    Fetcher::Pump();
    EXPECT_FALSE(request->isDone());
}

TEST_F(FetcherTest, FoldersAreTestedAndCreatedWithTheirParents) {
    const std::string nested = data.str() + "/NativeAds/a/b";
    EXPECT_FALSE(Files::DirectoryExists(nested));
    EXPECT_TRUE(Files::CreateDirectory(nested));
    EXPECT_TRUE(Files::DirectoryExists(nested));
    EXPECT_TRUE(Files::CreateDirectory(nested));  // already there
    data.Write("file", "x");
    EXPECT_FALSE(Files::DirectoryExists(data.str() + "/file"));
    LogCapture log;
    // "file" is a regular file, so no folder can be made beneath it.
    EXPECT_FALSE(Files::CreateDirectory(data.str() + "/file/sub"));
    EXPECT_TRUE(log.ContainsText("Files: cannot create folder "));
    EXPECT_FALSE(Files::DirectoryExists(""));
    EXPECT_FALSE(Files::CreateDirectory(""));
}

TEST_F(FetcherTest, WrittenFilesReplaceTheOldOneWhole) {
    const std::string file = data.str() + "/template.json";
    EXPECT_TRUE(Files::WriteFile(file, "first"));
    // The length 7 is passed because of the zero byte in the middle; taken as a C string the text
    // would end at "sec".
    EXPECT_TRUE(Files::WriteFile(file, std::string("sec\0ond", 7)));
    EXPECT_EQ(Files::ReadFile(file), std::string("sec\0ond", 7));
    // One entry in the folder means the two writes left no temporary or backup file beside the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 1);
    LogCapture log;
    EXPECT_FALSE(Files::WriteFile(data.str() + "/no/such/folder/x", "x"));
    EXPECT_TRUE(log.ContainsText("Files: cannot write "));
    EXPECT_EQ(Files::ReadFile(data.str() + "/none"), std::nullopt);
}

TEST_F(FetcherTest, PersistentDataPathFollowsXdgAndCanBeOverridden) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv gave.
    const std::string saved = savedXdg ? savedXdg : "";
    setenv("XDG_DATA_HOME", "/xdg/data/", 1);
    EXPECT_EQ(Files::PersistentDataPath(), "/xdg/data/stagebook");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    const std::string fallback = Files::PersistentDataPath();
    EXPECT_TRUE(fallback.ends_with("/.local/share/stagebook")) << fallback;
    Files::SetPersistentDataPath(data.str() + "/");
    EXPECT_EQ(Files::PersistentDataPath(), data.str());
    // A path set by hand outlives the reset; it takes an empty path to return to the one worked
    // out from the environment.
    sb::StaticState::ResetAll();
    EXPECT_EQ(Files::PersistentDataPath(), data.str());
    Files::SetPersistentDataPath("");
    EXPECT_EQ(Files::PersistentDataPath(), fallback);
    // The checks above are EXPECTs, which do not leave the test, so the environment is put back
    // even when one fails.
    if (savedXdg) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}
