/*
 * Puts file pickers, message boxes, modal forms and link opening behind one replaceable object.
 * Callers go through dialogs(), which returns the installed replacement or else the Qt-backed one.
 * Each modal call there ties its window to an owner with makeTransient before it enters exec(),
 * because stacking has to be settled before the window appears.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>

namespace platform {

namespace {

// The active window, else the open modal window, else the main window: a fault shown from a
// timer while another program has the focus still belongs above a stay-on-top player.
QWidget *ownerWindow(const QWidget *except = nullptr) {
    // The except argument keeps makeTransient from picking the very window it is placing as its
    // own owner.
    if (QWidget *active = QApplication::activeWindow(); active && active != except)
        return active;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != except)
        return modal;
    // Dialogs, popups and tool tips carry other window types, so they never serve as owner here.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top != except && top->isVisible() && (type == Qt::Window || type == Qt::Widget))
            return top;
    }
    return nullptr;
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    // Leaves the switch for the NoIcon return below. With no default label, compilers can warn
    // when an enumerator is added but not mapped.
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class RealDialogs final : public Dialogs {
public:
    std::optional<QString> openFile(const QString &filter) override {
        QFileDialog dialog(ownerWindow());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters(qtFileFilters(filter));
        makeTransient(&dialog, dialog.parentWidget());
        // An accepted dialog with nothing selected counts as cancelled here, so a returned value
        // always comes from a real list entry.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> selectFolder() override {
        QFileDialog dialog(ownerWindow());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        makeTransient(&dialog, dialog.parentWidget());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        // Unlike openFile, acceptance without a selection returns an engaged optional holding an
        // empty string, so callers must test for emptiness as well as for cancellation.
        return chosen.isEmpty() ? QString() : chosen.constFirst();
    }

    void messageBox(const QString &caption, const QString &text, MessageIcon icon) override {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, ownerWindow());
        makeTransient(&box, box.parentWidget());
        box.exec();
    }

    int execModal(QDialog &dialog) override {
        makeTransient(&dialog, dialog.parentWidget());
        return dialog.exec();
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

private:
    // "Text(*.a;*.b)|*.a;*.b|..." pairs to Qt's "Text(*.a;*.b) (*.a *.b)" entries.
    static QStringList qtFileFilters(const QString &filter) {
        QStringList result;
        const QStringList parts = filter.split(QLatin1Char('|'));
        // Steps through text and pattern pairs. "A|*.a;*.b|B" splits into three parts: the first
        // two give "A (*.a *.b)" and the unpaired "B" is dropped. An empty filter forms no pair
        // and gets the catch-all entry below.
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            const QString patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(' ');
            result << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
        }
        if (result.isEmpty())
            result << QStringLiteral("* (*)");
        return result;
    }
};

// Not owned: whoever installs an object keeps it alive until setDialogs is called again.
Dialogs *g_installed = nullptr;

} // namespace

Dialogs &dialogs() {
    static RealDialogs real;
    return g_installed ? *g_installed : real;
}

void setDialogs(Dialogs *dialogs) {
    g_installed = dialogs;
}

void makeTransient(QWidget *window, QWidget *parent) {
    if (!window)
        return;
    // A transient parent must be a top-level window, so a child widget passed as parent is
    // replaced by the window that holds it.
    QWidget *owner = parent ? parent->window() : ownerWindow(window);
    if (!owner || owner == window)
        return;
    // A box under a stay-on-top or full-screen owner would open out of sight.
    if ((owner->windowFlags() & Qt::WindowStaysOnTopHint) || owner->isFullScreen())
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // windowHandle() is null until a native window exists, and winId() forces one. This follows
    // the flag change because new flags can replace the native window and lose the link.
    window->winId();
    owner->winId();
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(owner->windowHandle());
}

} // namespace platform
