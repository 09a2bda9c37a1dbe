// Answer files named after Windows devices, as a computer of another system may write them
// (con.ans from a Linux computer named con): the tally counts each as the file it is and the
// deletion removes it, on Windows as everywhere; the device is never opened.
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "questionnaire/definition.h"
#include "recording_display.h"
#include "support/test_support.h"
#include "tally/core/answer_listing.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"

namespace {

using test_support::SjisLines;

// Writes a file of the working folder whatever its name means to the system. On Windows the
// "\\?\" form of its full path reaches the file itself, where "con.ans" alone is the console.
void WriteFileItself(const std::string& name, const std::string& bytes) {
#ifdef _WIN32
    const std::wstring path = L"\\\\?\\" + std::filesystem::current_path().wstring() + L"\\" +
                              std::wstring(name.begin(), name.end());
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name << ": " << ::GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    ::CloseHandle(file);
#else
    test_support::WriteBytes(name, bytes);
#endif
}

std::vector<std::filesystem::path> FolderNames() {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename());
    }
    return names;
}

TEST(DeviceNames, AnswerFilesNamedAfterDevicesAreTalliedAndDeleted) {
    test_support::TemporaryWorkingFolder folder;
    const std::vector<std::string> devices = {"con.ans",  "CON .ans", "LPT1.ans", "NUL.ans",
                                              "COM1.ans", "AUX.ans",  "prn.ANS"};
    for (const std::string& name : devices) {
        WriteFileItself(name, SjisLines({name, "", "[Q1R]", "1", "0", "[END]"}));
    }
    test_support::WriteBytes("PC-01.ans", SjisLines({"PC-01", "", "[Q1R]", "0", "1", "[END]"}));
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ParseQuestionnaireDefinition(SjisLines(
                                          {"題", "説明", "", "[R]質問", "はい", "いいえ"})));
    tally_test::RecordingDisplay display;

    EXPECT_EQ(tally::RunTally(tables, display), devices.size() + 1);

    EXPECT_EQ(display.Calls.back(),
              tally_test::RecordingDisplay::Refresh(
                  1, {static_cast<std::int64_t>(devices.size()), 1, 0, 0, 0}));
    EXPECT_EQ(tables.AnswerTable.size(), devices.size() + 1);

    tally::DeleteAnswerFiles();

    EXPECT_EQ(FolderNames(),
              std::vector<std::filesystem::path>{test_support::FilePath(tally::ResultFileName())});
}

}  // namespace
