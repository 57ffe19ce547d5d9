/*
 * Runs a modal dialog that asks for a movie location. GetWebAddress creates the dialog, waits for
 * its result and reads the edit field before the dialog is deleted. The OK handler sets the
 * accepting result only when the extension is .swf in any letter case; otherwise it shows a
 * message and the dialog stays open for a correction.
 */
#include "app/UWebAddress.h"

#include "app/DialogSupport.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "ui_UWebAddress.h"

#include <QLineEdit>

TWebAddress *WebAddress = nullptr;

namespace {

// The text from the last '.', '\' or ':' when that character is the dot; '/' ends nothing, so
// a URL's query string belongs to its extension.
QString extensionOf(const QString &text) {
    // "C:\a.b\movie" stops at the backslash and gives an empty text, while "a.swf?x=1" gives
    // ".swf?x=1", which btnOkClick refuses.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'.')
            return text.mid(i);
        if (c == u'\\' || c == u':')
            break;
    }
    return {};
}

QString asciiUpper(const QString &text) {
    QString upper = text;
    for (QChar &c : upper) {
        // Only a to z change, so a letter such as the long s, whose Unicode capital is S, cannot
        // pass as part of ".SWF".
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

} // namespace

TWebAddress::TWebAddress(QWidget *owner)
    : platform::ModalForm(owner)
    , m_ui(std::make_unique<Ui::TWebAddress>()) {
    m_ui->setupUi(this);
    btnOk = m_ui->btnOk;
    btnCancel = m_ui->btnCancel;
    edtWebAddress = m_ui->edtWebAddress;
    imgWebaddr = m_ui->imgWebaddr;

    imgWebaddr->setPixmap(iconPixmap(QStringLiteral(":/resources/webaddr.svg"), QSize(32, 32)));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    btnOk->setFocus();

    connect(btnOk, &QAbstractButton::clicked, this, platform::handler([this] { btnOkClick(); }));
    connect(btnCancel, &QAbstractButton::clicked, this, platform::handler([this] { btnCancelClick(); }));
}

TWebAddress::~TWebAddress() = default;

QString TWebAddress::GetWebAddress() {
    QString result;
    WebAddress = new TWebAddress(nullptr);
    // Freed on every way out, a fault in the modal loop included.
    struct Release {
        ~Release() {
            delete WebAddress;
            WebAddress = nullptr;
        }
    } release;
    // The field is trimmed again here because btnOkClick trims only its own copy.
    if (WebAddress->showModal() == platform::mrOk)
        result = trimBlanksAndControls(WebAddress->edtWebAddress->text());
    return result;
}

void TWebAddress::btnOkClick() {
    const QString location = trimBlanksAndControls(edtWebAddress->text());
    if (asciiUpper(extensionOf(location)) == QLatin1String(".SWF")) {
        setModalResult(platform::mrOk);
        return;
    }
    platform::dialogs().messageBox(platform::Application::instance()->title(),
                                   QStringLiteral("输入的URL无效！"), platform::MessageIcon::None);
}

void TWebAddress::btnCancelClick() {
    edtWebAddress->clear();
}

void TWebAddress::showEvent(QShowEvent *event) {
    platform::ModalForm::showEvent(event);
    centreOnScreen(this);
}
