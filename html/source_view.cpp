#include "html/source_view.h"

#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/engine.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextOption>
#include <QWebEngineView>

#include <algorithm>

namespace html {

namespace {

constexpr int kTabWidthInSpaces = 4;

}  // namespace

SourceView::SourceView(Engine& engine, QStackedWidget* pages, QObject* parent)
    : QObject(parent), engine_(engine), pages_(pages), edit_(new QPlainTextEdit(pages))
{
    edit_->setObjectName(QStringLiteral("SourceEdit"));
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    edit_->setFont(font);
    edit_->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * kTabWidthInSpaces);
    // Long lines (a paragraph is one line of mark-up) break on the screen only, at a word where
    // there is one: the text itself never gets a line end it did not have.
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    pages_->addWidget(edit_);
    // A page rebuilt after its renderer ended holds the document as last kept, not the text.
    connect(&engine_, &Engine::RendererTerminated, this, [this] { pageHoldsText_ = false; });
}

bool SourceView::IsShown() const
{
    return pages_->currentWidget() == edit_;
}

void SourceView::Show()
{
    if (IsShown())
        return;
    // The text the save would write, before it gathers files: one reading of the page for both.
    const QString markup = FragmentMarkup(InnerHtml(engine_));
    edit_->setPlainText(markup);
    applied_ = markup;
    pageHoldsText_ = true;
    pages_->setCurrentWidget(edit_);
    edit_->setFocus(Qt::OtherFocusReason);
}

void SourceView::Apply()
{
    const QString text = edit_->toPlainText();
    if (pageHoldsText_ && text == applied_)
        return;
    engine_.Call(QStringLiteral("replaceDocument"), {text});
    applied_ = text;
    pageHoldsText_ = true;
}

void SourceView::Hide()
{
    if (!IsShown())
        return;
    Apply();
    pages_->setCurrentWidget(engine_.View());
    engine_.FocusPage();
}

void SourceView::Reload()
{
    const QString markup = FragmentMarkup(InnerHtml(engine_));
    applied_ = markup;
    pageHoldsText_ = true;
    if (markup == edit_->toPlainText())
        return;
    const int position = edit_->textCursor().position();
    const int scrolled = edit_->verticalScrollBar()->value();
    edit_->setPlainText(markup);
    QTextCursor cursor(edit_->document());
    cursor.setPosition(std::min(position, edit_->document()->characterCount() - 1));
    edit_->setTextCursor(cursor);
    edit_->verticalScrollBar()->setValue(scrolled);
}

}  // namespace html
