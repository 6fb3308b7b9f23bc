#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace common {

// A failed command. what() holds the user-facing text in UTF-8; the application's event-loop
// handler shows it in an error box and the program keeps running.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text);
    QString text() const;
};

// Fills the "%s" placeholders of a format text from left to right. Format texts keep the "%s" form
// because catalogue lines name them that way ("Do you want to save "%s" file?"); translate the
// format first, then fill it. Surplus placeholders stay as they are; surplus arguments are dropped.
QString FormatText(const QString& format, const QStringList& args);

}  // namespace common
