#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QDialog;
class QWidget;

namespace platform {

enum class MessageIcon { None, Error, Warning, Information };

// Everything that waits on the user or hands work to the desktop goes through here, so tests
// answer dialogs without a modal wait. Every dialog is transient for the active window, so it
// never opens beneath a stay-on-top or full-screen main window.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Open dialog for one existing file; filter in the "Text(*.ext)|*.ext" form. Empty when cancelled.
    virtual std::optional<QString> openFile(const QString &filter) = 0;
    // Select-folder dialog: the folder's file-system path (may be empty), nothing when cancelled.
    virtual std::optional<QString> selectFolder() = 0;
    // A message box with one OK button.
    virtual void messageBox(const QString &caption, const QString &text, MessageIcon icon) = 0;
    // Runs a modal form and returns its modal result.
    virtual int execModal(QDialog &dialog) = 0;
    // The shell's "Open" verb for a web link.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The seam in use: the real dialogs unless a test installed its own (pass nullptr to go back).
Dialogs &dialogs();
void setDialogs(Dialogs *dialogs);

// Makes a top-level window transient for the active window (or the given parent); with no
// active window, for the main window.
void makeTransient(QWidget *window, QWidget *parent = nullptr);

} // namespace platform
