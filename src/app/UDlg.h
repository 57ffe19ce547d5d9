#pragma once

#include "platform/ModalForm.h"

#include <memory>

class QFrame;
class QShowEvent;

namespace Ui {
class TDlg;
}

// The about box: product, version, author, contact lines and the download link.
class TDlg final : public platform::ModalForm {
    Q_OBJECT
public:
    explicit TDlg(QWidget *owner = nullptr);
    ~TDlg() override;

    // Shows a fresh about box modally and frees it again.
    static void ShowAbout();

    QFrame *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Comments = nullptr;
    platform::Button *btnOk = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblQ = nullptr;
    platform::UrlLabel *lblWenlo = nullptr;
    QLabel *lblDown = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TDlg> m_ui;
};

// The about box while ShowAbout shows it, else nullptr.
extern TDlg *Dlg;
