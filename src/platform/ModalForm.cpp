#include "platform/ModalForm.h"

#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

ModalForm::ModalForm(QWidget *parent) : QDialog(parent) {}

void ModalForm::setModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone)
        done(result);
}

int ModalForm::showModal()
{
    m_modalResult = mrNone;
    return dialogs().execModal(*this);
}

void ModalForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // QDialog would reject(); here only a button that asks for it ends the form.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button takes Enter itself; arriving here, no default button may click.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ModalForm::closeEvent(QCloseEvent *event)
{
    if (!isVisible()) {
        event->accept();
        return;
    }
    setModalResult(mrCancel);
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

Button::Button(QWidget *parent) : QPushButton(parent)
{
    // Connected before any OnClick handler, so the form's result is set when that runs.
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto *form = qobject_cast<ModalForm *>(window()))
            form->setModalResult(m_modalResult);
    });
}

UrlLabel::UrlLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    setPalette(colours);
}

void UrlLabel::click()
{
    if (!dialogs().openUrl(QUrl(m_url)))
        return;
    m_visited = true;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(128, 0, 128));
    setPalette(colours);
}

void UrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

} // namespace platform
