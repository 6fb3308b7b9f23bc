#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace common {

QString ExecutableFolder()
{
    // /proc/self/exe names the main program even when called from a library that the host loaded,
    // and needs no QCoreApplication (which a plug-in may not have yet).
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return WithTrailingSeparator(QFile::decodeName(exe.parent_path().native().c_str()));
}

QString ProgramFilesFolder(ProgramFiles kind)
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const QString programName = error ? QStringLiteral("pixmend") : QFile::decodeName(exe.filename().native().c_str());
    return ProgramFilesFolder(kind, ExecutableFolder(), programName);
}

QString ProgramFilesFolder(ProgramFiles kind, const QString& executableFolder, const QString& programName)
{
    const QString own = WithTrailingSeparator(executableFolder);
    if (!own.isEmpty() && !IsInstalledProgramFolder(own) && access(QFile::encodeName(own).constData(), W_OK) == 0)
        return own;
    const QStandardPaths::StandardLocation location =
        kind == ProgramFiles::Settings ? QStandardPaths::GenericConfigLocation : QStandardPaths::GenericCacheLocation;
    const QString folder = WithTrailingSeparator(QStandardPaths::writableLocation(location)) + programName + u'/';
    // A folder that cannot be made shows up as a failed write of the file that needs it.
    CreateFolderWithParents(folder);
    return folder;
}

bool IsInstalledProgramFolder(const QString& executableFolder)
{
    return !executableFolder.isEmpty() &&
           QFileInfo(WithTrailingSeparator(executableFolder) + QStringLiteral(EDITORS_PLUGIN_FOLDER_FROM_BIN)).isDir();
}

QString WithTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

bool CreateFolderWithParents(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

}  // namespace common
