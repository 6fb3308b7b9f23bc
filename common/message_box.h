#pragma once

#include <QFlags>
#include <QPoint>
#include <QString>

namespace common {

// The one message-box routine of every deliverable. The box is built with the titles and button
// captions below, translated by the window walk, then placed and shown modally.

enum class MessageKind { Warning, Error, Information, Confirmation, Custom };

// In the order the buttons are listed; the box arranges them as the desktop style orders its roles.
enum class MessageButton : unsigned {
    Yes = 1u << 0,       // "&Yes"
    No = 1u << 1,        // "&No"
    Ok = 1u << 2,        // "OK"
    Cancel = 1u << 3,    // "Cancel"
    Abort = 1u << 4,     // "&Abort"
    Retry = 1u << 5,     // "&Retry"
    Ignore = 1u << 6,    // "&Ignore"
    All = 1u << 7,       // "&All"
    NoToAll = 1u << 8,   // "N&o to All"
    YesToAll = 1u << 9,  // "Yes to &All"
    Help = 1u << 10,     // "&Help"
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// The design-time title of a kind of box; Custom boxes carry the application's display name.
QString MessageBoxTitle(MessageKind kind);

// The design-time caption of a button.
QString MessageButtonCaption(MessageButton button);

// Shows text in a modal box and returns the button pressed. The default button is OK, else Yes,
// else Retry; Escape and the close button answer Cancel, else No, else OK. The box's left and top
// edges go to position's coordinates that are not negative; with both negative it is centred on
// the screen. There is no help system, so helpContext is accepted and not used.
MessageButton ShowMessageBox(const QString& text, MessageKind kind, MessageButtons buttons, int helpContext = 0,
                             QPoint position = QPoint(-1, -1));

}  // namespace common
