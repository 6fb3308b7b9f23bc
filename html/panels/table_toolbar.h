#pragma once

#include <QToolBar>

class QAction;

namespace html {

class Engine;
struct CallState;

// The Table toolbar: guide borders, the row, column and cell structure commands, and the buttons of
// the table and cell property panels.
class TableToolbar : public QToolBar {
    Q_OBJECT

public:
    explicit TableToolbar(QWidget* parent = nullptr);

    // The engine the commands work on and the call state holding ShowBorders. Until bound the
    // commands do nothing.
    void Bind(Engine* engine, CallState* state);

    QAction* ShowBorderBtn() const { return showBorder_; }
    QAction* InsertRowBtn() const { return insertRow_; }
    QAction* DeleteRowBtn() const { return deleteRow_; }
    QAction* InsertColumnBtn() const { return insertColumn_; }
    QAction* deleteColumnBtn() const { return deleteColumn_; }
    QAction* InsertCellBtn() const { return insertCell_; }
    QAction* DeleteCellBtn() const { return deleteCell_; }
    QAction* MergeBtn() const { return merge_; }
    QAction* SplitBtn() const { return split_; }
    // Check items that show and hide the "Table Properties" and "Cell Properties" panels.
    QAction* TableBtn() const { return table_; }
    QAction* CellBtn() const { return cell_; }

public slots:
    void ShowBorderBtnClick();
    void InsertRowBtnClick();
    void DeleteRowBtnClick();
    void InsertColumnBtnClick();
    void deleteColumnBtnClick();
    void InsertCellBtnClick();
    void DeleteCellBtnClick();
    void MergeBtnClick();
    void SplitBtnClick();

private:
    QAction* AddButton(const QString& name, const QString& hint, void (TableToolbar::*handler)() = nullptr);

    // Runs a structure command (table_commands.h), the guide setting given to those that make
    // cells; a failure ends it silently.
    void Run(void (*command)(Engine&, bool showGuides));
    void Run(void (*command)(Engine&));

    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
    QAction* showBorder_ = nullptr;
    QAction* insertRow_ = nullptr;
    QAction* deleteRow_ = nullptr;
    QAction* insertColumn_ = nullptr;
    QAction* deleteColumn_ = nullptr;
    QAction* insertCell_ = nullptr;
    QAction* deleteCell_ = nullptr;
    QAction* merge_ = nullptr;
    QAction* split_ = nullptr;
    QAction* table_ = nullptr;
    QAction* cell_ = nullptr;
};

}  // namespace html
