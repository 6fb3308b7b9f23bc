#pragma once

// The editor window's own settings, kept beside the host executable: the "Editor" section of
// editor.ini (window bounds, maximised state, guide borders) and Colors.res (the colour dialog's
// sixteen custom colours). Plain functions on the file contents, so they are tested without a window.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace common {
class IniFile;
}

namespace html {

inline constexpr char kEditorSection[] = "Editor";

// What the "Editor" section holds.
struct EditorWindowSettings {
    bool maximized = false;
    // The bounds as written: left, top, width, height. When read for a maximised window these are
    // not read (the window keeps its design-time normal bounds) and stay empty.
    QRect bounds;
    bool showBorder = true;
};

// Reads the "Editor" section. A maximised window reads none of the bounds. Otherwise the width and
// height default to 800 × 600 and are held to minimumSize (as the window will hold them), and the
// edges default to the centre of screenSize for that size, each halved toward zero. Values that are
// not whole numbers read as their defaults.
EditorWindowSettings ReadEditorSettings(const common::IniFile& ini, const QSize& screenSize, const QSize& minimumSize);

// Writes X, Y, Width, Height, Maximized and ShowBorder, in that order, into the "Editor" section.
void WriteEditorSettings(common::IniFile& ini, const EditorWindowSettings& settings);

// A custom colour slot: a colour laid out 0x00BBGGRR, or kNoCustomColor for an empty slot.
inline constexpr std::int32_t kNoCustomColor = -1;
inline constexpr int kCustomColorCount = 16;
using CustomColorSlots = std::array<std::int32_t, kCustomColorCount>;

// The name of slot i (0 to 15) in Colors.res: "ColorA" to "ColorP".
QString CustomColorName(int slot);

// Colors.res as the list of "name=value" lines it holds. Only the sixteen colour lines are
// ever changed; any other line is written back as it was read.
class CustomColorFile {
public:
    // Reads path when it exists. A file that exists but cannot be read is never overwritten by
    // Save, so a damaged or foreign file is not replaced by an empty one.
    void Load(const QString& path);

    // Each slot's line read as a hexadecimal number, or kNoCustomColor when the line is missing,
    // empty or not a hexadecimal number of at most 32 bits.
    CustomColorSlots Slots() const;

    // Sets all sixteen lines from the slots, each as at least six upper-case hexadecimal digits
    // (an empty slot as "FFFFFFFF"). A line that exists is replaced in place; a missing one is added
    // at the end.
    void SetSlots(const CustomColorSlots& colors);

    // Writes the lines (each followed by CR LF) to path, atomically; no lines give an empty file.
    // Throws common::Error when it cannot be written. Does nothing when the file was unreadable.
    void Save(const QString& path) const;

    const QStringList& Lines() const { return lines_; }

private:
    qsizetype IndexOfName(const QString& name) const;

    QStringList lines_;
    bool unreadable_ = false;
};

}  // namespace html
