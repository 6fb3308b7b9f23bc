#include "common/interface_texts.h"

#include "common/error.h"
#include "common/paths.h"
#include "common/text_file.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

#include <memory>

namespace common {

namespace {

// The loaded catalogue: for each name (case-folded) the value of the first line that carries it,
// which is the answer a search of the file's lines from the top would give.
struct Catalogue {
    InterfaceTextProfile profile;
    QHash<QString, QString> valueOfName;
};

std::unique_ptr<Catalogue>& Current()
{
    static std::unique_ptr<Catalogue> catalogue;
    return catalogue;
}

// The value for name: empty when nothing matches, so an empty value and no line act alike.
QString Lookup(const Catalogue& catalogue, const QString& name)
{
    return catalogue.valueOfName.value(name.toCaseFolded());
}

// ---- Replacing texts -------------------------------------------------------------------------

// Looks text up and hands a non-empty value to set.
template <typename Setter>
void Replace(const Catalogue& catalogue, const QString& text, Setter&& set)
{
    const QString value = Lookup(catalogue, text);
    if (!value.isEmpty())
        set(value);
}

template <typename Setter>
void ReplaceNonEmpty(const Catalogue& catalogue, const QString& text, Setter&& set)
{
    if (!text.isEmpty())
        Replace(catalogue, text, std::forward<Setter>(set));
}

// QAction::toolTip() makes one up from the caption when none was set; that is not a hint of the
// item's own. Mirrors how Qt derives it: "..." and "&" removed, blanks trimmed.
QString DerivedToolTip(QString caption)
{
    caption.remove(QStringLiteral("..."));
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&')
            caption.remove(i, 1);
    }
    return caption.trimmed();
}

QString OwnToolTip(const QAction* action)
{
    const QString tip = action->toolTip();
    const QString caption = action->text().isEmpty() ? action->iconText() : action->text();
    return tip == DerivedToolTip(caption) ? QString() : tip;
}

// The items of a toolbar, menu or menu bar are its actions. A widget placed on a toolbar is an item
// whose hint is the widget's own tool tip.
void TranslateItems(const Catalogue& catalogue, QWidget* container, bool withHints)
{
    auto* toolbar = qobject_cast<QToolBar*>(container);
    const QList<QAction*> actions = container->actions();
    for (QAction* action : actions) {
        ReplaceNonEmpty(catalogue, action->text(), [&](const QString& v) { action->setText(v); });
        if (!withHints)
            continue;
        QWidget* itemWidget = toolbar && qobject_cast<QWidgetAction*>(action) ? toolbar->widgetForAction(action) : nullptr;
        if (itemWidget)
            ReplaceNonEmpty(catalogue, itemWidget->toolTip(), [&](const QString& v) { itemWidget->setToolTip(v); });
        else
            ReplaceNonEmpty(catalogue, OwnToolTip(action), [&](const QString& v) { action->setToolTip(v); });
    }
}

void TranslateEntries(const Catalogue& catalogue, QObject* object)
{
    auto* box = static_cast<QComboBox*>(object);
    // One bracket for the whole list: no change signals and no repaint while entries are replaced.
    const QSignalBlocker blocker(box);
    const bool updates = box->updatesEnabled();
    box->setUpdatesEnabled(false);
    for (int i = 0; i < box->count(); ++i)
        Replace(catalogue, box->itemText(i), [&](const QString& v) { box->setItemText(i, v); });
    box->setUpdatesEnabled(updates);
}

void TranslateHeader(const Catalogue& catalogue, QObject* object)
{
    QTreeWidgetItem* header = static_cast<QTreeWidget*>(object)->headerItem();
    for (int column = 0; column < header->columnCount(); ++column)
        Replace(catalogue, header->text(column), [&](const QString& v) { header->setText(column, v); });
}

void TranslateItemsWithHints(const Catalogue& catalogue, QObject* object)
{
    TranslateItems(catalogue, static_cast<QWidget*>(object), true);
}

void TranslateItemCaptions(const Catalogue& catalogue, QObject* object)
{
    TranslateItems(catalogue, static_cast<QWidget*>(object), false);
}

void TranslateLabel(const Catalogue& catalogue, QObject* object)
{
    auto* label = static_cast<QLabel*>(object);
    Replace(catalogue, label->text(), [&](const QString& v) { label->setText(v); });
}

// The text a widget shows as its caption: the title of a window, panel or toolbar, a button's or
// label's caption, an edit field's text. Widgets of other kinds have none.
struct ControlText {
    bool (*has)(QWidget*);
    QString (*get)(QWidget*);
    void (*set)(QWidget*, const QString&);
};

template <typename W>
bool Is(QWidget* w) { return qobject_cast<W*>(w) != nullptr; }

const ControlText kControlTexts[] = {
    {[](QWidget* w) { return w->isWindow() || Is<QDockWidget>(w) || Is<QToolBar>(w); },
     [](QWidget* w) { return w->windowTitle(); },
     [](QWidget* w, const QString& v) { w->setWindowTitle(v); }},
    {Is<QAbstractButton>,
     [](QWidget* w) { return static_cast<QAbstractButton*>(w)->text(); },
     [](QWidget* w, const QString& v) { static_cast<QAbstractButton*>(w)->setText(v); }},
    {Is<QLabel>,
     [](QWidget* w) { return static_cast<QLabel*>(w)->text(); },
     [](QWidget* w, const QString& v) { static_cast<QLabel*>(w)->setText(v); }},
    {Is<QLineEdit>,
     [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); },
     [](QWidget* w, const QString& v) { static_cast<QLineEdit*>(w)->setText(v); }},
    {Is<QGroupBox>,
     [](QWidget* w) { return static_cast<QGroupBox*>(w)->title(); },
     [](QWidget* w, const QString& v) { static_cast<QGroupBox*>(w)->setTitle(v); }},
};

void TranslateControl(const Catalogue& catalogue, QObject* object)
{
    auto* widget = static_cast<QWidget*>(object);
    for (const ControlText& role : kControlTexts) {
        if (role.has(widget)) {
            ReplaceNonEmpty(catalogue, role.get(widget), [&](const QString& v) { role.set(widget, v); });
            break;
        }
    }
    // A hint designed over two lines is named in the catalogue with the lines joined by one blank.
    const QString hint = widget->toolTip();
    if (!hint.isEmpty()) {
        QString key = hint;
        key.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        Replace(catalogue, key, [&](const QString& v) { widget->setToolTip(v); });
    }
}

// ---- Recognising the kinds ---------------------------------------------------------------------

bool OnToolbar(const QObject* object)
{
    return qobject_cast<const QToolBar*>(object->parent()) != nullptr;
}

// A widget that stands for one of its toolbar's items: a widget placed on it, or the button the
// toolbar made for an action. Items are translated through their toolbar, never as controls.
bool IsToolbarItem(QWidget* widget)
{
    auto* toolbar = qobject_cast<QToolBar*>(widget->parent());
    if (!toolbar)
        return false;
    const QList<QAction*> actions = toolbar->actions();
    for (QAction* action : actions) {
        if (toolbar->widgetForAction(action) == widget)
            return true;
    }
    return false;
}

bool IsSubmenu(const QMenu* menu)
{
    const QList<QObject*> holders = menu->menuAction()->associatedObjects();
    for (const QObject* holder : holders) {
        if (qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder) ||
            qobject_cast<const QToolBar*>(holder) || qobject_cast<const QToolButton*>(holder))
            return true;
    }
    return false;
}

bool IsControl(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Menus and menu bars hold items; they are not controls with a text of their own.
    return widget && !qobject_cast<QMenu*>(widget) && !qobject_cast<QMenuBar*>(widget) && !IsToolbarItem(widget);
}

struct WalkRow {
    TextKind kind;
    bool (*matches)(QObject*);
    void (*apply)(const Catalogue&, QObject*);
};

// The walk, in the order a component is tested. A menu bar is a widget in Qt, so its row is kept
// apart from the controls' row by the test itself rather than by its place in the table.
const WalkRow kWalk[] = {
    {TextKind::ComboBox, [](QObject* o) { return qobject_cast<QComboBox*>(o) && !OnToolbar(o); }, TranslateEntries},
    {TextKind::ToolbarComboBox, [](QObject* o) { return qobject_cast<QComboBox*>(o) && OnToolbar(o); }, TranslateEntries},
    {TextKind::MultiColumnList, [](QObject* o) { return qobject_cast<QTreeWidget*>(o) != nullptr; }, TranslateHeader},
    {TextKind::Toolbar, [](QObject* o) { return qobject_cast<QToolBar*>(o) != nullptr; }, TranslateItemsWithHints},
    {TextKind::PopupMenu, [](QObject* o) { auto* m = qobject_cast<QMenu*>(o); return m && !IsSubmenu(m); }, TranslateItemsWithHints},
    {TextKind::Submenu, [](QObject* o) { auto* m = qobject_cast<QMenu*>(o); return m && IsSubmenu(m); }, TranslateItemsWithHints},
    {TextKind::ToolbarLabel, [](QObject* o) { return qobject_cast<QLabel*>(o) && OnToolbar(o); }, TranslateLabel},
    {TextKind::Control, IsControl, TranslateControl},
    {TextKind::MenuBarItem, [](QObject* o) { return qobject_cast<QMenuBar*>(o) != nullptr; }, TranslateItemCaptions},
};

// Combo boxes and spin boxes own an edit field that shows their value, not a designed text.
bool KeepsPartsPrivate(const QObject* object)
{
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

void Walk(const Catalogue& catalogue, QObject* component)
{
    for (const WalkRow& row : kWalk) {
        if (catalogue.profile.kinds.testFlag(row.kind) && row.matches(component)) {
            row.apply(catalogue, component);
            break;
        }
    }
    if (KeepsPartsPrivate(component))
        return;
    const QObjectList owned = component->children();
    for (QObject* child : owned)
        Walk(catalogue, child);
}

}  // namespace

void LoadInterfaceTexts(const InterfaceTextProfile& profile, const QString& folder)
{
    auto catalogue = std::make_unique<Catalogue>();
    catalogue->profile = profile;
    const QString path = common::WithTrailingSeparator(folder) + QString::fromLatin1(profile.fileName);
    QStringList lines;
    if (QFileInfo::exists(path)) {
        try {
            lines = common::ReadTextLines(path);
        } catch (const common::Error&) {
            // An unreadable catalogue is treated as a missing one: the design-time texts stay.
        }
    }
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).toCaseFolded();
        if (!catalogue->valueOfName.contains(name))
            catalogue->valueOfName.insert(name, line.mid(eq + 1));
    }
    Current() = std::move(catalogue);
}

void FreeInterfaceTexts()
{
    Current().reset();
}

bool InterfaceTextsLoaded()
{
    return Current() != nullptr;
}

QString TranslateText(const QString& text)
{
    const auto& catalogue = Current();
    if (!catalogue)
        return text;
    const QString value = Lookup(*catalogue, text);
    return value.isEmpty() ? text : value;
}

void TranslateComponent(QObject* component)
{
    const auto& catalogue = Current();
    if (catalogue && component)
        Walk(*catalogue, component);
}

}  // namespace common
