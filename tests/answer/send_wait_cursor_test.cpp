// A send shows the wait cursor from the system's first answer on: the computer name and every
// file call of the write, any of which a share that stalls may hold; the boxes (the question
// about characters that cannot be sent, "送信しました") have the usual cursor. This program
// replaces the C library's gethostname, lstat, open and rename to see the cursor at each call.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QString>
#include <cstdarg>
#include <string>
#include <vector>

#include "answer/answer_window.h"
#include "support/cursor_recording_boxes.h"
#include "support/test_support.h"
#include "support/window_test_fixture.h"

namespace {

using test_support::WaitCursorShown;

struct SystemCall {
    std::string Call;
    bool WaitCursor;
};
// Where the calls are recorded while a test watches them.
std::vector<SystemCall>* watched = nullptr;

// The working folder's files have relative names; the toolkit's own (fonts...) absolute ones.
void Record(const char* call, const char* path) {
    if (watched != nullptr && (path == nullptr || path[0] != '/')) {
        watched->push_back({call, WaitCursorShown()});
    }
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int gethostname(char* name, size_t size) {
    Record("gethostname", nullptr);
    static const auto next = Next<int (*)(char*, size_t)>("gethostname");
    return next(name, size);
}

extern "C" int lstat(const char* path, struct stat* status) {
    Record("lstat", path);
    static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
    return next(path, status);
}

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    Record("open", path);
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

extern "C" int rename(const char* from, const char* to) {
    Record("rename", to);
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

namespace {

class SendWaitCursor : public test_support::WindowTest<TForm1, test_support::CursorRecordingBoxes> {
  protected:
    // The calls of one send.
    std::vector<SystemCall> Send() {
        std::vector<SystemCall> calls;
        watched = &calls;
        EXPECT_TRUE(Click(QStringLiteral("Button1")));
        watched = nullptr;
        return calls;
    }
};

TEST_F(SendWaitCursor, ShownFromTheComputerNameToTheLastFileCallAndNeverOverABox) {
    test_support::WriteBytes(
        "data.txt", test_support::SjisLines({"題", "説明", "名前", "[R]質問", "はい", "いいえ"}));
    Open();
    for (const bool askFirst : {false, true}) {
        if (askFirst) {
            // A character without a CP932 form: the question comes before anything is sent.
            ASSERT_TRUE(TypeInto(QStringLiteral("Ename"), QStringLiteral("はなこ\u2661")));
            messages.NextConfirmation = true;
        }
        const std::vector<SystemCall> calls = Send();
        ASSERT_FALSE(calls.empty()) << askFirst;
        EXPECT_EQ(calls.front().Call, "gethostname") << askFirst;
        bool renamed = false;
        for (const SystemCall& call : calls) {
            EXPECT_TRUE(call.WaitCursor) << call.Call << ", " << askFirst;
            renamed = renamed || call.Call == "rename";
        }
        EXPECT_TRUE(renamed) << askFirst;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the usual cursor afterwards";
    }
    ASSERT_EQ(messages.Shown.size(), 3u);
    EXPECT_EQ(messages.Shown[0].Text, QStringLiteral("送信しました"));
    EXPECT_EQ(messages.Shown[1].BoxKind, test_support::ShownMessage::Kind::Confirmation);
    EXPECT_EQ(messages.Shown[2].Text, QStringLiteral("送信しました"));
    EXPECT_EQ(messages.WaitCursorOverBoxes, (std::vector<bool>{false, false, false}));
}

}  // namespace
