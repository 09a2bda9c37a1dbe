#include "handler_guard.h"

#include <QDir>

#include "questionnaire/platform/platform.h"

namespace window_common {

namespace {

// The error's text with a quoted value cut to what a window shows, so that the box still
// says what is wrong with it (a value line may be megabytes long).
QString ErrorBoxTextToShow(const std::exception& error) {
    if (const auto* notAnInteger = dynamic_cast<const questionnaire::NotAnIntegerError*>(&error)) {
        const QString value = ShownText(notAnInteger->Text());
        return FromCp932(
            questionnaire::ErrorBoxText(questionnaire::NotAnIntegerText(ToCp932(value))));
    }
    return ShownText(questionnaire::ErrorBoxText(questionnaire::ErrorText(error)));
}

// The error's text, and on a line of its own the file it came from, if one: its name, or its
// full path in the working folder ("C:\授業\data.txt").
QString ErrorBoxTextWithFile(const std::exception& error) {
    QString text = ErrorBoxTextToShow(error);
    if (const auto* inFile = dynamic_cast<const questionnaire::FailureInFile*>(&error)) {
        const std::string utf8 = questionnaire::platform::FileNameToUtf8(inFile->FileName());
        QString name = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        if (inFile->Naming() == questionnaire::FileNaming::InWorkingFolder) {
            name = QDir::toNativeSeparators(QDir::current().absoluteFilePath(name));
        }
        text += QLatin1Char('\n');
        text += Bounded(name);
    }
    return text;
}

}  // namespace

void ShowErrorBox(MessageBoxes& messages, const QString& applicationTitle,
                  const std::exception& error) {
    try {
        messages.ShowError(applicationTitle, ErrorBoxTextWithFile(error));
    } catch (...) {
        // Showing the error failed as well (out of memory); nothing more can be said.
    }
}

}  // namespace window_common
