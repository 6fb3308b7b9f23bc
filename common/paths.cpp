#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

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
