#include "app/UDlg.h"

#include "app/DialogSupport.h"
#include "ui_UDlg.h"

TDlg *Dlg = nullptr;

TDlg::TDlg(QWidget *owner)
    : platform::ModalForm(owner)
    , m_ui(std::make_unique<Ui::TDlg>()) {
    m_ui->setupUi(this);
    Panel1 = m_ui->Panel1;
    ProgramIcon = m_ui->ProgramIcon;
    ProductName = m_ui->ProductName;
    Version = m_ui->Version;
    Copyright = m_ui->Copyright;
    Comments = m_ui->Comments;
    btnOk = m_ui->btnOk;
    Label1 = m_ui->Label1;
    lblQ = m_ui->lblQ;
    lblWenlo = m_ui->lblWenlo;
    lblDown = m_ui->lblDown;

    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    ProgramIcon->setPixmap(iconPixmap(QStringLiteral(":/resources/about.svg"), ProgramIcon->size()));

    QFont linkFont(QStringLiteral("Verdana"));
    linkFont.setPixelSize(11);
    linkFont.setUnderline(true);
    lblWenlo->setFont(linkFont);
    QPalette linkPalette = lblWenlo->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    lblWenlo->setPalette(linkPalette);

    // The design's sizes were made for another font; a cut text is worse than a wider label.
    for (QLabel *label :
         {ProductName, Version, Copyright, Label1, lblQ, lblDown, static_cast<QLabel *>(lblWenlo)})
        fitLabelToText(label);
    // Anchored to the panel's right and bottom edges, so it grows to the left.
    fitLabelToText(Comments, true);

    btnOk->setFocus();
}

TDlg::~TDlg() = default;

void TDlg::ShowAbout() {
    Dlg = new TDlg(nullptr);
    struct Release {
        ~Release() {
            delete Dlg;
            Dlg = nullptr;
        }
    } release;
    Dlg->showModal();
}

void TDlg::showEvent(QShowEvent *event) {
    platform::ModalForm::showEvent(event);
    centreOnScreen(this);
}
