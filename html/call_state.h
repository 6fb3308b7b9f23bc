#pragma once

// The html plug-in's call state. One instance lives at module level for as long as the library is
// loaded; each call of EditorInterface overwrites what it uses, and each window creation recomputes
// the paths and flags. The remembered formatting values carry over from one call to the next.

#include <QString>

#include <cstdint>

namespace html {

struct CallState {
    // The texts the host passed in the last call.
    QString hostWorkFolder;
    QString hostDocument;

    // Computed at window creation. WorkFolder always ends in "/".
    QString WorkFolder;
    QString DocumentPath;
    bool CloseConfirmed = false;
    bool ShowBorders = true;

    // Last formatting values applied or shown; empty/unset until the first one.
    QString LastFontName;
    std::uint32_t LastForeColor = 0;  // 0x00BBGGRR
    std::uint32_t LastBackColor = 0x00FFFFFF;
    int LastFontSize = 0;  // 0: none yet; 1 to 7 otherwise
};

}  // namespace html
