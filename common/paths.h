#pragma once

#include <QString>

// Folders as the editors name them: always written with a trailing "/".
namespace common {

// The folder of the running process's executable, with a trailing separator. Inside a plug-in this
// is the host's folder, not the plug-in's; it works before any QCoreApplication exists. Empty when
// the executable cannot be found.
QString ExecutableFolder();

// folder with a "/" appended unless it already ends in one; an empty text stays empty.
QString WithTrailingSeparator(const QString& folder);

// What a program writes for itself: its settings (INI files, colour files) and the catalogues read
// with them, or files it may lose at any time (the undo snapshots in "Temp").
enum class ProgramFiles { Settings, Cache };

// The folder, with a trailing "/", where the running program keeps its files of this kind; see the
// overload below. Works inside a plug-in (the host's executable decides) and before any
// QCoreApplication exists.
QString ProgramFilesFolder(ProgramFiles kind);

// Where a program whose executable lies in executableFolder, named programName, keeps its files of
// this kind: executableFolder itself while the program runs from a folder it may write in and that
// is not an installed copy (a build folder, a copied folder), so such a copy stays self-contained;
// otherwise the user's folder for the kind ($XDG_CONFIG_HOME or $XDG_CACHE_HOME, by default
// ~/.config and ~/.cache) + "/" + programName + "/", created when missing. An installed copy uses
// the user's folders even where its folder is writable (root, a prefix in the home folder), so the
// settings of each user stay apart and out of the system's folders.
QString ProgramFilesFolder(ProgramFiles kind, const QString& executableFolder, const QString& programName);

// True when executableFolder is the program folder of an installed copy: the project's plug-in
// folder lies at its installed place relative to it (../lib/pixmend/ under the usual layout).
bool IsInstalledProgramFolder(const QString& executableFolder);

// Creates folder and every missing parent. True when the folder exists afterwards.
bool CreateFolderWithParents(const QString& folder);

}  // namespace common
