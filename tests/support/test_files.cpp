/*
 * Temporary folders and whole-file read and write helpers for tests. Failures are recorded with
 * ADD_FAILURE, so the test carries on rather than stopping.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace testing_support {

TempFolder::TempFolder()
{
    if (!dir_.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
}

// The trailing slash lets File() join a name directly.
QString TempFolder::Path() const { return dir_.path() + u'/'; }

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // On failure the test is marked failed and empty bytes are returned.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

QByteArray SmallPngBytes()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The PNG is encoded into memory through a QBuffer, without touching disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace testing_support
