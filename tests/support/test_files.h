#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A fresh folder removed after the test; Path() ends in "/".
class TempFolder {
public:
    TempFolder();
    QString Path() const;
    QString File(const QString& name) const { return Path() + name; }

private:
    QTemporaryDir dir_;
};

void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// The bytes of a small real PNG picture (2 x 2, red), for code that tells pictures by content.
QByteArray SmallPngBytes();

}  // namespace testing_support
