#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

#include <utility>
#include <vector>

class QDockWidget;
class QMainWindow;
class QToolBar;

// The toolbar and panel layout store: writes the arrangement of a main window's dockable windows
// into an INI file and puts it back on the next run.
//
// The dockable windows of a window are its direct QToolBar and QDockWidget children, taken in
// child order (the order in which the window owns them). Toolbars sit in the window's toolbar
// areas or float; panels sit in its dock areas or float. Toolbars that live inside a panel are
// children of the panel, so they are never dockable windows here.
//
// One section per dockable window, named section prefix + objectName, with these keys in this
// order: Rev (2000), Visible, DockedTo ("+" when floating, else the dock's name), LastDock,
// DockRow, DockPos, FloatLeft, FloatTop, then FloatRightX for a toolbar or DPDockedWidth,
// DPDockedHeight, DPFloatingWidth, DPFloatingHeight, DPSplitWidth, DPSplitHeight for a panel.
//
// - DockRow of a toolbar is its toolbar line within the area, counted from 0 at the window's
//   outer edge (the line Qt lays out first). DockPos is its distance in pixels from the area's
//   start along the line. Qt packs the toolbars of a line, so on restoring DockPos only orders them.
// - DockRow of a panel is its column in a left or right area (its row in a top or bottom area),
//   counted from 0 at the left (top); DockPos is its distance from the area's first panel along
//   the column (row). Panels of one area are restored as splits, never as tabs.
// - The last dock of a floating window is the area Qt keeps it in while it floats: the one it
//   returns to when it is docked again.
// - Hidden windows keep their place in their line or column: they are written where the layout
//   holds them and restored there, hidden.
namespace common {

// The names a window gives its docks: its toolbar areas and its dock areas. A toolbar docks only in
// a toolbar area and a panel only in a dock area. An area missing here has no name: a window
// docked there cannot be saved (unless the window may not be dragged there at all).
struct LayoutDocks {
    std::vector<std::pair<QString, Qt::ToolBarArea>> toolbarDocks;   // e.g. {"DockTop", Qt::TopToolBarArea}
    std::vector<std::pair<QString, Qt::DockWidgetArea>> panelDocks;  // e.g. {"MultiDockL", Qt::LeftDockWidgetArea}
};

// Writes a section for every dockable window of window that is docked or floating; other sections
// and keys of layoutFile stay as they are. Throws Error "Cannot save dockable window's position
// because Name property is not set" for a dockable window without objectName, "Cannot save
// dockable window's position because DockedTo's Name property not set" for a window docked in an
// area that has no name while the window may be dragged there, and "Unable to write to <path>"
// when the file cannot be written (the file then stays as it was).
void SaveToolbarLayout(QMainWindow* window, const QString& layoutFile, const QString& sectionPrefix,
                       const LayoutDocks& docks);

// Restores every dockable window of window that has a section of revision 2000 in layoutFile:
// its visibility, then its dock, line and position, or its floating place (moved back onto the
// screens when it would lie entirely outside them), and its sizes. A missing file, a missing
// section or another revision leaves a window as it is; a dock name that is unknown, or names an
// area the window may not be dragged to, leaves it where it is once its visibility is applied.
// Throws Error "Cannot save dockable window's position because Name property is not set" for a
// dockable window without objectName, before anything is changed.
void LoadToolbarLayout(QMainWindow* window, const QString& layoutFile, const QString& sectionPrefix,
                       const LayoutDocks& docks);

// The sizes a panel keeps for each way of docking, as the layout file names them. A panel that
// has none set takes its current size for each of them.
struct PanelSizes {
    int dockedWidth = 0;     // width when docked at a left or right edge
    int dockedHeight = 0;    // height when docked at a top or bottom edge
    int floatingWidth = 0;   // width when floating
    int floatingHeight = 0;  // height when floating
    int splitWidth = 0;      // width beside other panels in a top or bottom area
    int splitHeight = 0;     // height above or below other panels in a left or right area
};

// Gives panel its design-time sizes (used when it floats, or docks, before it has been measured).
void SetPanelSizes(QDockWidget* panel, const PanelSizes& sizes);

// The sizes the layout file would record for panel now.
PanelSizes CurrentPanelSizes(QMainWindow* window, QDockWidget* panel);

// Makes a toolbar of window float with the given frame geometry (an empty size takes the
// toolbar's size hint). The toolbar stays in the toolbar area it is in, which Qt treats as its
// place while it floats, so the user can drag it back into any allowed area; a toolbar that is in
// no area is first put at the end of fallbackArea.
void FloatToolbar(QMainWindow* window, QToolBar* toolbar, const QRect& geometry,
                  Qt::ToolBarArea fallbackArea = Qt::TopToolBarArea);

// rect moved onto the available area of the screens when it lies entirely outside all of them:
// onto the nearest screen, edge by edge, just far enough to lie inside it (its top-left corner
// wins when it is larger than the screen). A rect that touches some screen is returned unchanged.
QRect MoveOntoScreen(const QRect& rect);

}  // namespace common
