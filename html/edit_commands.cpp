#include "html/edit_commands.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/dom_helpers.h"
#include "html/engine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace html {

EditCommands::EditCommands(QObject* parent) : QObject(parent) {}

void EditCommands::Bind(Engine* engine, CallState* state)
{
    engine_ = engine;
    state_ = state;
}

bool EditCommands::Ready() const
{
    return engine_ && engine_->IsReady() && engine_->View() && engine_->View()->page();
}

void EditCommands::CutBtnClick()
{
    if (Ready())
        engine_->View()->page()->triggerAction(QWebEnginePage::Cut);
}

void EditCommands::CopyBtnClick()
{
    if (Ready())
        engine_->View()->page()->triggerAction(QWebEnginePage::Copy);
}

void EditCommands::PasteBtnClick()
{
    if (!Ready())
        return;
    engine_->View()->page()->triggerAction(QWebEnginePage::Paste);
    // The paste and this call reach the page separately; the engine script also draws the guide
    // borders when the pasted content lands after this call.
    try {
        RefreshTableBorders(*engine_, state_ ? state_->ShowBorders : true);
    } catch (const common::Error&) {
    }
}

void EditCommands::PastePlainTextClick()
{
    if (!Ready())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    try {
        engine_->Call(QStringLiteral("insertPlainText"), {text});
    } catch (const common::Error&) {
        // Nothing to paste into (an object is selected): the paste does nothing, as a paste does.
    }
}

void EditCommands::UndoBtnClick()
{
    if (!Ready())
        return;
    try {
        engine_->Call(QStringLiteral("undo"));
    } catch (const common::Error&) {
    }
}

void EditCommands::RedoBtnClick()
{
    if (!Ready())
        return;
    try {
        engine_->Call(QStringLiteral("redo"));
    } catch (const common::Error&) {
    }
}

void EditCommands::TBXItem20Click()
{
    // The engine's own select-all takes the editing div's content only and drops an object
    // selection; the browser's would take the whole page.
    if (!Ready())
        return;
    try {
        ExecCommand(*engine_, QStringLiteral("SelectAll"));
    } catch (const common::Error&) {
    }
}

}  // namespace html
