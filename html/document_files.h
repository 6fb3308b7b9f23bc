#pragma once

// The rules of the html editor that need no engine: where the document and its companion files
// live, how the engine's URLs turn back into paths, how the engine's mark-up is normalised for the
// file, and the colour and pixel texts of the window's controls. Pure functions over their
// arguments; only GetWorkFolder touches the file system (it creates the folder) and
// UniqueWorkFileName looks at it.

#include "html/call_state.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace html {

// The host's work-folder text, or executableFolder + "Temp" when it is empty, with a trailing "/".
// The folder is created with any missing parents.
QString GetWorkFolder(const QString& hostWorkFolder, const QString& executableFolder);

// The host's document text, or a fresh "New Text.html" name in workFolder when it is empty.
QString GetDocumentPath(const QString& hostDocument, const QString& workFolder);

// The plain file name that a path or URL names, safe for a file in the work folder: the part after
// the last "/" or "\", never empty, "." or "..". A name with nothing usable becomes "file".
QString WorkFileNameOf(const QString& pathOrUrl);

// workFolder + the file name of pathOrUrl, with "[1]", "[2]"... before the extension while that
// name is taken by an existing file (or a directory, or is reservedPath: the document itself must
// never become the target of a copy).
QString UniqueWorkFileName(const QString& pathOrUrl, const QString& workFolder,
                           const QString& reservedPath = QString());

// Hexadecimal digits as a number. Throws common::Error on an empty text, any other character or
// a value beyond 32 bits.
uint32_t HexToInt(const QString& text);

// An href or src as the engine reports it, back to a plain URL, "#name" or local path: percent
// escapes decoded (a decoded "%" never starts a new escape), the editing page's address before
// "#name" removed, "scheme://" removed where a "/" follows ("file:///a/b" gives "/a/b").
// Throws common::Error when a "%" is followed by two characters that are not hexadecimal digits.
QString CleanUrl(const QString& url);

// The folder part of a path: everything up to and including the last "/" (empty when none).
QString FolderPart(const QString& path);

// The engine's mark-up with its upper-case tag names lowered (only tags whose rest holds letters,
// digits and - " ' = blank # : ; / .), then strong/em/strike without attributes turned into b/i/s.
QString NormalizeMarkup(const QString& markup);

// A fragment file's text: read as UTF-8 when the bytes are valid UTF-8, else as Windows-1252 (the
// 8-bit encoding such fragments were written in), so no byte is ever replaced by U+FFFD. NUL bytes
// are dropped and the rest kept. Each line (ended by CR LF, LF or CR, the last one needing none)
// is followed by CR LF.
struct FragmentText {
    QString text;
    FragmentEncoding encoding = FragmentEncoding::Utf8;
};
FragmentText DecodeFragment(QByteArrayView bytes);

// Text in an encoding: a character the encoding cannot hold becomes a numeric character reference
// ("&#8364;"), which the page reads back as the same character.
QByteArray EncodeFragmentText(const QString& text, FragmentEncoding encoding);

// The text a fragment file holds for the editing div's mark-up, with line ends as LF: normalised,
// the div's trailing line ends dropped (loading adds one per line, so they would pile up one save
// after another). The source view shows this text.
QString FragmentMarkup(const QString& innerHtml);

// The bytes of a fragment file for the editing div's mark-up: FragmentMarkup with line ends as
// CR LF and a final CR LF, in the encoding the document was read in.
QByteArray FragmentFileBytes(const QString& innerHtml, FragmentEncoding encoding = FragmentEncoding::Utf8);

// 0x00BBGGRR to "#RRGGBB".
QString ColorToHtml(uint32_t color);

// The engine's colour number (0x00BBGGRR) to "#RRGGBB"; empty text for an empty or null value.
// Throws common::Error when the value is not a number.
QString EngineColorToHtml(const QVariant& value);

// "#RRGGBB" (the "#" optional, characters after the sixth ignored) to 0x00BBGGRR; fallback for a
// text shorter than 7 characters. Throws common::Error when the digits are not hexadecimal.
uint32_t HtmlToColor(const QString& text, uint32_t fallback);

// "200 px" to 200: every " px" (any case) and every blank removed, the rest read as a signed whole
// number; 0 when it is not one.
int PixelTextToInt(const QString& text);

}  // namespace html
