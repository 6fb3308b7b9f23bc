#pragma once

// Which local files a save may copy into the work folder. The host publishes that folder, and a
// fragment can come from anyone: an <img> naming a key file or an <a> naming a system file must
// not carry that file into it. A file is gathered only when it is of the kind its element needs and
// does not lie in or under a hidden folder; a refused file keeps its address and is reported.

#include <QString>
#include <QStringList>

namespace html {

// Why the file at path may not be copied for an <img>, or empty text when it may: it must be a
// regular file whose content is a picture (whatever its name says).
QString PictureRefusal(const QString& path);

// Why the file at path may not be copied for an <a>, or empty text when it may: a regular file of
// a kind that is published with pages (html, htm, pdf, txt, pictures, office documents).
QString LinkedFileRefusal(const QString& path);

// One line of the save's report: the address and the reason.
QString RefusalLine(const QString& address, const QString& reason);

// The message the save ends with when some files were not gathered; empty when all were.
QString RefusalMessage(const QStringList& lines);

}  // namespace html
