#pragma once

// The clipboard and undo commands of the Standard toolbar and the Edit menu. The clipboard goes
// through the browser's own editing actions, which need no clipboard permission of the page (the
// engine script cleans pasted mark-up on the way in); undo and redo go through the engine script's
// history, which holds every change of the document, the scripted ones included.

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
    // The clipboard's text, without any of its mark-up, at the caret.
    void PastePlainTextClick();
    void UndoBtnClick();
    void RedoBtnClick();
    void TBXItem20Click();  // "&Select All"

private:
    bool Ready() const;

    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
};

}  // namespace html
