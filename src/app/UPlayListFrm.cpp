/*
 * Keeps two lists of movies, files the user adds and a fixed online pair, and hands locations to
 * the movie controller. Each entry owns a record with its location, while its caption is only the
 * file-name part. Adding goes through AddItem, and the first entry of an empty list is also
 * selected and loaded. FActiveList decides which list Navigate walks; a double click switches it,
 * and showing the form or loading a first file entry sets it back to the file list.
 */
#include "app/UPlayListFrm.h"

#include "app/FlashInfo.h"
#include "app/UFlashCtrl.h"
#include "app/UWebAddress.h"
#include "platform/Align.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/FileSearch.h"
#include "ui_UPlayListFrm.h"

#include <QIcon>
#include <QMenu>

TfmPlayList *fmPlayList = nullptr;

namespace {

// These two arrays run in parallel: the constructor makes the nodes in caption order and
// InitOnlineList gives node i location i. A new entry needs a line in both, and the array sizes
// and the loop bound there must grow with them.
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
    // Text made up wholly of such characters moves begin up to end, so the result is empty.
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
    // Scanning from the right makes the last separator win: "C:\dir\a.swf" gives "a.swf". A
    // location that ends in a separator gives an empty caption, and one without a separator is
    // returned whole.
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
    // The global is set before the child controls exist, so code reached through it during setup
    // would still find null control pointers.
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
                // A right click on empty space finds no entry: the selection stays as it was and
                // the menu still opens.
                if (auto *node = static_cast<platform::TreeNode *>(rtvFileList->itemAt(pos)))
                    rtvFileList->select(node);
                ppM->popup(rtvFileList->viewport()->mapToGlobal(pos));
            }));
}

TfmPlayList::~TfmPlayList() {
    // The test keeps the destruction of one list from clearing the pointer to another that was
    // constructed later.
    if (fmPlayList == this)
        fmPlayList = nullptr;
}

platform::TreeNode *TfmPlayList::AddItem(const QString &location) {
    platform::TreeNode *node = rtvFileList->add(fileNameCaption(location));
    auto info = std::make_unique<TFlashInfo>();
    // The raw pointer is taken before the record moves into the node. From then on the node owns
    // it, so FLastItem must be cleared or redirected before that node goes.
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
    // Without a selection the position is -1, so next gives 0, the first entry, while previous
    // gives -2 and is refused below.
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
    // An empty list refuses every kind: first and next give 0, which is not below a count of 0,
    // and last gives -1. The test comes before select, so a refused move keeps the selection.
    if (target < 0 || target >= list->count())
        return nullptr;
    list->select(list->item(target));
    return list->selected();
}

int TfmPlayList::ActiveCount() const {
    // This class stores only 0 or 1 in FActiveList, and for those values this test picks the same
    // list as the one in Navigate.
    return FActiveList == 1 ? rtvGameList->count() : rtvFileList->count();
}

void TfmPlayList::InitOnlineList() {
    for (int i = 0; i < 2; ++i) {
        auto info = std::make_unique<TFlashInfo>();
        info->Location = kOnlineLocations[i];
        rtvGameList->item(i)->setData(std::move(info)); // frees the record of an earlier run
    }
}

// Runs on each shown signal, so showing the form again replaces the online records and returns
// navigation to the file list, whichever list was active.
void TfmPlayList::FormShow() {
    InitOnlineList();
    FActiveList = 0;
    pcList->setCurrentWidget(tsFileList);
}

void TfmPlayList::AddAndLoadFirst(const QString &location) {
    AddItem(location);
    // The count is taken after the append, so 1 means the list was empty before. FLastItem is then
    // the record of entry 0, the one loaded below.
    if (rtvFileList->count() != 1)
        return;
    FActiveList = 0;
    rtvFileList->select(rtvFileList->item(0));
    if (FlashCtrl)
        FlashCtrl->LoadMovie(FLastItem->Location);
}

void TfmPlayList::AddFile() {
    if (const std::optional<QString> path = platform::dialogs().openFile(rzdlgFileFilter))
        AddAndLoadFirst(*path);
}

void TfmPlayList::AddUrl() {
    const QString location = TWebAddress::GetWebAddress();
    if (!location.isEmpty())
        AddAndLoadFirst(location);
}

QString TfmPlayList::folderLocation(const QString &path, const QString &name) {
    return path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name;
}

void TfmPlayList::AddFolder() {
    const std::optional<QString> chosen = platform::dialogs().selectFolder();
    // A folder without a file-system path would search the root folder instead.
    if (!chosen || chosen->isEmpty())
        return;
    const QString &path = *chosen;
    // Must be read before the loop appends anything, because the count afterwards no longer tells
    // whether the list had entries.
    const bool wasEmpty = rtvFileList->count() == 0;

    platform::TSearchRec rec;
    const int found =
        platform::FindFirst(folderLocation(path, QStringLiteral("*.swf")), platform::faAnyFile, rec);
    if (found != 0) {
        // A folder without matches is a normal outcome and ends silently; other failures are
        // reported with the folder's path.
        if (found == platform::ERROR_FILE_NOT_FOUND)
            return;
        const QString text = found == platform::ERROR_PATH_NOT_FOUND ? QStringLiteral("文件夹不存在：\n%1")
                                                                     : QStringLiteral("无法读取文件夹：\n%1");
        platform::dialogs().messageBox(platform::Application::instance()->title(), text.arg(path),
                                       platform::MessageIcon::Error);
        return;
    }
    {
        // One repaint for the whole folder, not one per entry; undone on every way out.
        struct Batch {
            platform::TreeView *view;
            platform::TSearchRec &rec;
            // Read while batch is being built, before updates are switched off below, so a view
            // whose updates were already off stays that way.
            bool wasEnabled = view->updatesEnabled();
            ~Batch() {
                platform::FindClose(rec);
                view->setUpdatesEnabled(wasEnabled);
            }
        } batch{rtvFileList, rec};
        rtvFileList->setUpdatesEnabled(false);
        // FindFirst has already put the first match in rec, so the body runs once before FindNext
        // is asked for another.
        do
            AddItem(folderLocation(path, rec.Name));
        while (platform::FindNext(rec) == 0);
    }
    if (!wasEmpty)
        return;
    FActiveList = 0;
    platform::TreeNode *first = rtvFileList->item(0);
    rtvFileList->select(first);
    // AddItem left FLastItem on the last file of the folder; it moves to the first because that
    // one is loaded. The cast relies on AddItem giving each file entry a TFlashInfo.
    FLastItem = static_cast<TFlashInfo *>(first->Data());
    if (FlashCtrl)
        FlashCtrl->LoadMovie(FLastItem->Location);
}

void TfmPlayList::N1Click() {
    // The list is emptied only once a file is chosen, so cancelling keeps it.
    const std::optional<QString> path = platform::dialogs().openFile(rzdlgFileFilter);
    if (!path)
        return;
    // Clearing first makes the chosen file the only entry, which is what lets AddAndLoadFirst
    // select and load it.
    fmPlayList->ClearFileList();
    fmPlayList->AddAndLoadFirst(*path);
}

void TfmPlayList::mmiAddFileClick() {
    AddFile();
}

void TfmPlayList::mmiAddFounderClick() {
    AddFolder();
}

void TfmPlayList::URL2Click() {
    AddUrl();
}

void TfmPlayList::LoadFromList(platform::TreeView *list, quint8 activeList) {
    const platform::TreeNode *node = list->selected();
    const auto *info = node ? dynamic_cast<const TFlashInfo *>(node->Data()) : nullptr;
    if (!info)
        return;
    // Written only once a record is found, so a double click with nothing selected does not change
    // which list next and previous walk.
    FActiveList = activeList;
    if (FlashCtrl)
        FlashCtrl->LoadMovie(info->Location);
}

void TfmPlayList::rtvFileListDblClick() {
    LoadFromList(rtvFileList, 0);
}

void TfmPlayList::rtvGameListDblClick() {
    LoadFromList(rtvGameList, 1);
}

void TfmPlayList::rtvFileListMouseMove(Qt::KeyboardModifiers, int x, int y) {
    // The hint goes off on each move and comes back only when an entry lies under the mouse, so
    // empty space shows none.
    if (rtvFileList->showHint())
        rtvFileList->setShowHint(false);
    if (const platform::TreeNode *node = rtvFileList->getNodeAt(x, y)) {
        rtvFileList->setHint(node->Text());
        rtvFileList->setShowHint(true);
    }
}
