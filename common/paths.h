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

// Creates folder and every missing parent. True when the folder exists afterwards.
bool CreateFolderWithParents(const QString& folder);

}  // namespace common
