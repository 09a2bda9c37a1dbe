// A tally and a deletion show the wait cursor while they run, and only then: an error box or a
// question has the usual cursor. This program replaces the C library's opendir, rename and
// unlink, the calls through which a tally or a deletion lists the folder (its first file call:
// a share that stalls may hold it), a tally writes the result file and a deletion removes the
// answer files, to see the cursor at those moments.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/cursor_recording_boxes.h"
#include "support/test_support.h"
#include "support/window_test_fixture.h"
#include "tally/window/tally_window.h"

namespace {

using test_support::CursorRecordingBoxes;
using test_support::WaitCursorShown;

struct FileCall {
    std::string Name;
    bool WaitCursor;
};
// Where the calls are recorded while a test watches them.
std::vector<FileCall>* watchedRenames = nullptr;
std::vector<FileCall>* watchedUnlinks = nullptr;
std::vector<FileCall>* watchedListings = nullptr;

void Record(std::vector<FileCall>* calls, const char* name) {
    if (calls != nullptr) {
        calls->push_back({name, WaitCursorShown()});
    }
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" DIR* opendir(const char* name) {
    Record(watchedListings, name);
    static const auto next = Next<DIR* (*)(const char*)>("opendir");
    return next(name);
}

extern "C" int rename(const char* from, const char* to) {
    Record(watchedRenames, to);
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    Record(watchedRenames, to);
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromFolder, from, toFolder, to);
}

extern "C" int unlink(const char* name) {
    Record(watchedUnlinks, name);
    static const auto next = Next<int (*)(const char*)>("unlink");
    return next(name);
}

extern "C" int unlinkat(int folder, const char* name, int flags) {
    Record(watchedUnlinks, name);
    static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
    return next(folder, name, flags);
}

namespace {

using test_support::SjisLines;

// The calls made while `action` runs.
std::vector<FileCall> Watch(std::vector<FileCall>*& watched, const std::function<void()>& action) {
    std::vector<FileCall> calls;
    watched = &calls;
    action();
    watched = nullptr;
    return calls;
}

// The atomic writer's temporary files start with a dot.
bool IsTemporary(const std::string& name) {
    return std::filesystem::path(name).filename().string().starts_with('.');
}

class WaitCursor : public test_support::WindowTest<tally::TForm1, CursorRecordingBoxes> {
  protected:
    const QString kTallyButton = QStringLiteral("Button1");
    const QString kDeleteButton = QStringLiteral("Button2");
};

TEST_F(WaitCursor, ShownWhileATallyOrADeletionRunsAndNeverOverABox) {
    test_support::WriteBytes("data.txt",
                             SjisLines({"題", "説明", "", "[R]質問", "はい", "いいえ"}));
    for (const char* computer : {"PC-01", "PC-02"}) {
        test_support::WriteBytes(std::string(computer) + ".ans",
                                 SjisLines({computer, "", "[Q1R]", "1", "0", "[END]"}));
    }
    Open();
    const auto tally = [this] { EXPECT_TRUE(Click(kTallyButton)); };
    const auto remove = [this] { EXPECT_TRUE(Click(kDeleteButton)); };

    // The listing, the first file call of a tally and of a deletion, has the wait cursor.
    std::vector<FileCall> listings = Watch(watchedListings, tally);
    ASSERT_FALSE(listings.empty());

    // The tally writes the result file: renamed over the old one with the wait cursor shown.
    const std::vector<FileCall> renames = Watch(watchedRenames, tally);
    int resultFiles = 0;
    for (const FileCall& call : renames) {
        if (!IsTemporary(call.Name)) {
            ++resultFiles;
            EXPECT_TRUE(call.WaitCursor) << call.Name;
        }
    }
    EXPECT_EQ(resultFiles, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the usual cursor afterwards";

    // No: nothing runs, so no wait cursor. Yes: the answer files go with the wait cursor
    // shown, after the question was asked with the usual one.
    messages.NextConfirmation = false;
    EXPECT_TRUE(Watch(watchedUnlinks, remove).empty());
    messages.NextConfirmation = true;
    const std::size_t tallyListings = listings.size();
    watchedListings = &listings;
    const std::vector<FileCall> unlinks = Watch(watchedUnlinks, remove);
    watchedListings = nullptr;
    EXPECT_GT(listings.size(), tallyListings);
    for (const FileCall& call : listings) {
        EXPECT_TRUE(call.WaitCursor) << call.Name;
    }
    int answerFiles = 0;
    for (const FileCall& call : unlinks) {
        // An answer file is removed by its own name, or under the name it was set aside with
        // to make sure it is the one listed.
        if (call.Name.find(".ans") != std::string::npos) {
            ++answerFiles;
            EXPECT_TRUE(call.WaitCursor) << call.Name;
        }
    }
    EXPECT_EQ(answerFiles, 2);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A tally that fails shows its error with the usual cursor.
    test_support::WriteBytes("PC-03.ans", SjisLines({"PC-03", "", "[Q1R]", "abc"}));
    tally();
    ASSERT_EQ(messages.Shown.size(), 3u);
    EXPECT_EQ(messages.Shown[2].BoxKind, test_support::ShownMessage::Kind::Error);
    EXPECT_EQ(messages.WaitCursorOverBoxes, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
