#pragma once

// Putting a picture into the document and writing the attributes the "Image" panel sets. The rules
// that need no engine (the alignment names, the source address) are separate so they can be
// checked on their own.

#include <QString>
#include <QStringList>

#include <optional>

namespace html {

class Engine;

// The alignment values an image's align attribute takes, in order; the panel's list shows them as
// its items. The value written is always taken from here by the list's index, never from the
// list's (possibly translated) text.
const QStringList& ImageAlignNames();

// The value an image's align attribute gets for the list's selected index: the name at that index
// when the list shows a text, else empty (also for an index outside the names).
QString ImageAlignValue(int index, bool listHasText);

// The source given to the engine for a picture: an absolute local path as a file:// address, so
// that "#", "?" and "%" in file names reach the file and read back as the same path; anything
// else (a web address, a file:// address) as it stands.
QString FileAddress(const QString& pathOrUrl);

// What the panel writes on the picture.
struct ImageSettings {
    QString path;  // the picture's full path (or address)
    QString alt;
    QString align;
    int hspace = 0;
    int vspace = 0;
};

// Puts the picture at the caret (or in place of the element selected as an object), leaves it
// selected as an object and sets alt, align, hspace and vspace on it, in that order. Answers the
// picture's uniqueID, or nothing when no picture was put in. Throws common::Error on an engine
// failure.
std::optional<QString> InsertImage(Engine& engine, const ImageSettings& settings);

}  // namespace html
