#include "common/layout_store.h"

#include "common/error.h"
#include "common/ini_file.h"
#include "common/interface_texts.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace common {
namespace {

constexpr int kRevision = 2000;
const QString kFloating = QStringLiteral("+");

// The keys every section holds, in the order they are written.
const QString kRevKey = QStringLiteral("Rev");
const QString kVisibleKey = QStringLiteral("Visible");
const QString kDockedToKey = QStringLiteral("DockedTo");
const QString kLastDockKey = QStringLiteral("LastDock");
const QString kDockRowKey = QStringLiteral("DockRow");
const QString kDockPosKey = QStringLiteral("DockPos");
const QString kFloatLeftKey = QStringLiteral("FloatLeft");
const QString kFloatTopKey = QStringLiteral("FloatTop");
// A toolbar's own key, after the common ones.
const QString kFloatRightXKey = QStringLiteral("FloatRightX");

// A panel's own keys, after the common ones, each with the property that keeps it on the panel
// between a restore and a save and the dimension of the panel it defaults to.
struct PanelSizeKey {
    const char* key;
    int PanelSizes::*member;
    const char* property;
    bool width;
};
constexpr PanelSizeKey kPanelSizeKeys[] = {
    {"DPDockedWidth", &PanelSizes::dockedWidth, "layoutStoreDockedWidth", true},
    {"DPDockedHeight", &PanelSizes::dockedHeight, "layoutStoreDockedHeight", false},
    {"DPFloatingWidth", &PanelSizes::floatingWidth, "layoutStoreFloatingWidth", true},
    {"DPFloatingHeight", &PanelSizes::floatingHeight, "layoutStoreFloatingHeight", false},
    {"DPSplitWidth", &PanelSizes::splitWidth, "layoutStoreSplitWidth", true},
    {"DPSplitHeight", &PanelSizes::splitHeight, "layoutStoreSplitHeight", false},
};

// Where a docked window was last told to float, and a toolbar's floating width: kept on the window
// so that a save writes back what the last restore read while the window stayed docked.
constexpr const char* kFloatPosProperty = "layoutStoreFloatPos";
constexpr const char* kFloatRightXProperty = "layoutStoreFloatRightX";

// Numbers from the file are clamped before any geometry is built from them, so that no rectangle
// edge can overflow; the limits lie far beyond any desktop.
constexpr int kMaxCoordinate = 1 << 20;
constexpr int kMaxExtent = 1 << 15;

int ClampCoordinate(int value) { return std::clamp(value, -kMaxCoordinate, kMaxCoordinate); }
int ClampExtent(int value) { return std::clamp(value, 0, kMaxExtent); }

[[noreturn]] void FailNoName()
{
    throw Error(TranslateText(QStringLiteral("Cannot save dockable window's position because Name property is not set")));
}

[[noreturn]] void FailNoDockName()
{
    throw Error(
        TranslateText(QStringLiteral("Cannot save dockable window's position because DockedTo's Name property not set")));
}

bool IsSideArea(Qt::ToolBarArea area) { return area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea; }
bool IsSideArea(Qt::DockWidgetArea area) { return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea; }

// The dockable windows of window in the order the window owns them: its direct toolbar and panel
// children. Toolbars inside panels are the panels' children and never show up here.
std::vector<QWidget*> DockableWindows(QMainWindow* window)
{
    std::vector<QWidget*> windows;
    for (QObject* child : window->children()) {
        if (qobject_cast<QToolBar*>(child) || qobject_cast<QDockWidget*>(child))
            windows.push_back(static_cast<QWidget*>(child));
    }
    return windows;
}

// Every widget the window's layout manages, in the layout's own order: the toolbar areas line by
// line, then the dock areas depth first. Hidden and floating windows keep their items, so this
// order also places windows that have no geometry to measure.
std::vector<QWidget*> LayoutOrder(QMainWindow* window)
{
    std::vector<QWidget*> widgets;
    QLayout* layout = window->layout();
    if (!layout)
        return widgets;
    for (int i = 0;; ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item)
            break;
        if (QWidget* widget = item->widget())
            widgets.push_back(widget);
    }
    return widgets;
}

struct Place {
    int row = 0;
    int pos = 0;
};

Place PlaceOf(const std::map<QWidget*, Place>& places, QWidget* widget)
{
    const auto found = places.find(widget);
    return found == places.end() ? Place{} : found->second;
}

// The start of a toolbar area along its lines: the window's left edge for the top and bottom
// areas, which span the window, and the bottom of the menu widget and of the top area for the
// left and right areas, which lie below them. (The main window's layout ignores its margins.)
int ToolbarAreaStart(QMainWindow* window, Qt::ToolBarArea area, const std::vector<QWidget*>& order)
{
    if (!IsSideArea(area))
        return 0;
    int start = 0;
    if (QWidget* menu = window->menuWidget(); menu && !menu->isHidden())
        start = menu->geometry().bottom() + 1;
    for (QWidget* widget : order) {
        auto* toolbar = qobject_cast<QToolBar*>(widget);
        if (toolbar && !toolbar->isWindow() && !toolbar->isHidden() &&
            window->toolBarArea(toolbar) == Qt::TopToolBarArea)
            start = std::max(start, toolbar->geometry().bottom() + 1);
    }
    return start;
}

// Line and position of every toolbar in a toolbar area. Lines come from the layout's structure
// (a toolbar break starts a line), so they hold for hidden and floating toolbars too; positions
// come from the geometry of shown toolbars. Within a line positions strictly increase in layout
// order, so sorting by them gives back the order even where a hidden toolbar takes no room.
std::map<QWidget*, Place> ToolbarPlaces(QMainWindow* window, const std::vector<QWidget*>& order)
{
    struct AreaState {
        bool any = false;
        int row = 0;
        int lastPos = -1;
        int start = 0;
    };
    std::map<Qt::ToolBarArea, AreaState> areas;
    std::map<QWidget*, Place> places;
    for (QWidget* widget : order) {
        auto* toolbar = qobject_cast<QToolBar*>(widget);
        if (!toolbar || toolbar->parentWidget() != window)
            continue;
        const Qt::ToolBarArea area = window->toolBarArea(toolbar);
        if (area == Qt::NoToolBarArea)
            continue;
        AreaState& state = areas[area];
        if (!state.any)
            state.start = ToolbarAreaStart(window, area, order);
        if (state.any && window->toolBarBreak(toolbar)) {
            ++state.row;
            state.lastPos = -1;
        }
        state.any = true;
        int natural = state.lastPos + 1;
        if (!toolbar->isWindow() && !toolbar->isHidden())
            natural = (IsSideArea(area) ? toolbar->y() : toolbar->x()) - state.start;
        const Place place{state.row, std::max(natural, state.lastPos + 1)};
        state.lastPos = place.pos;
        places[toolbar] = place;
    }
    return places;
}

// Column (row in a top or bottom area) and position of every docked panel. Qt exposes no rows of
// a dock area, so they come from the geometry of shown panels; a hidden panel takes the row of
// the panel before it in layout order, and positions strictly increase within a row.
std::map<QWidget*, Place> PanelPlaces(QMainWindow* window, const std::vector<QWidget*>& order)
{
    std::map<Qt::DockWidgetArea, std::vector<QDockWidget*>> areas;
    for (QWidget* widget : order) {
        auto* panel = qobject_cast<QDockWidget*>(widget);
        if (!panel || panel->parentWidget() != window || panel->isFloating())
            continue;
        const Qt::DockWidgetArea area = window->dockWidgetArea(panel);
        if (area != Qt::NoDockWidgetArea)
            areas[area].push_back(panel);
    }
    std::map<QWidget*, Place> places;
    for (const auto& [area, panels] : areas) {
        const bool side = IsSideArea(area);
        std::set<int> rowEdges;
        int start = std::numeric_limits<int>::max();
        for (QDockWidget* panel : panels) {
            if (panel->isHidden())
                continue;
            rowEdges.insert(side ? panel->x() : panel->y());
            start = std::min(start, side ? panel->y() : panel->x());
        }
        std::map<int, int> lastPos;
        int row = 0;
        for (QDockWidget* panel : panels) {
            int natural = 0;
            if (!panel->isHidden()) {
                row = int(std::distance(rowEdges.begin(), rowEdges.find(side ? panel->x() : panel->y())));
                natural = (side ? panel->y() : panel->x()) - start;
            }
            const auto last = lastPos.try_emplace(row, -1).first;
            if (panel->isHidden())
                natural = last->second + 1;
            const Place place{row, std::max(natural, last->second + 1)};
            last->second = place.pos;
            places[panel] = place;
        }
    }
    return places;
}

template <typename Area>
QString DockName(const std::vector<std::pair<QString, Area>>& docks, Area area)
{
    for (const auto& [name, dockArea] : docks) {
        if (dockArea == area)
            return name;
    }
    return {};
}

template <typename Area>
std::optional<Area> DockNamed(const std::vector<std::pair<QString, Area>>& docks, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    for (const auto& [dockName, area] : docks) {
        if (dockName.compare(name, Qt::CaseInsensitive) == 0)
            return area;
    }
    return std::nullopt;
}

QPoint StoredFloatPos(const QWidget* widget)
{
    const QVariant stored = widget->property(kFloatPosProperty);
    return stored.isValid() ? stored.toPoint() : QPoint();
}

// Tells a toolbar, and those listening to it, that it floats or docks now; Qt does the same when
// the user drags one out or in. The ParentChange event makes the toolbar re-check whether its
// overflow button opens a menu (floating) or expands the toolbar (docked).
void NotifyToolbarFloating(QToolBar* toolbar, bool floating)
{
    QEvent parentChange(QEvent::ParentChange);
    QCoreApplication::sendEvent(toolbar, &parentChange);
    emit toolbar->topLevelChanged(floating);
}

// What a section asks for one window.
struct Target {
    QWidget* widget = nullptr;
    int index = 0;  // ownership order, the last tie-breaker
    bool visible = true;
    enum class How { Stay, Dock, Float } how = How::Stay;
    int area = 0;  // Qt::ToolBarArea or Qt::DockWidgetArea, for Dock
    std::optional<int> lastDock;
    Place place;
    QPoint floatPos;
    int floatRightX = 0;
    PanelSizes sizes;
};

struct Member {
    QWidget* widget;
    Place place;
    int index;
    bool visible;
};

void SortMembers(std::vector<Member>& members)
{
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        if (a.place.row != b.place.row)
            return a.place.row < b.place.row;
        if (a.place.pos != b.place.pos)
            return a.place.pos < b.place.pos;
        return a.index < b.index;
    });
}

// Re-lays one toolbar area: its toolbars that are told to dock there and the docked toolbars it
// keeps, line by line in row order and within a line in position order. Adding a toolbar takes it
// out of its old line first, so the old lines empty and vanish as the new ones fill; the break
// added first starts the new lines after any line a floating toolbar still holds.
void RebuildToolbarArea(QMainWindow* window, Qt::ToolBarArea area, std::vector<Member> members)
{
    SortMembers(members);
    window->addToolBarBreak(area);
    std::optional<int> row;
    for (const Member& member : members) {
        auto* toolbar = static_cast<QToolBar*>(member.widget);
        const bool wasFloating = toolbar->isFloating();
        if (row && *row != member.place.row)
            window->addToolBarBreak(area);
        row = member.place.row;
        window->addToolBar(area, toolbar);
        if (wasFloating)
            NotifyToolbarFloating(toolbar, false);
    }
}

// Re-lays one dock area: rows (columns in a side area) in order, each a split of its panels in
// position order. Every member is taken out first so that no part of the old arrangement stays.
void RebuildPanelArea(QMainWindow* window, Qt::DockWidgetArea area, std::vector<Member> members)
{
    SortMembers(members);
    const Qt::Orientation along = IsSideArea(area) ? Qt::Vertical : Qt::Horizontal;
    const Qt::Orientation across = IsSideArea(area) ? Qt::Horizontal : Qt::Vertical;
    for (const Member& member : members) {
        auto* panel = static_cast<QDockWidget*>(member.widget);
        if (panel->isFloating())
            panel->setFloating(false);
        window->removeDockWidget(panel);
    }
    QDockWidget* previous = nullptr;
    int row = 0;
    for (const Member& member : members) {
        auto* panel = static_cast<QDockWidget*>(member.widget);
        if (!previous)
            window->addDockWidget(area, panel, along);
        else if (member.place.row != row)
            window->addDockWidget(area, panel, across);
        else
            window->splitDockWidget(previous, panel, along);
        previous = panel;
        row = member.place.row;
    }
}

void FloatPanel(QMainWindow* window, QDockWidget* panel, const Target& target, const LayoutDocks& docks)
{
    std::optional<Qt::DockWidgetArea> home;
    if (target.lastDock)
        home = Qt::DockWidgetArea(*target.lastDock);
    else if (window->dockWidgetArea(panel) == Qt::NoDockWidgetArea)
        home = docks.panelDocks.empty() ? Qt::LeftDockWidgetArea : docks.panelDocks.front().second;
    // The area a floating panel is kept in is where its title's double-click docks it again.
    if (home && window->dockWidgetArea(panel) != *home) {
        if (panel->isFloating())
            panel->setFloating(false);
        window->removeDockWidget(panel);
        window->addDockWidget(*home, panel);
    }
    const QSize size(std::max(1, target.sizes.floatingWidth), std::max(1, target.sizes.floatingHeight));
    const QRect frame = MoveOntoScreen(QRect(target.floatPos, size));
    panel->setFloating(true);
    panel->resize(size);
    panel->move(frame.topLeft());
}

void RestoreFloatingToolbar(QMainWindow* window, QToolBar* toolbar, const Target& target, const LayoutDocks& docks)
{
    const Qt::ToolBarArea fallback =
        docks.toolbarDocks.empty() ? Qt::TopToolBarArea : docks.toolbarDocks.front().second;
    if (target.lastDock && window->toolBarArea(toolbar) != Qt::ToolBarArea(*target.lastDock)) {
        const bool wasFloating = toolbar->isFloating();
        window->addToolBar(Qt::ToolBarArea(*target.lastDock), toolbar);
        if (wasFloating)
            NotifyToolbarFloating(toolbar, false);
    }
    const QSize hint = toolbar->sizeHint();
    const QSize size(target.floatRightX > 0 ? target.floatRightX : hint.width(), hint.height());
    FloatToolbar(window, toolbar, MoveOntoScreen(QRect(target.floatPos, size)), fallback);
}

// Sets the split and docked sizes of the panels restored into one dock area.
void ResizePanels(QMainWindow* window, Qt::DockWidgetArea area, const std::vector<const Target*>& targets)
{
    QList<QDockWidget*> acrossPanels, alongPanels;
    QList<int> acrossSizes, alongSizes;
    const bool side = IsSideArea(area);
    for (const Target* target : targets) {
        auto* panel = static_cast<QDockWidget*>(target->widget);
        const int across = side ? target->sizes.dockedWidth : target->sizes.dockedHeight;
        const int along = side ? target->sizes.splitHeight : target->sizes.splitWidth;
        if (across > 0) {
            acrossPanels.append(panel);
            acrossSizes.append(across);
        }
        if (along > 0) {
            alongPanels.append(panel);
            alongSizes.append(along);
        }
    }
    if (!acrossPanels.isEmpty())
        window->resizeDocks(acrossPanels, acrossSizes, side ? Qt::Horizontal : Qt::Vertical);
    if (!alongPanels.isEmpty())
        window->resizeDocks(alongPanels, alongSizes, side ? Qt::Vertical : Qt::Horizontal);
}

// What the section of one window asks for; currentPlace gives the line and position that missing
// keys leave unchanged.
Target ReadTarget(const IniFile& ini, const QString& section, QMainWindow* window, QWidget* widget,
                  const LayoutDocks& docks, Place currentPlace)
{
    auto* toolbar = qobject_cast<QToolBar*>(widget);
    auto* panel = qobject_cast<QDockWidget*>(widget);
    Target target;
    target.widget = widget;
    target.visible = ini.ReadBool(section, kVisibleKey, !widget->isHidden());

    const QString dockedTo = ini.ReadString(section, kDockedToKey);
    if (dockedTo == kFloating) {
        target.how = Target::How::Float;
        const QString lastDock = ini.ReadString(section, kLastDockKey);
        if (toolbar) {
            if (const auto area = DockNamed(docks.toolbarDocks, lastDock))
                target.lastDock = int(*area);
        } else if (const auto area = DockNamed(docks.panelDocks, lastDock)) {
            target.lastDock = int(*area);
        }
    } else if (toolbar) {
        const auto area = DockNamed(docks.toolbarDocks, dockedTo);
        if (area && toolbar->isAreaAllowed(*area)) {
            target.how = Target::How::Dock;
            target.area = int(*area);
        }
    } else {
        const auto area = DockNamed(docks.panelDocks, dockedTo);
        if (area && panel->isAreaAllowed(*area)) {
            target.how = Target::How::Dock;
            target.area = int(*area);
        }
    }

    if (target.how != Target::How::Stay) {
        target.place.row = ini.ReadInteger(section, kDockRowKey, currentPlace.row);
        target.place.pos = ini.ReadInteger(section, kDockPosKey, currentPlace.pos);
        target.floatPos = QPoint(ClampCoordinate(ini.ReadInteger(section, kFloatLeftKey, 0)),
                                 ClampCoordinate(ini.ReadInteger(section, kFloatTopKey, 0)));
        if (toolbar) {
            target.floatRightX = ClampExtent(ini.ReadInteger(section, kFloatRightXKey, 0));
        } else {
            const PanelSizes current = CurrentPanelSizes(window, panel);
            for (const PanelSizeKey& key : kPanelSizeKeys) {
                target.sizes.*key.member =
                    ClampExtent(ini.ReadInteger(section, QString::fromLatin1(key.key), current.*key.member));
            }
        }
    }
    return target;
}

}  // namespace

void SetPanelSizes(QDockWidget* panel, const PanelSizes& sizes)
{
    for (const PanelSizeKey& key : kPanelSizeKeys)
        panel->setProperty(key.property, sizes.*key.member);
}

PanelSizes CurrentPanelSizes(QMainWindow* window, QDockWidget* panel)
{
    // A hidden panel has not been laid out lately, so its geometry says nothing: it keeps what it
    // was given, or its preferred size.
    const QSize measured = panel->isHidden() ? panel->sizeHint() : panel->size();
    PanelSizes sizes;
    for (const PanelSizeKey& key : kPanelSizeKeys) {
        const QVariant stored = panel->property(key.property);
        sizes.*key.member = stored.isValid() ? stored.toInt() : (key.width ? measured.width() : measured.height());
    }
    if (panel->isHidden())
        return sizes;
    if (panel->isFloating()) {
        sizes.floatingWidth = panel->width();
        sizes.floatingHeight = panel->height();
        return sizes;
    }
    const Qt::DockWidgetArea area = window->dockWidgetArea(panel);
    if (area == Qt::NoDockWidgetArea)
        return sizes;
    if (IsSideArea(area)) {
        sizes.dockedWidth = panel->width();
        sizes.splitHeight = panel->height();
    } else {
        sizes.dockedHeight = panel->height();
        sizes.splitWidth = panel->width();
    }
    return sizes;
}

void FloatToolbar(QMainWindow* window, QToolBar* toolbar, const QRect& geometry, Qt::ToolBarArea fallbackArea)
{
    const bool visible = !toolbar->isHidden();
    // Qt drags a floating toolbar back in only when the layout still holds its item.
    if (window->toolBarArea(toolbar) == Qt::NoToolBarArea)
        window->addToolBar(fallbackArea, toolbar);
    const bool wasFloating = toolbar->isFloating();
    toolbar->hide();
    toolbar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    QRect frame = geometry;
    if (frame.size().isEmpty())
        frame.setSize(toolbar->sizeHint());
    toolbar->setGeometry(frame);
    if (visible)
        toolbar->show();
    if (!wasFloating)
        NotifyToolbarFloating(toolbar, true);
}

QRect MoveOntoScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return rect;
    QRect probe = rect;
    probe.setWidth(std::max(1, rect.width()));
    probe.setHeight(std::max(1, rect.height()));
    QRect nearest;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        if (area.intersects(probe))
            return rect;
        const qint64 dx = std::max({qint64(0), qint64(area.left()) - probe.right(), qint64(probe.left()) - area.right()});
        const qint64 dy = std::max({qint64(0), qint64(area.top()) - probe.bottom(), qint64(probe.top()) - area.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = area;
        }
    }
    QRect moved = rect;
    if (moved.right() > nearest.right())
        moved.moveRight(nearest.right());
    if (moved.bottom() > nearest.bottom())
        moved.moveBottom(nearest.bottom());
    if (moved.left() < nearest.left())
        moved.moveLeft(nearest.left());
    if (moved.top() < nearest.top())
        moved.moveTop(nearest.top());
    return moved;
}

void SaveToolbarLayout(QMainWindow* window, const QString& layoutFile, const QString& sectionPrefix,
                       const LayoutDocks& docks)
{
    IniFile ini(layoutFile);
    if (QLayout* layout = window->layout())
        layout->activate();
    const std::vector<QWidget*> order = LayoutOrder(window);
    const std::map<QWidget*, Place> toolbarPlaces = ToolbarPlaces(window, order);
    const std::map<QWidget*, Place> panelPlaces = PanelPlaces(window, order);

    for (QWidget* widget : DockableWindows(window)) {
        if (widget->objectName().isEmpty())
            FailNoName();
        auto* toolbar = qobject_cast<QToolBar*>(widget);
        auto* panel = qobject_cast<QDockWidget*>(widget);
        const bool floating = toolbar ? toolbar->isFloating() : panel->isFloating();
        QString lastDock;
        bool docked = false;
        bool accepts = false;
        if (toolbar) {
            const Qt::ToolBarArea area = window->toolBarArea(toolbar);
            docked = area != Qt::NoToolBarArea;
            accepts = docked && toolbar->isAreaAllowed(area);
            lastDock = docked ? DockName(docks.toolbarDocks, area) : QString();
        } else {
            const Qt::DockWidgetArea area = window->dockWidgetArea(panel);
            docked = area != Qt::NoDockWidgetArea;
            accepts = docked && panel->isAreaAllowed(area);
            lastDock = docked ? DockName(docks.panelDocks, area) : QString();
        }
        QString dockedTo;
        if (floating) {
            dockedTo = kFloating;
        } else if (!docked) {
            continue;
        } else if (accepts) {
            if (lastDock.isEmpty())
                FailNoDockName();
            dockedTo = lastDock;
        }

        const Place where = PlaceOf(toolbar ? toolbarPlaces : panelPlaces, widget);
        const QPoint floatPos = floating ? widget->pos() : StoredFloatPos(widget);

        const QString section = sectionPrefix + widget->objectName();
        ini.WriteInteger(section, kRevKey, kRevision);
        ini.WriteBool(section, kVisibleKey, !widget->isHidden());
        ini.WriteString(section, kDockedToKey, dockedTo);
        ini.WriteString(section, kLastDockKey, lastDock);
        ini.WriteInteger(section, kDockRowKey, where.row);
        ini.WriteInteger(section, kDockPosKey, where.pos);
        ini.WriteInteger(section, kFloatLeftKey, floatPos.x());
        ini.WriteInteger(section, kFloatTopKey, floatPos.y());
        if (toolbar) {
            const int floatRightX =
                floating ? toolbar->width() : toolbar->property(kFloatRightXProperty).toInt();
            ini.WriteInteger(section, kFloatRightXKey, floatRightX);
        } else {
            const PanelSizes sizes = CurrentPanelSizes(window, panel);
            for (const PanelSizeKey& key : kPanelSizeKeys)
                ini.WriteInteger(section, QString::fromLatin1(key.key), sizes.*key.member);
        }
    }
    ini.Save();
}

void LoadToolbarLayout(QMainWindow* window, const QString& layoutFile, const QString& sectionPrefix,
                       const LayoutDocks& docks)
{
    const std::vector<QWidget*> windows = DockableWindows(window);
    for (QWidget* widget : windows) {
        if (widget->objectName().isEmpty())
            FailNoName();
    }
    const IniFile ini(layoutFile);
    if (QLayout* layout = window->layout())
        layout->activate();
    const std::vector<QWidget*> order = LayoutOrder(window);
    const std::map<QWidget*, Place> toolbarPlaces = ToolbarPlaces(window, order);
    const std::map<QWidget*, Place> panelPlaces = PanelPlaces(window, order);

    // Everything is read before anything moves, so that the places of the windows a section does
    // not mention are measured in the arrangement as it was.
    std::vector<Target> targets;
    for (int index = 0; index < int(windows.size()); ++index) {
        QWidget* widget = windows[index];
        const QString section = sectionPrefix + widget->objectName();
        if (ini.ReadInteger(section, kRevKey, 0) != kRevision)
            continue;
        Target target = ReadTarget(ini, section, window, widget, docks,
                                   PlaceOf(qobject_cast<QToolBar*>(widget) ? toolbarPlaces : panelPlaces, widget));
        target.index = index;
        targets.push_back(target);
    }
    if (targets.empty())
        return;

    // Visibility comes first: a window whose dock is unknown keeps it and stays where it is.
    for (const Target& target : targets)
        target.widget->setVisible(target.visible);

    std::map<QWidget*, const Target*> targetOf;
    for (const Target& target : targets)
        targetOf[target.widget] = &target;
    const auto moves = [&](QWidget* widget) {
        const auto found = targetOf.find(widget);
        return found != targetOf.end() && found->second->how != Target::How::Stay;
    };

    // The areas that receive a window are re-laid whole, keeping the windows no section moves in
    // their lines or columns.
    std::map<int, std::vector<Member>> toolbarAreas, panelAreas;
    for (const Target& target : targets) {
        if (target.how != Target::How::Dock)
            continue;
        auto& areas = qobject_cast<QToolBar*>(target.widget) ? toolbarAreas : panelAreas;
        areas[target.area].push_back(Member{target.widget, target.place, target.index, target.visible});
    }
    for (int index = 0; index < int(windows.size()); ++index) {
        QWidget* widget = windows[index];
        if (moves(widget))
            continue;
        if (auto* toolbar = qobject_cast<QToolBar*>(widget); toolbar && !toolbar->isFloating()) {
            const auto area = toolbarAreas.find(int(window->toolBarArea(toolbar)));
            if (area != toolbarAreas.end())
                area->second.push_back(Member{widget, PlaceOf(toolbarPlaces, widget), index, !widget->isHidden()});
        } else if (auto* panel = qobject_cast<QDockWidget*>(widget); panel && !panel->isFloating()) {
            const auto area = panelAreas.find(int(window->dockWidgetArea(panel)));
            if (area != panelAreas.end())
                area->second.push_back(Member{widget, PlaceOf(panelPlaces, widget), index, !widget->isHidden()});
        }
    }
    for (const auto& [area, members] : toolbarAreas)
        RebuildToolbarArea(window, Qt::ToolBarArea(area), members);
    for (const auto& [area, members] : panelAreas)
        RebuildPanelArea(window, Qt::DockWidgetArea(area), members);

    for (const Target& target : targets) {
        if (target.how != Target::How::Float)
            continue;
        if (auto* toolbar = qobject_cast<QToolBar*>(target.widget))
            RestoreFloatingToolbar(window, toolbar, target, docks);
        else
            FloatPanel(window, static_cast<QDockWidget*>(target.widget), target, docks);
    }

    std::map<int, std::vector<const Target*>> resized;
    for (const Target& target : targets) {
        if (target.how == Target::How::Stay)
            continue;
        target.widget->setProperty(kFloatPosProperty, target.floatPos);
        if (auto* toolbar = qobject_cast<QToolBar*>(target.widget)) {
            toolbar->setProperty(kFloatRightXProperty, target.floatRightX);
        } else {
            SetPanelSizes(static_cast<QDockWidget*>(target.widget), target.sizes);
            if (target.how == Target::How::Dock)
                resized[target.area].push_back(&target);
        }
    }
    for (const auto& [area, panels] : resized)
        ResizePanels(window, Qt::DockWidgetArea(area), panels);

    // Moving a window between areas or out of a floating window can hide it; every window that
    // was re-laid gets the visibility it is meant to have.
    for (const auto* areas : {&toolbarAreas, &panelAreas}) {
        for (const auto& [area, members] : *areas) {
            for (const Member& member : members)
                member.widget->setVisible(member.visible);
        }
    }
    for (const Target& target : targets)
        target.widget->setVisible(target.visible);
}

}  // namespace common
