#pragma once

// Pieces the editor's docking panels and toolbars are built from: the side panel frame with its
// scrolling client area and centred apply bar, headings, labelled fields, spin edits, size units
// and their menus, and the way size fields and alignment lists show and give their values.

#include "common/panel_widgets.h"

#include <QDockWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractSpinBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QToolButton;
class QAction;
class QVBoxLayout;

namespace html {

// Every docking panel is this wide when docked at a side and when floating.
inline constexpr int kPanelWidth = 220;

// A bold heading line of a group of fields.
using common::PanelHeading;

// A spin edit named name, limited to minimum..maximum, showing value followed by suffix
// (" px" for a size in pixels, empty for a plain number).
QSpinBox* SpinEdit(const QString& name, int minimum, int maximum, int value, const QString& suffix,
                   QWidget* parent);

// A drop-down list (not editable) named name holding items, with no entry chosen.
QComboBox* DropDownList(const QString& name, const QStringList& items, QWidget* parent);

// A button choosing a file, showing a folder glyph. Its hint holds the chosen file's full path;
// the button never shows it as a tool tip.
QToolButton* FileChoiceButton(const QString& name, QWidget* parent);

// Calls accepted when the user presses Enter in edit: the edit's text is then accepted as it stands.
void OnTextAccepted(QAbstractSpinBox* edit, QObject* context, std::function<void()> accepted);

// The unit a size field shows after its number: "px", "%" or none ("auto").
enum class SizeUnit { Pixels, Percent, None };

// The unit as the size field writes it: "px", "%" or empty.
QString SizeUnitText(SizeUnit unit);
// Shows the field's number with the unit after one blank (or alone); the number stays the same.
void SetSizeUnit(QSpinBox* field, SizeUnit unit);
SizeUnit SizeUnitOf(const QSpinBox* field);

// Puts text into a spin edit's field as it stands (also an empty text or one that is no number);
// a number within the field's range also becomes its value.
void SetFieldText(QAbstractSpinBox* field, const QString& text);

// Shows a size attribute in a size field by SizeDisplayOf, unit included.
void ShowSizeValue(QSpinBox* field, const QString& value);

// The value a size field writes, by SizeValueText with the field's current unit.
QString SizeValueOf(const QSpinBox* field);

// The value written for a list: names[selected index] when the list shows a text, empty when it
// shows none. Throws common::Error when the list shows a text but its index is outside names.
QString AlignValueOf(const QComboBox* list, const QStringList& names);

// The drop-down button beside a size field choosing its unit, with its three entries.
struct UnitMenu {
    QToolButton* button = nullptr;
    QAction* pixels = nullptr;   // "px"
    QAction* percent = nullptr;  // "%"
    QAction* none = nullptr;     // "auto"
};

// A unit menu named name whose entries are named entryNames ("px", "%", "auto" in that order).
UnitMenu MakeUnitMenu(const QString& name, const QStringList& entryNames, QWidget* parent);

// Makes button and panel move together: clicking the button shows the panel when hidden and hides
// it when shown, the button's check following; closing the panel unchecks the button.
void BindPanelButton(QAction* button, QDockWidget* panel);

// The row at the bottom of a panel holding its small apply bar, centred on the panel.
using common::ApplyToolbarRow;

// A docking panel of the editor: kPanelWidth wide, docking only at the left or right edge, its
// fields in a scrolling client area (named clientName) and its apply bar centred at the bottom.
class SidePanel : public QDockWidget {
    Q_OBJECT

public:
    SidePanel(const QString& name, const QString& title, const QString& clientName, QWidget* parent);

    // The client area, and the widget inside it that holds the fields.
    QScrollArea* Client() const { return client_; }
    QWidget* Content() const { return content_; }
    QToolBar* ApplyBar() const;

signals:
    // The client area changed its size.
    void ClientResized();

protected:
    // The fields lie in one grid, so that captions and fields line up across the groups: a caption
    // column, a field column taking the spare width, and a column for a button after a field.
    void AddHeading(const QString& text);
    QLabel* AddField(const QString& caption, QWidget* field, QWidget* after = nullptr);
    // A widget across all three columns.
    void AddWide(QWidget* widget);
    // Adds the apply bar named barName below the fields, with one button captioned caption; the
    // button is named buttonName. Call once, after the fields.
    QAction* AddApplyBar(const QString& barName, const QString& buttonName, const QString& caption);
    // Re-centres the apply bar.
    void CentreApplyBar();
    // Fixes the panel's design-time sizes once its content is complete.
    void FinishLayout();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QScrollArea* client_;
    QWidget* content_;
    QVBoxLayout* layout_;
    QGridLayout* grid_;
    ApplyToolbarRow* applyRow_ = nullptr;
};

}  // namespace html
