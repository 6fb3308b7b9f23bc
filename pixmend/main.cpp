// Pixmend: edits the picture named on the command line and saves it back in the format of its
// extension.

#include "common/display.h"
#include "common/file_tokens.h"
#include "common/interface_texts.h"
#include "common/paths.h"
#include "pixmend/main_window.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// A command that fails with an exception nobody caught ends there; its text is shown and the
// program goes on.
class PixmendApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), applicationDisplayName(), QString::fromUtf8(e.what()));
        } catch (...) {
            QMessageBox::critical(activeWindow(), applicationDisplayName(), QStringLiteral("Unexpected failure"));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt would abort with a core file where it cannot show a window; say why and stop instead.
    if (const QString why = common::WhyNoDisplay(argc, argv); !why.isEmpty()) {
        std::fprintf(stderr, "pixmend: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    common::SeedFileTokens();
    // Beside the program in a build or copied folder, in the user's folders when installed.
    const QString folder = common::ProgramFilesFolder(common::ProgramFiles::Settings);
    const QString cacheFolder = common::ProgramFilesFolder(common::ProgramFiles::Cache);
    common::LoadInterfaceTexts(common::text_profiles::kPixmend, folder);

    std::optional<PixmendApplication> started;
    {
        const common::DisplayStartGuard guard("pixmend");
        started.emplace(argc, argv);
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane Palisade Image Editor"));
    // An installed copy's desktop entry and icon, so a desktop shows the window under them.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.corvane.pixmend"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.corvane.pixmend")));
    const QStringList arguments = QApplication::arguments();
    int status = 0;
    {
        pixmend::TForm1 window(arguments.size() > 1 ? arguments[1] : QString(), folder, cacheFolder);
        common::TranslateComponent(&window);
        window.AfterTranslation();
        window.showMaximized();
        status = QApplication::exec();
    }
    common::FreeInterfaceTexts();
    return status;
}
