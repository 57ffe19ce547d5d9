#pragma once

#include "platform/ModalForm.h"

#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QShowEvent;

namespace Ui {
class TWebAddress;
}

// Asks for one movie location, a URL or a file path, and accepts only a .swf extension.
class TWebAddress final : public platform::ModalForm {
    Q_OBJECT
public:
    explicit TWebAddress(QWidget *owner = nullptr);
    ~TWebAddress() override;

    // Shows a fresh dialog; the confirmed location trimmed, or "" when cancelled or closed.
    static QString GetWebAddress();

    platform::Button *btnOk = nullptr;
    platform::Button *btnCancel = nullptr;
    QLineEdit *edtWebAddress = nullptr;
    QLabel *imgWebaddr = nullptr;

    void btnCancelClick();
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TWebAddress> m_ui;
};

// The dialog while GetWebAddress shows it, else nullptr.
extern TWebAddress *WebAddress;
