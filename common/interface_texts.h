#pragma once

#include <QFlags>
#include <QString>

class QObject;

namespace common {

// The interface text catalogue: a plain "name=value" file beside the running program that replaces
// any design-time interface text at run time. Lookups ignore letter case, the first line of a name
// wins, and an empty value changes nothing. While no catalogue is loaded every text stays as designed.

// The kinds of component whose texts the window walk replaces, one per row of the walk, in the
// order in which a component is tested against them. Each deliverable chooses the rows it knows; a
// component is given the first known row that matches it and nothing else.
enum class TextKind : unsigned {
    ComboBox = 1u << 1,         // a combo box: every entry, empty ones included
    ToolbarComboBox = 1u << 2,  // a combo box on a toolbar: every entry, empty ones included
    MultiColumnList = 1u << 3,  // a tree widget used as a multi-column list: each header section
    Toolbar = 1u << 4,          // a toolbar: caption and hint of each item on it
    PopupMenu = 1u << 5,        // a menu shown on its own: caption and hint of each item in it
    Submenu = 1u << 6,          // a menu inside a menu bar, menu or toolbar: caption and hint of each item
    ToolbarLabel = 1u << 7,     // a label on a toolbar: its caption, also when empty
    Control = 1u << 8,          // any other widget, windows included: its text and its tool tip
    MenuBarItem = 1u << 9,      // a menu bar: the caption of each of its items
};
Q_DECLARE_FLAGS(TextKinds, TextKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TextKinds)

// What a deliverable supplies: its catalogue's file name and the kinds its walk knows.
struct InterfaceTextProfile {
    const char* fileName;
    TextKinds kinds;
};

namespace text_profiles {
inline constexpr TextKinds kAllKinds = TextKinds::fromInt(0x3FE);
inline const InterfaceTextProfile kPixmend{"imgedit.res", kAllKinds & ~TextKinds(TextKind::MultiColumnList)};
inline const InterfaceTextProfile kHtml{"Editor.res", kAllKinds};
inline const InterfaceTextProfile kUsers{"Users.res", TextKind::ComboBox | TextKind::Control | TextKind::MenuBarItem};
}  // namespace text_profiles

// Creates the catalogue from profile.fileName in folder (a missing trailing "/" is added) and makes
// it the current one. A missing, unreadable or oversized file gives an empty catalogue: every text
// keeps its design-time form and nothing is reported.
void LoadInterfaceTexts(const InterfaceTextProfile& profile, const QString& folder);

// Releases the catalogue; afterwards none exists.
void FreeInterfaceTexts();

bool InterfaceTextsLoaded();

// The catalogue's value for text, or text itself when there is no catalogue or no non-empty value.
// Translate a format text before filling its placeholders.
QString TranslateText(const QString& text);

// The window walk: replaces the texts of component and, recursively, of everything it owns.
// Does nothing while no catalogue is loaded.
void TranslateComponent(QObject* component);

}  // namespace common
