#include "common/paths.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

TEST(Paths, ExecutableFolderIsTheProgramsFolderWithASeparator)
{
    const QString folder = common::ExecutableFolder();
    EXPECT_TRUE(folder.endsWith(u'/'));
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

TEST(Paths, ExecutableFolderFromInsideAPluginIsTheHostsFolder)
{
    void* plugin = dlopen(FOLDER_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    using Probe = const char* (*)();
    auto probe = reinterpret_cast<Probe>(dlsym(plugin, "ProbeExecutableFolder"));
    ASSERT_NE(probe, nullptr) << dlerror();
    EXPECT_EQ(QString::fromUtf8(probe()), common::ExecutableFolder());
    dlclose(plugin);
}

// Sets XDG_CONFIG_HOME and XDG_CACHE_HOME to folders of the test for its lifetime.
class UserFolders {
public:
    explicit UserFolders(const TempFolder& temp)
        : config_(temp.File("config")), cache_(temp.File("cache")),
          oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldCache_(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_));
    }
    ~UserFolders()
    {
        Restore("XDG_CONFIG_HOME", oldConfig_);
        Restore("XDG_CACHE_HOME", oldCache_);
    }
    QString Folder(common::ProgramFiles kind) const { return kind == common::ProgramFiles::Settings ? config_ : cache_; }

private:
    static void Restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QString config_, cache_;
    QByteArray oldConfig_, oldCache_;
};

class ProgramFilesFolderTest : public testing::TestWithParam<common::ProgramFiles> {};

// A program run from a folder it may write in, not installed (a build folder): everything stays
// beside it, and no user folder is made.
TEST_P(ProgramFilesFolderTest, AWritableProgramFolderKeepsTheFiles)
{
    TempFolder temp;
    const UserFolders user(temp);
    ASSERT_TRUE(common::CreateFolderWithParents(temp.File("build/bin")));
    EXPECT_EQ(common::ProgramFilesFolder(GetParam(), temp.File("build/bin"), "pixmend"), temp.File("build/bin/"));
    EXPECT_EQ(common::ProgramFilesFolder(GetParam(), temp.File("build/bin/"), "pixmend"), temp.File("build/bin/"));
    EXPECT_FALSE(QFileInfo::exists(user.Folder(GetParam())));
}

// An installed copy (the plug-in folder at its place beside bin/) uses the user's folder for the
// kind, named after the program and created, even though its folder is writable here.
TEST_P(ProgramFilesFolderTest, AnInstalledCopyUsesTheUsersFolder)
{
    TempFolder temp;
    const UserFolders user(temp);
    const QString bin = temp.File("usr/bin/");
    ASSERT_TRUE(common::CreateFolderWithParents(bin + QStringLiteral(EDITORS_PLUGIN_FOLDER_FROM_BIN)));
    EXPECT_TRUE(common::IsInstalledProgramFolder(bin));
    const QString folder = common::ProgramFilesFolder(GetParam(), bin, "editor-host");
    EXPECT_EQ(folder, user.Folder(GetParam()) + "/editor-host/");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(bin).entryList(QDir::Files).size(), 0);
}

// A folder the user may not write in (a copy unpacked into a read-only place) uses the user's
// folder too. Root may write anywhere, so the case cannot be set up as root.
TEST_P(ProgramFilesFolderTest, AReadOnlyProgramFolderUsesTheUsersFolder)
{
    TempFolder temp;
    const UserFolders user(temp);
    const QString bin = temp.File("opt/bin");
    ASSERT_TRUE(common::CreateFolderWithParents(bin));
    ASSERT_TRUE(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
    const bool writable = access(QFile::encodeName(bin).constData(), W_OK) == 0;
    if (!writable) {
        EXPECT_EQ(common::ProgramFilesFolder(GetParam(), bin, "pixmend"), user.Folder(GetParam()) + "/pixmend/");
    }
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (writable)
        GTEST_SKIP() << "this user may write into a read-only folder (root)";
}

TEST(Paths, TheBuildFoldersProgramIsNotAnInstalledCopy)
{
    EXPECT_FALSE(common::IsInstalledProgramFolder(common::ExecutableFolder()));
    EXPECT_FALSE(common::IsInstalledProgramFolder(""));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramFilesFolderTest,
                         testing::Values(common::ProgramFiles::Settings, common::ProgramFiles::Cache),
                         [](const testing::TestParamInfo<common::ProgramFiles>& info) {
                             return info.param == common::ProgramFiles::Settings ? "Settings" : "Cache";
                         });

TEST(Paths, TrailingSeparatorIsAddedOnce)
{
    EXPECT_EQ(common::WithTrailingSeparator("/a/b"), "/a/b/");
    EXPECT_EQ(common::WithTrailingSeparator("/a/b/"), "/a/b/");
    EXPECT_EQ(common::WithTrailingSeparator("/"), "/");
    EXPECT_EQ(common::WithTrailingSeparator(""), "");
}

TEST(Paths, CreatesAFolderWithItsParents)
{
    TempFolder temp;
    const QString deep = temp.File("one/two/three/four");
    EXPECT_TRUE(common::CreateFolderWithParents(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(common::CreateFolderWithParents(deep)) << "an existing folder is fine";
}

TEST(Paths, CreatingAFolderWhereAFileIsFails)
{
    TempFolder temp;
    WriteBytes(temp.File("file"), "x");
    EXPECT_FALSE(common::CreateFolderWithParents(temp.File("file")));
    EXPECT_FALSE(common::CreateFolderWithParents(temp.File("file/below")));
    EXPECT_FALSE(common::CreateFolderWithParents(""));
}

}  // namespace
