// The html plug-in's export. One call is one editing run of the "Palisade 2 Text Editor" window.

#include "common/interface_texts.h"
#include "common/paths.h"
#include "common/plugin_runtime.h"
#include "html/call_state.h"
#include "html/editor_form.h"
#include "html/engine.h"
#include "include/editor_interface.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// The call state lives as long as the library: the host's texts and the remembered formatting
// values carry from one call to the next.
html::CallState state;

bool RunWindow(std::uintptr_t hostWindow)
{
    // The editing page's scheme must be known before the web engine starts, and Chromium refuses
    // to start as root with its sandbox.
    html::RegisterEditorScheme();
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool hostRunsQt = QCoreApplication::instance() != nullptr;
    QString why;
    if (!common::plugin::EnsureApplication(&why)) {
        std::fprintf(stderr, "html: cannot open the editor window: %s\n", why.toLocal8Bit().constData());
        return false;
    }
    // The plug-in's own application has an empty title, so the window and the message boxes carry
    // their own captions only (Qt would otherwise add the program's name). A host's application
    // keeps the title the host gave it.
    if (!hostRunsQt)
        QGuiApplication::setApplicationDisplayName(QStringLiteral(""));

    // editor.ini, Colors.res, Editor.res and "Temp": beside the host, or in the user's folder of an
    // installed host.
    const QString programFolder = common::ProgramFilesFolder(common::ProgramFiles::Settings);
    common::LoadInterfaceTexts(common::text_profiles::kHtml, programFolder);
    struct ReleaseTexts {
        ~ReleaseTexts() { common::FreeInterfaceTexts(); }
    } releaseTexts;

    // The host's window outlives the editor window that is transient for it.
    std::unique_ptr<QWindow> host;
    html::TEditorForm form(state, programFolder);
    common::TranslateComponent(&form);
    host.reset(common::plugin::AttachToHostWindow(&form, hostWindow));
    form.ShowModal();
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool EditorInterface(std::uintptr_t hostWindow, const char* workFolder,
                                                                       const char* documentPath)
{
    return common::plugin::Guarded("html", [&] {
        state.hostWorkFolder = common::plugin::HostText(workFolder);
        state.hostDocument = common::plugin::HostText(documentPath);
        return RunWindow(hostWindow);
    });
}
