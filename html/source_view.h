#pragma once

// The HTML source view: the document's mark-up, as the file would hold it, in a plain-text editor
// that takes the page's place in the window. Going back puts the edited mark-up into the page as
// one step of the page's own undo history, kept whole as a loaded document is (inert in the page,
// which runs no script of its own and fetches only pictures); a text that was not edited leaves the page and its history as they are.

#include <QObject>
#include <QString>

class QPlainTextEdit;
class QStackedWidget;

namespace html {

class Engine;

class SourceView : public QObject {
    Q_OBJECT

public:
    // Adds the text editor (objectName "SourceEdit") to pages, which holds the engine's view and
    // shows it. engine and pages must outlive this object.
    SourceView(Engine& engine, QStackedWidget* pages, QObject* parent = nullptr);

    QPlainTextEdit* Edit() const { return edit_; }
    bool IsShown() const;

    // Reads the page's mark-up into the text editor and shows it in the page's place, with the
    // keyboard focus. Throws common::Error when the page cannot be read; the page then stays.
    void Show();

    // Puts the text into the page when it was edited since it was shown or last put in, or the
    // page was rebuilt since (its renderer ended): one undo step. Throws common::Error when the
    // page does not take it; the text stays as it is.
    void Apply();

    // Apply, then the page again in the text's place, with the keyboard focus. Throws as Apply; the
    // text then stays shown.
    void Hide();

    // The text follows the page's mark-up when they differ (a save gathered files into the work
    // folder, or the engine's parser reshaped the mark-up), the caret kept where it was as far as the new
    // text reaches. Throws common::Error when the page cannot be read; the text then stays.
    void Reload();

private:
    Engine& engine_;
    QStackedWidget* pages_;
    QPlainTextEdit* edit_;
    // The text as the page last took it (or gave it): an equal text is no edit, as long as the
    // page still holds it.
    QString applied_;
    bool pageHoldsText_ = false;
};

}  // namespace html
