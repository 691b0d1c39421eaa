/*
 * Checks that content is found by its path below a root, with or without the extension, and that
 * paths leading out of the root are refused. A folder on disk and a set of entries in memory
 * answer through one interface, so the refusals are run against both through the base pointer.
 * Misses and refusals give an empty result and a log line, which the tests read from a capture
 * opened before the call. The loader installed for the whole process is tested too, with static
 * state reset before and after.
 */
#include "platform/storage/resources.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/memory_resources.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using sb::FolderResources;
using sb::LogCapture;
using sb::MemoryResources;
using sb::Resources;

namespace {

const fs::path kContent = fs::path(STAGEBOOK_TEST_DIR) / "platform/storage/fixtures/content";

// The form of the path decides, not where it ends: "BGS/../BGS/BOSTON" would land inside the root
// again and is refused all the same.
const char* const kOutsidePaths[] = {
    "../secret", "BGS/../../secret", "BGS/../BGS/BOSTON", "..", "/etc/passwd", "BGS\\BOSTON",
};

}  // namespace

TEST(Resources, TextIsFoundWithOrWithoutItsExtension) {
    FolderResources resources(kContent);
    EXPECT_EQ(resources.LoadText("Languages/local_fr"), "msgid \"Play\"\nmsgstr \"Jouer\"\n\n");
    EXPECT_EQ(resources.LoadText("Languages/local_fr.txt"),
              resources.LoadText("Languages/local_fr"));
    EXPECT_EQ(resources.LoadText("chapter"), "{\"name\": \"template\"}\n");
    EXPECT_EQ(resources.LoadText("plain"), "plain");
    EXPECT_TRUE(resources.Exists("chapter"));
    EXPECT_TRUE(resources.Exists("BGS/BOSTON"));
    EXPECT_FALSE(resources.Exists("BGS"));  // a folder is not a resource
}

TEST(Resources, MissingResourceGivesEmptyResultAndALogLine) {
    FolderResources resources(kContent);
    LogCapture log;
    EXPECT_EQ(resources.LoadText("Languages/local_xx"), std::nullopt);
    EXPECT_TRUE(log.Contains("Resources: missing resource: Languages/local_xx"));
    EXPECT_EQ(resources.LoadSprite("BGS/NOWHERE"), nullptr);
    EXPECT_TRUE(log.Contains("Resources: missing resource: BGS/NOWHERE"));
    EXPECT_EQ(resources.ResolveFile("BGS/NOWHERE"), "");
    EXPECT_FALSE(resources.Exists("BGS/NOWHERE"));
    // The empty path is a plain miss and does not name the root folder.
    EXPECT_EQ(resources.LoadText(""), std::nullopt);
}

TEST(Resources, PicturesAreMeasuredAndCachedByPath) {
    FolderResources resources(kContent);
    sb::SpriteRef boston = resources.LoadSprite("BGS/BOSTON");
    ASSERT_NE(boston, nullptr);
    // The sprite keeps the path it was asked for, without extension; the real file name has to
    // come from ResolveFile.
    EXPECT_EQ(boston->path, "BGS/BOSTON");
    EXPECT_EQ(boston->width, 3);
    EXPECT_EQ(boston->height, 2);
    // Compares the sprites themselves, not their sizes: the second load must hand back the one
    // already made.
    EXPECT_EQ(resources.LoadSprite("BGS/BOSTON"), boston);

    sb::SpriteRef logo = resources.LoadSprite("BGS/LOGO");  // found as LOGO.svg
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width, 4);
    EXPECT_EQ(logo->height, 5);

    LogCapture log;
    // The file exists, so this is logged as unreadable and not as missing.
    EXPECT_EQ(resources.LoadSprite("BGS/BROKEN"), nullptr);
    EXPECT_TRUE(log.ContainsText("Resources: unreadable picture BGS/BROKEN"));
}

TEST(Resources, HeaderSizesAgreeWithDecodingAndOtherPicturesAreDecoded) {
    sb::testing::ScratchFolder scratch;
    // The sides differ, 7 by 5, so that a swapped width and height would show.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_RGBA32);
    std::filesystem::create_directories(scratch.path() / "UI");
    ASSERT_EQ(IMG_SavePNG(s, (scratch.path() / "UI/dot.png").c_str()), 0);
    SDL_FreeSurface(s);
    scratch.Write("UI/px.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12px\" height=\"9px\"><rect width=\"12\" height=\"9\"/></svg>");
    // With no width or height given, the size can only come from the viewBox.
    scratch.Write("UI/box.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 30 20\"><rect width=\"30\" height=\"20\"/></svg>");
    FolderResources resources(scratch.path());
    for (const char* path : {"UI/dot", "UI/px", "UI/box"}) {
        sb::SpriteRef sprite = resources.LoadSprite(path);
        ASSERT_NE(sprite, nullptr) << path;
        // The decoder is the yardstick: the size that LoadSprite reports has to equal that of the
        // decoded surface, or pictures would be laid out with the wrong shape.
        SDL_Surface* decoded = IMG_Load(resources.ResolveFile(path).c_str());
        ASSERT_NE(decoded, nullptr) << path;
        EXPECT_EQ(sprite->width, decoded->w) << path;
        EXPECT_EQ(sprite->height, decoded->h) << path;
        SDL_FreeSurface(decoded);
    }
}

TEST(Resources, ResolveFileGivesTheAbsoluteFileForTheFrontend) {
    FolderResources resources(kContent);
    fs::path file = resources.ResolveFile("BGS/BOSTON");
    EXPECT_TRUE(file.is_absolute());
    // Both sides are canonical, so the comparison holds even when the test folder itself is
    // reached through a link.
    EXPECT_EQ(file, fs::canonical(kContent / "BGS/BOSTON.png"));
    EXPECT_EQ(fs::path(resources.ResolveFile("Languages/local_fr")).filename(), "local_fr.txt");
}

TEST(Resources, PathsThatLeaveTheRootAreRefusedWithALogLine) {
    FolderResources folder(kContent);
    MemoryResources memory;
    // With this entry present, a loader that merely dropped the dots from "../secret" would find
    // something and fail the test.
    memory.AddText("secret", "s");
    for (Resources* resources :
         {static_cast<Resources*>(&folder), static_cast<Resources*>(&memory)}) {
        for (const char* path : kOutsidePaths) {
            LogCapture log;
            EXPECT_EQ(resources->LoadText(path), std::nullopt) << path;
            EXPECT_EQ(resources->LoadSprite(path), nullptr) << path;
            EXPECT_FALSE(resources->Exists(path)) << path;
            EXPECT_EQ(resources->ResolveFile(path), "") << path;
            const std::string line =
                std::string("Resources: refused path outside the content root: ") + path;
            // Four calls give four equal lines: each call logs its own refusal, and none adds a
            // "missing resource" line.
            EXPECT_EQ(log.lines(), std::vector<std::string>(4, line)) << path;
        }
    }
    LogCapture log;
    // Ten characters with a zero byte after "plain". Cut off there, the path would name a resource
    // that exists, so the check has to see the whole string; the log writes the zero byte as \x00.
    EXPECT_EQ(folder.LoadText(std::string("plain\0.png", 10)), std::nullopt);
    EXPECT_TRUE(log.Contains("Resources: refused path outside the content root: plain\\x00.png"));
}

TEST(Resources, SymbolicLinksMayNotLeadOutOfTheRoot) {
    sb::testing::ScratchFolder scratch;
    scratch.Write("outside/secret.txt", "secret");
    scratch.Write("root/inside.txt", "inside");
    // A link to a file and a link to a folder both lead out, while the third stays inside the
    // root. Links are thus judged by where they lead and not refused as such.
    fs::create_symlink(scratch.path() / "outside/secret.txt", scratch.path() / "root/link.txt");
    fs::create_directory_symlink(scratch.path() / "outside", scratch.path() / "root/dir");
    fs::create_symlink("inside.txt", scratch.path() / "root/alias.txt");

    FolderResources resources(scratch.path() / "root");
    LogCapture log;
    EXPECT_EQ(resources.LoadText("link"), std::nullopt);
    // The request was for "link", but the line names "link.txt": the extension is added before the
    // link is judged.
    EXPECT_TRUE(log.Contains("Resources: refused path outside the content root: link.txt"));
    EXPECT_EQ(resources.LoadText("dir/secret.txt"), std::nullopt);
    EXPECT_TRUE(log.Contains("Resources: refused path outside the content root: dir/secret.txt"));
    EXPECT_EQ(resources.ResolveFile("dir/secret"), "");
    EXPECT_EQ(resources.LoadText("alias"), "inside");
}

TEST(Resources, MemoryResourcesFollowTheSameExtensionRules) {
    MemoryResources resources;
    resources.AddText("Languages/local_de.txt", "de");
    resources.AddText("Chapters/enChapter1.json", "{}");
    resources.AddSprite("BGS/PARK.png", 8, 6);
    EXPECT_EQ(resources.LoadText("Languages/local_de"), "de");
    EXPECT_EQ(resources.LoadText("Chapters/enChapter1"), "{}");
    sb::SpriteRef park = resources.LoadSprite("BGS/PARK");
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(park->path, "BGS/PARK");
    EXPECT_EQ(park->width, 8);
    EXPECT_TRUE(resources.Exists("BGS/PARK"));
    // The entry exists but has no file behind it, so an empty answer from ResolveFile does not
    // prove that a resource is missing.
    EXPECT_EQ(resources.ResolveFile("BGS/PARK"), "");
    LogCapture log;
    EXPECT_EQ(resources.LoadText("Languages/local_xx"), std::nullopt);
    EXPECT_TRUE(log.Contains("Resources: missing resource: Languages/local_xx"));
}

TEST(Resources, CurrentIsAnEmptyLoaderUntilOneIsInstalled) {
    sb::StaticState::ResetAll();
    // Current() can be used without a null check even before a loader is installed; the one it
    // gives then finds nothing.
    ASSERT_NE(Resources::Current(), nullptr);
    EXPECT_EQ(Resources::Current()->LoadText("plain"), std::nullopt);
    MemoryResources memory;
    memory.AddText("plain", "memory");
    Resources::Install(&memory);
    EXPECT_EQ(Resources::Current()->LoadText("plain"), "memory");
    // Takes the local loader out again before it goes out of scope.
    sb::StaticState::ResetAll();
    EXPECT_NE(Resources::Current(), &memory);
    EXPECT_EQ(Resources::Current()->LoadText("plain"), std::nullopt);
}

TEST(Resources, MissingContentRootIsLoggedAndEverythingIsMissing) {
    LogCapture log;
    // Construction succeeds without the folder: the problem is logged here, and later lookups are
    // ordinary misses.
    FolderResources resources(kContent / "no-such-folder");
    EXPECT_TRUE(log.ContainsText("Resources: content root not found: "));
    EXPECT_EQ(resources.LoadText("plain"), std::nullopt);
}
