// The users plug-in's export. One call is one editing run of the "Users List Editor" window.

#include "common/file_tokens.h"
#include "common/interface_texts.h"
#include "common/paths.h"
#include "common/plugin_runtime.h"
#include "include/editor_interface.h"
#include "users/main_form.h"

#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// The call state lives as long as the library; each call overwrites it. The name handed back
// points into handedBack, which stays valid until the next call.
users::CallState state;
QByteArray handedBack;

// Tokens continue one sequence over every call made while the library is loaded.
__attribute__((constructor)) void SeedOnLoad()
{
    common::SeedFileTokens();
}

bool RunWindow(std::uintptr_t hostWindow)
{
    QString why;
    if (!common::plugin::EnsureApplication(&why)) {
        std::fprintf(stderr, "users: cannot open the editor window: %s\n", why.toLocal8Bit().constData());
        return false;
    }
    // An empty folder ends the call before anything is touched; the name passed goes back unchanged.
    if (state.usersFolder.isEmpty())
        return true;

    common::LoadInterfaceTexts(common::text_profiles::kUsers, common::ProgramFilesFolder(common::ProgramFiles::Settings));
    struct ReleaseTexts {
        ~ReleaseTexts() { common::FreeInterfaceTexts(); }
    } releaseTexts;

    users::TMainForm form(state);
    if (!form.Usable()) {
        state.usersFileName = state.passedFileName;
        return true;
    }
    common::TranslateComponent(&form);
    std::unique_ptr<QWindow> host(common::plugin::AttachToHostWindow(&form, hostWindow));
    form.exec();
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool EditorInterface(std::uintptr_t hostWindow, const char* folder,
                                                                       const char* fileName,
                                                                       const char** resultFileName)
{
    return common::plugin::Guarded("users", [&] {
        state.usersFolder = common::plugin::HostText(folder);
        state.usersFileName = common::plugin::HostText(fileName);
        state.passedFileName = state.usersFileName;
        // Whatever happens below, the host gets a name: the one it passed (byte for byte), unless
        // the run changes it.
        const QByteArray passed(fileName ? fileName : "");
        handedBack = passed;
        if (resultFileName)
            *resultFileName = handedBack.constData();

        const bool ran = RunWindow(hostWindow);
        handedBack = state.usersFileName == state.passedFileName ? passed : state.usersFileName.toLocal8Bit();
        if (resultFileName)
            *resultFileName = handedBack.constData();
        return ran;
    });
}
