// editor-host: a stand-in for the host application, without Qt.
//
//   editor-host [--window] CALL [-- CALL]...
//   CALL:  users FOLDER [FILENAME]   |   html WORKFOLDER [DOCUMENT]
//
// Loads users.so or html.so from its own folder (a build folder) or, installed, from the project's
// plug-in folder beside it (../lib/pixmend/), and calls its EditorInterface once per CALL, in
// one process, the way a host does. Prints one line per call: the file name users handed back, or
// the document html edited. --window first opens a plain X11 window and passes its id as the host
// window. Exit status 0 when every call returned true, 1 when one did not, 2 for a usage error.

#include "include/editor_interface.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: editor-host [--window] CALL [-- CALL]...\n"
    "  CALL: users FOLDER [FILENAME] | html WORKFOLDER [DOCUMENT]\n";

std::string OwnFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    path[n] = '\0';
    std::string folder(path);
    return folder.substr(0, folder.rfind('/') + 1);
}

// Plug-ins stay loaded until the process ends, as the runtime they start expects.
void* LoadPlugin(const std::string& name)
{
    static std::map<std::string, void*> loaded;
    auto found = loaded.find(name);
    if (found != loaded.end())
        return found->second;
    // Beside the program first, so a build folder always runs its own plug-ins.
    const std::string file = name + ".so";
    std::string path = OwnFolder() + file;
    if (access(path.c_str(), F_OK) != 0)
        path = OwnFolder() + EDITORS_PLUGIN_FOLDER_FROM_BIN + file;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "editor-host: cannot load %s: %s\n", path.c_str(), dlerror());
        return nullptr;
    }
    loaded[name] = handle;
    return handle;
}

void* Export(void* plugin)
{
    void* function = dlsym(plugin, "EditorInterface");
    if (!function)
        std::fprintf(stderr, "editor-host: the plug-in has no EditorInterface\n");
    return function;
}

// A plain window standing for the host's main window.
struct HostWindow {
    Display* display = nullptr;
    Window window = 0;

    bool Open()
    {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "editor-host: --window needs an X display\n");
            return false;
        }
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0,
                                     BlackPixel(display, screen), WhitePixel(display, screen));
        XStoreName(display, window, "editor-host");
        XMapWindow(display, window);
        XSync(display, False);
        return true;
    }
    ~HostWindow()
    {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
};

// One call; returns false when it could not be made or returned false.
bool Call(const std::vector<std::string>& call, std::uintptr_t hostWindow)
{
    if (call.size() < 2 || call.size() > 3 || (call[0] != "users" && call[0] != "html")) {
        std::fputs(kUsage, stderr);
        return false;
    }
    void* plugin = LoadPlugin(call[0]);
    void* function = plugin ? Export(plugin) : nullptr;
    if (!function)
        return false;
    const char* folder = call[1].c_str();
    const char* file = call.size() > 2 ? call[2].c_str() : "";
    if (call[0] == "users") {
        const char* result = nullptr;
        const bool ok = reinterpret_cast<UsersEditorInterface>(function)(hostWindow, folder, file, &result);
        std::printf("%s\n", result ? result : "");
        std::fflush(stdout);
        return ok;
    }
    const bool ok = reinterpret_cast<HtmlEditorInterface>(function)(hostWindow, folder, file);
    std::printf("%s\n", file);
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::vector<std::string>> calls(1);
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        if (i == 1 && std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strcmp(argv[i], "--") == 0)
            calls.emplace_back();
        else
            calls.back().emplace_back(argv[i]);
    }
    for (const auto& call : calls) {
        if (call.size() < 2 || call.size() > 3 || (call[0] != "users" && call[0] != "html")) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }

    HostWindow host;
    if (window && !host.Open())
        return 1;
    bool allTrue = true;
    for (const auto& call : calls)
        allTrue = Call(call, window ? std::uintptr_t(host.window) : 0) && allTrue;
    return allTrue ? 0 : 1;
}
