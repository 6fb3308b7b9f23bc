#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace pixmend {

// Opens a picture file dropped on a window: exactly one local file whose extension names a format
// the program reads. Anything else is not taken: the drag is refused, so the pointer shows that it
// cannot be dropped there, and nothing is said.
//
// The file is opened after the drop has finished, from the event loop: opening may ask whether to
// save or show an error, and a dialog inside the drop would hold up the program the file was
// dragged from until it is answered.
class DropOpen : public QObject {
    Q_OBJECT

public:
    using Opener = std::function<void(const QString& path)>;

    // Makes window accept drops and watches them; open runs with the dropped file's path.
    DropOpen(QWidget* window, Opener open);

    // The path of the one picture file data carries, or empty.
    static QString DroppedPicture(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Opener open_;
};

}  // namespace pixmend
