#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace platform {

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A dialog in the class library's terms: its modal loop ends as soon as ModalResult is not 0;
// closing it through its title bar gives mrCancel; Esc does nothing unless a button asks for it.
class ModalForm : public QDialog {
    Q_OBJECT
public:
    explicit ModalForm(QWidget *parent = nullptr);

    int modalResult() const { return m_modalResult; }
    void setModalResult(int result);
    // Shows the form modally through the Dialogs seam; returns the modal result.
    int showModal();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int m_modalResult = mrNone;
};

// A push button whose click first sets the owning form's ModalResult to its own modalResult,
// then emits clicked() for the OnClick handler. Enter clicks it only while it has the focus.
class Button : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int modalResult READ modalResult WRITE setModalResult)
public:
    explicit Button(QWidget *parent = nullptr);

    int modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

private:
    int m_modalResult = mrNone;
};

// A link label: clicking it opens its URL with the shell (through the Dialogs seam) and then
// shows it in its visited colour.
class UrlLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl)
public:
    explicit UrlLabel(QWidget *parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    bool visited() const { return m_visited; }
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_url;
    bool m_visited = false;
};

} // namespace platform
