/*
 * The one export of each editor plug-in (html.so and users.so), for authors of host applications.
 *
 * Load the plug-in with dlopen() from the host's folder and look the function up by name with
 * dlsym(). Call it on the host's user interface thread; it runs the editor window modally and
 * returns when the user has closed it. It is not re-entrant: make one call at a time.
 *
 * Texts are zero-terminated 8-bit text in the locale's encoding (UTF-8 on current systems); a null
 * pointer counts as an empty text. The plug-in copies them and never writes or frees them.
 *
 * hostWindow is the native window id of the host's main window (an X11 window id) or 0. When it is
 * not 0 the editor window is kept above it as its transient window.
 *
 * The plug-in runs Qt inside the host: if the process has no QApplication, the first call creates
 * one and keeps it as long as the plug-in stays loaded, so do not unload a plug-in between calls.
 * No exception or other failure crosses into the host; a call that could not run returns false.
 *
 * Settings and the interface text catalogues ("Editor.res", "Users.res") are read from the folder
 * of the host's executable, not from the plug-in's folder.
 */
#ifndef EDITOR_INTERFACE_H
#define EDITOR_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * html.so: edits the HTML fragment file documentPath; pictures and linked pages are gathered into
 * workFolder when the fragment is saved. Returns true when the editor ran.
 */
typedef bool (*HtmlEditorInterface)(uintptr_t hostWindow, const char* workFolder, const char* documentPath);

/*
 * users.so: edits the users file fileName inside folder (created when missing): lines of a user
 * name, a TAB and a password, each ending in CR LF. An empty fileName asks for a new, unused name.
 * When the window has closed, *resultFileName receives the name of the users file:
 *   OK:      the file was written; the name passed, or the new name when none was passed.
 *   Cancel:  nothing was written; the name passed (empty when none was passed).
 * An empty folder ends the call at once with the name passed. *resultFileName is never null; the
 * text belongs to the plug-in and stays valid until the next call or until the plug-in is unloaded,
 * so copy it. Returns true when the editor ran.
 */
typedef bool (*UsersEditorInterface)(uintptr_t hostWindow, const char* folder, const char* fileName,
                                     const char** resultFileName);

#ifdef __cplusplus
}
#endif

#endif /* EDITOR_INTERFACE_H */
