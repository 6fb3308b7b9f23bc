#include "common/paths.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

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
