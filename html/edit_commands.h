#pragma once

// The clipboard and undo commands of the Standard toolbar and the Edit menu. They go through the
// browser's own editing actions, which use the engine's clipboard handling and undo history and
// need no clipboard permission of the page.

#include <QObject>

namespace html {

class Engine;
struct CallState;

class EditCommands : public QObject {
    Q_OBJECT

public:
    explicit EditCommands(QObject* parent = nullptr);

    // The document the commands act on and the state holding whether guide borders are shown.
    // Until bound (or while the page is loading) every command does nothing.
    void Bind(Engine* engine, CallState* state);

public slots:
    void CutBtnClick();
    void CopyBtnClick();
    // Pastes, then gives tables that came in without a border their guide borders.
    void PasteBtnClick();
    void UndoBtnClick();
    void RedoBtnClick();
    void TBXItem20Click();  // "&Select All"

private:
    bool Ready() const;

    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
};

}  // namespace html
