#pragma once

// The html plug-in's call state. One instance lives at module level for as long as the library is
// loaded; each call of EditorInterface overwrites what it uses, and each window creation recomputes
// the paths and flags. The remembered formatting values carry over from one call to the next.

#include <QString>

namespace html {

// The encoding a fragment file is in: read from its bytes, written back the same way.
enum class FragmentEncoding { Utf8, Windows1252 };

struct CallState {
    // The texts the host passed in the last call.
    QString hostWorkFolder;
    QString hostDocument;

    // Computed at window creation. WorkFolder always ends in "/".
    QString WorkFolder;
    QString DocumentPath;
    bool CloseConfirmed = false;
    bool ShowBorders = true;
    // The encoding the document was read in, and so is written in; UTF-8 for a new document.
    FragmentEncoding DocumentEncoding = FragmentEncoding::Utf8;

    // Last formatting values applied or shown by the state tick; empty or 0 until the first one.
    // The colours are colour texts ("#RRGGBB").
    QString LastFontName;
    QString LastForeColor;
    QString LastBackColor;
    int LastFontSize = 0;  // 1 to 7 once set

    // The uniqueID of the table, picture, link and cell last shown in their panels by the state
    // tick; empty while none is shown. A panel is filled again only when another element becomes
    // current, so what the user types into it survives the polling.
    QString LastTableId;
    QString LastImageId;
    QString LastLinkId;
    QString LastCellId;
};

}  // namespace html
