// A file held open by another program (tests/support/hold_open.cpp): as a spreadsheet holds it,
// for reading, others allowed only to read; or shared with nobody, as a program that keeps a file
// to itself holds it. Windows only: elsewhere files have no share modes.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>

namespace test_support {

class HeldOpenElsewhere {
  public:
    enum class Sharing { ReadOnly, Nothing };

    // Starts the holding program and returns once it holds the file; throws when it cannot.
    explicit HeldOpenElsewhere(const std::filesystem::path& file,
                               Sharing sharing = Sharing::ReadOnly);
    // Lets go of the file and waits for the holding program to end.
    ~HeldOpenElsewhere();
    HeldOpenElsewhere(const HeldOpenElsewhere&) = delete;
    HeldOpenElsewhere& operator=(const HeldOpenElsewhere&) = delete;

  private:
    void LetGo();

    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;  // the program's standard input: closing it lets go of the file
};

}  // namespace test_support
#endif
