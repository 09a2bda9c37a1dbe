// control_points PROGRAM [WIDTHxHEIGHT@PERCENT]: opens the window of PROGRAM (Dovrel or Sumvik)
// as the program opens it in the current folder, on Qt's offscreen platform, and prints where
// the scripts that drive the real programs click (control_point_list.h), one point a line:
//   PROGRAM X Y NAME
// X and Y count the system's pixels from the top-left corner of the window's client area. The
// screen is 1920 x 1080 at 100 % unless given: on a smaller or scaled screen the window opens
// fitted into it, as the real program does, and its points move with it.
#include <QApplication>
#include <QByteArray>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "answer/answer_program.h"
#include "support/control_point_list.h"
#include "tally/window/tally_program.h"

namespace {

constexpr int kBaseDpi = 96;

struct Screen {
    int Width = 1920;
    int Height = 1080;
    int Percent = 100;
};

bool ParseScreen(const char* text, Screen& screen) {
    char end = 0;
    return std::sscanf(text, "%dx%d@%d%c", &screen.Width, &screen.Height, &screen.Percent, &end) ==
               3 &&
           screen.Width > 0 && screen.Height > 0 && screen.Percent > 0;
}

int PrintPoints(const char* program, QWidget& window) {
    window.show();
    QApplication::processEvents();
    const double scale = window.windowHandle()->devicePixelRatio();
    for (const test_support::ControlPoint& point : test_support::ControlPoints(window)) {
        std::printf("%s %ld %ld %s\n", program, std::lround(point.Point.x() * scale),
                    std::lround(point.Point.y() * scale), point.Name.toUtf8().constData());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Screen screen;
    if (argc < 2 || argc > 3 || (argc == 3 && !ParseScreen(argv[2], screen))) {
        std::fprintf(stderr, "usage: control_points Dovrel|Sumvik [WIDTHxHEIGHT@PERCENT]\n");
        return 2;
    }
    const std::string program = argv[1];
    const auto run = program == "Dovrel"   ? RunAnswerProgram
                     : program == "Sumvik" ? RunTallyProgram
                                           : nullptr;
    if (run == nullptr) {
        std::fprintf(stderr, "control_points: no program %s\n", argv[1]);
        return 2;
    }
    // Qt parts the platform's options at ":", so the file goes by a name without a drive
    // letter, in the current folder; Qt scales by the logical dots per inch, as on Windows.
    const std::string configuration = "control-points-screen.json";
    std::ofstream(configuration, std::ios::binary)
        << "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " << screen.Width
        << ", \"height\": " << screen.Height
        << ", \"logicalDpi\": " << kBaseDpi * screen.Percent / 100
        << ", \"logicalBaseDpi\": " << kBaseDpi << "}]}";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + configuration.c_str());
    int qtArgc = 1;
    return run(qtArgc, argv, [&](QWidget& window) {
        std::remove(configuration.c_str());
        return PrintPoints(argv[1], window);
    });
}
