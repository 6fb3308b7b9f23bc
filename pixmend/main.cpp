// Pixmend: edits the picture named on the command line and saves it back in the format of its
// extension.

#include "common/file_tokens.h"
#include "common/interface_texts.h"
#include "common/paths.h"
#include "pixmend/main_window.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <exception>

#ifdef PIXMEND_HAVE_X11
#include <X11/Xlib.h>
#endif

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

// Qt ends in a fatal error (an abort and a core file) when the platform it would use has no display
// to connect to. Where that platform is X11, the display is tried first, so that the program can
// say why it cannot start and exit with status 1 instead. Empty when a window can be shown (or
// when another platform, chosen by the environment or "-platform", is left to Qt).
QString WhyNoDisplay(int argc, char** argv)
{
    QByteArray display = qgetenv("DISPLAY");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return {};
        if (std::strcmp(argv[i], "-display") == 0 && i + 1 < argc)
            display = argv[i + 1];
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    if (display.isEmpty())
        return QStringLiteral("there is no display to show a window on (DISPLAY is not set)");
#ifdef PIXMEND_HAVE_X11
    Display* connection = XOpenDisplay(display.constData());
    if (!connection)
        return QStringLiteral("cannot open display %1").arg(QString::fromLocal8Bit(display));
    XCloseDisplay(connection);
#endif
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (const QString why = WhyNoDisplay(argc, argv); !why.isEmpty()) {
        std::fprintf(stderr, "pixmend: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    common::SeedFileTokens();
    const QString folder = common::ExecutableFolder();
    common::LoadInterfaceTexts(common::text_profiles::kPixmend, folder);

    PixmendApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane Palisade Image Editor"));
    const QStringList arguments = QApplication::arguments();
    int status = 0;
    {
        pixmend::TForm1 window(arguments.size() > 1 ? arguments[1] : QString(), folder);
        common::TranslateComponent(&window);
        window.AfterTranslation();
        window.showMaximized();
        status = QApplication::exec();
    }
    common::FreeInterfaceTexts();
    return status;
}
