#pragma once

#include <QByteArray>

#include <functional>
#include <string>

namespace testing_support {

// A save of one file: writes its bytes to path and gives "saved", or the text of the error it
// raised. It runs in a child process, possibly as another user, so it must not touch the test's
// state.
using SaveCall = std::function<std::string(const std::string& path)>;

// Runs save against a table of files a save must respect: a read-only file, another user's file
// saved by root, a symbolic link and a link to a link, a full disk and a read-only file system.
// Each row runs in a child process as an ordinary user where the permission bits matter (the
// child switches to "nobody" when the test runs as root); rows that need root to set up (another
// user, mounting a small file system) are skipped with a message otherwise. Each row asserts the
// file's bytes (written when the save succeeds, else the old ones), its owner, its permissions,
// that a link is still the same link, that no temporary file is left, and the message's reason.
// The saved file's name ends in extension (with its dot), for saves that choose by it.
void ExpectSavesKeepWhatTheFileIs(const SaveCall& save, const QByteArray& written, const std::string& extension = ".bin");

}  // namespace testing_support
