#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include "users/users_file.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace users {

// What one call of the plug-in works on; kept at module level by the plug-in's entry.
struct CallState {
    QString usersFolder;     // ends in "/" once the window has made it
    QString passedFileName;  // the file name argument, unchanged for the whole call
    QString usersFileName;   // the name in use; handed back to the host at the end
};

// The "Users List Editor" window: the entries of one users file in a two-column list, with edit
// fields to add, replace and delete entries. OK writes the file; Cancel, Escape and the close box
// drop the changes.
class TMainForm : public QDialog {
    Q_OBJECT

public:
    // Creates the window for state: makes the folder, chooses a new file name when none was passed
    // and reads the file. state must outlive the window.
    explicit TMainForm(CallState& state, QWidget* parent = nullptr);

    // False when the window cannot run (its folder could not be made); the reason was shown.
    bool Usable() const { return usable_; }

    void reject() override;

private:
    void FormCreate();
    void FinishButtonClick();
    void UsersClick();
    void NewButtonClick();
    void AddButtonClick();
    void DeleteItem();
    void ShowPasswordsClick();

    QTreeWidgetItem* MakeItem(const QByteArray& entry) const;
    void ShowEntry(QTreeWidgetItem* item) const;
    QStringList Entries() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CallState& state_;
    bool usable_ = true;
    bool readFailed_ = false;
    Encoding encoding_ = Encoding::Utf8;  // the file's, decided when it is read

    QPushButton* FinishButton;
    QPushButton* Button4;
    QTreeWidget* users;
    QLabel* Label3;
    QLineEdit* username;
    QLabel* Label4;
    QLineEdit* password;
    QPushButton* NewButton;
    QPushButton* AddButton;
    QPushButton* ReplaceButton;
    QPushButton* DeleteButton;
    QCheckBox* ShowPasswordsCheckBox;
};

}  // namespace users
