// Answer files whose names mean something else to Windows, as a computer of another system may
// write them. Named after a device (con.ans from a Linux computer named con): the tally counts
// each as the file it is and the deletion removes it, on Windows as everywhere; the device is
// never opened. Named with a character code page 932 cannot hold ("PC-é.ans"): never taken for
// the name Windows would make of it ("PC-e.ans"), which is another pupil's file.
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
#include <set>
#include <string>
#include <vector>

#include "questionnaire/definition.h"
#include "questionnaire/platform/platform.h"
#include "recording_display.h"
#include "support/test_support.h"
#include "tally/core/answer_listing.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"

namespace {

using test_support::SjisLines;

// Writes a file of the working folder, named in UTF-8, whatever its name means to the system. On
// Windows the "\\?\" form of its full path reaches the file itself, where "con.ans" alone is the
// console.
void WriteFileItself(const std::string& name, const std::string& bytes) {
#ifdef _WIN32
    std::wstring wideName(name.size(), L'\0');
    wideName.resize(static_cast<std::size_t>(::MultiByteToWideChar(
        CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), wideName.data(),
        static_cast<int>(wideName.size()))));
    ASSERT_FALSE(wideName.empty()) << name;
    const std::wstring path =
        L"\\\\?\\" + std::filesystem::current_path().wstring() + L"\\" + wideName;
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
    const std::vector<std::string> devices = {"con.ans", "CON .ans",   "LPT1.ans",
                                              "NUL.ans", "COM1.ans",   "AUX.ans",
                                              "prn.ANS", "CONIN$.ans", "conout$.ans"};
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

// Names that Windows, converting with best fit, would make into a name of code page 932: each
// with the name it would become, which another computer's file has.
struct BentName {
    std::string Bent;
    std::string Into;
};
const std::vector<BentName> kBentNames = {
    {"PC-\u00e9.ans", "PC-e.ans"},         // é
    {"PC-\u00c5.ans", "PC-A.ans"},         // Å
    {"COM\u00b9.ans", "COM1.ans"},         // ¹: a device as well
    {"PC-\u301c1.ans", "PC-\uff5e1.ans"},  // 〜 WAVE DASH, whose CP932 bytes read as ～
    {"PC-\u22122.ans", "PC-\uff0d2.ans"},  // − MINUS SIGN, read as －
};

std::set<std::string> FolderUtf8Names() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace(name.begin(), name.end());
    }
    return names;
}

TEST(DeviceNames, ANameCodePage932CannotHoldIsNeverTakenForAnother) {
    test_support::TemporaryWorkingFolder folder;
    // Each look-alike's file answers choice 1, each bent name's file choice 2.
    for (const auto& [bent, into] : kBentNames) {
        WriteFileItself(into, SjisLines({"a", "", "[Q1R]", "1", "0", "[END]"}));
        WriteFileItself(bent, SjisLines({"b", "", "[Q1R]", "0", "1", "[END]"}));
    }
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ParseQuestionnaireDefinition(SjisLines(
                                          {"題", "説明", "", "[R]質問", "はい", "いいえ"})));
    tally_test::RecordingDisplay display;
    const auto pairs = static_cast<std::int64_t>(kBentNames.size());
    std::set<std::string> left = {questionnaire::platform::FileNameToUtf8(tally::ResultFileName())};
#ifdef _WIN32
    // Such a name cannot be opened again by a text of code page 932: it is passed over, and stays.
    const std::int64_t bentCounted = 0;
    for (const BentName& name : kBentNames) {
        left.insert(name.Bent);
    }
#else
    // The file system's bytes are the name itself.
    const std::int64_t bentCounted = pairs;
#endif

    EXPECT_EQ(tally::RunTally(tables, display), static_cast<std::size_t>(pairs + bentCounted));
    EXPECT_EQ(display.Calls.back(),
              tally_test::RecordingDisplay::Refresh(1, {pairs, bentCounted, 0, 0, 0}));

    tally::DeleteAnswerFiles();
    EXPECT_EQ(FolderUtf8Names(), left);
    // What is left stops no later tally.
    EXPECT_EQ(tally::RunTally(tables, display), 0u);
}

}  // namespace
