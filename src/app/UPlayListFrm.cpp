#include "app/UPlayListFrm.h"

#include "app/FlashInfo.h"
#include "platform/Align.h"
#include "platform/Application.h"
#include "ui_UPlayListFrm.h"

#include <QIcon>
#include <QMenu>

TfmPlayList *fmPlayList = nullptr;

namespace {

const QString kOnlineCaptions[2] = {QStringLiteral("小猫钓鱼"), QStringLiteral("星际射手")};
const QString kOnlineLocations[2] = {
    QStringLiteral("http://games.quillow.example/uploads/Flash/Game/catfishing.swf"),
    QStringLiteral("http://games.quillow.example/uploads/Flash/Game/starshooter.swf"),
};

// Characters of code 32 or less go from both ends; QString::trimmed would take other
// blanks (and leave control characters).
QString trimLow(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// The file-name part of a location: what follows its last '/', '\' or ':'.
QString fileNameCaption(const QString &location) {
    QString t = trimLow(location);
    if (t.startsWith(QLatin1String("http://")))
        t.replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('/'))
            return t.mid(i + 1);
    }
    return t;
}

} // namespace

TfmPlayList::TfmPlayList(QWidget *parent)
    : platform::Form(parent)
    , ui(std::make_unique<Ui::TfmPlayList>()) {
    fmPlayList = this;
    ui->setupUi(this);
    Panel7 = ui->Panel7;
    pcList = ui->pcList;
    tsFileList = ui->tsFileList;
    tsGameList = ui->tsGameList;
    ppM = ui->ppM;
    N1 = ui->N1;
    mmiAddFile = ui->mmiAddFile;
    mmiAddFounder = ui->mmiAddFounder;
    URL2 = ui->URL2;
    rtvGameList = ui->rtvGameList;
    rtvFileList = ui->rtvFileList;

    rtvFileList->setImages({QIcon(QStringLiteral(":/resources/movie-file.svg"))});
    // The file list keeps its position visible while the focus is elsewhere.
    QPalette keep = rtvFileList->palette();
    keep.setColor(QPalette::Inactive, QPalette::Highlight, keep.color(QPalette::Active, QPalette::Highlight));
    keep.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  keep.color(QPalette::Active, QPalette::HighlightedText));
    rtvFileList->setPalette(keep);
    rtvFileList->setShowHint(true);

    // The online list's two entries come with the form; their records come with FormShow.
    for (const QString &caption : kOnlineCaptions) {
        platform::TreeNode *node = rtvGameList->add(caption);
        node->setImageIndex(0);
        node->setSelectedIndex(0);
    }
    pcList->setCurrentWidget(tsFileList);
    platform::alignChildren(this);

    connect(this, &platform::Form::shown, this, platform::handler([this] { FormShow(); }));
    connect(N1, &QAction::triggered, this, platform::handler([this] { N1Click(); }));
    connect(mmiAddFile, &QAction::triggered, this, platform::handler([this] { mmiAddFileClick(); }));
    connect(mmiAddFounder, &QAction::triggered, this, platform::handler([this] { mmiAddFounderClick(); }));
    connect(URL2, &QAction::triggered, this, platform::handler([this] { URL2Click(); }));
    connect(rtvFileList, &platform::TreeView::dblClick, this,
            platform::handler([this] { rtvFileListDblClick(); }));
    connect(rtvGameList, &platform::TreeView::dblClick, this,
            platform::handler([this] { rtvGameListDblClick(); }));
    connect(rtvFileList, &platform::TreeView::mouseMoved, this,
            platform::handler(
                [this](Qt::KeyboardModifiers shift, int x, int y) { rtvFileListMouseMove(shift, x, y); }));
    // The file list's context menu; a right click first selects the entry under the mouse.
    connect(rtvFileList, &QWidget::customContextMenuRequested, this,
            platform::handler([this](const QPoint &pos) {
                if (auto *node = static_cast<platform::TreeNode *>(rtvFileList->itemAt(pos)))
                    rtvFileList->select(node);
                ppM->popup(rtvFileList->viewport()->mapToGlobal(pos));
            }));
}

TfmPlayList::~TfmPlayList() {
    if (fmPlayList == this)
        fmPlayList = nullptr;
}

platform::TreeNode *TfmPlayList::AddItem(const QString &location) {
    platform::TreeNode *node = rtvFileList->add(fileNameCaption(location));
    auto info = std::make_unique<TFlashInfo>();
    FLastItem = info.get();
    info->Location = location;
    node->setData(std::move(info));
    node->setImageIndex(0);
    node->setSelectedIndex(0);
    return node;
}

void TfmPlayList::ClearFileList() {
    // FLastItem may be one of the records about to be freed.
    for (int i = 0; FLastItem && i < rtvFileList->count(); ++i) {
        if (rtvFileList->item(i)->Data() == FLastItem)
            FLastItem = nullptr;
    }
    rtvFileList->clearNodes();
}

platform::TreeNode *TfmPlayList::Navigate(quint8 kind) {
    platform::TreeView *list = FActiveList != 0 ? rtvGameList : rtvFileList;
    const platform::TreeNode *current = list->selected();
    const int position = current ? current->index() : -1;
    int target;
    switch (kind) {
    case 0:
        target = position - 1;
        break;
    case 2:
        target = 0;
        break;
    case 3:
        target = list->count() - 1;
        break;
    default:
        target = position + 1;
        break;
    }
    if (target < 0 || target >= list->count())
        return nullptr;
    list->select(list->item(target));
    return list->selected();
}

int TfmPlayList::ActiveCount() const {
    return FActiveList == 1 ? rtvGameList->count() : rtvFileList->count();
}

void TfmPlayList::InitOnlineList() {
    for (int i = 0; i < 2; ++i) {
        auto info = std::make_unique<TFlashInfo>();
        info->Location = kOnlineLocations[i];
        rtvGameList->item(i)->setData(std::move(info)); // frees the record of an earlier run
    }
}

void TfmPlayList::FormShow() {
    InitOnlineList();
    FActiveList = 0;
    pcList->setCurrentWidget(tsFileList);
}

void TfmPlayList::N1Click() {}
void TfmPlayList::mmiAddFileClick() {}
void TfmPlayList::mmiAddFounderClick() {}
void TfmPlayList::URL2Click() {}
void TfmPlayList::rtvFileListDblClick() {}
void TfmPlayList::rtvGameListDblClick() {}
void TfmPlayList::rtvFileListMouseMove(Qt::KeyboardModifiers, int, int) {}
