#pragma once

#include "platform/Align.h"
#include "platform/Form.h"
#include "platform/TreeView.h"

#include <QString>
#include <memory>

class QAction;
class QMenu;
class QStackedWidget;
struct TFlashInfo;

namespace Ui {
class TfmPlayList;
}

// The play list: the user's file list and the built-in online list, one of them active for
// navigation. Embedded in the main window's left panel; never a window of its own.
class TfmPlayList final : public platform::Form {
    Q_OBJECT
public:
    explicit TfmPlayList(QWidget *parent = nullptr);
    ~TfmPlayList() override;

    // Appends an entry to the file list (whatever list is active) and returns it, unselected.
    platform::TreeNode *AddItem(const QString &location);
    void ClearFileList();
    // Selects and returns the previous (0), next (1), first (2) or last (3) entry of the active
    // list; any other kind acts as next. Null, with nothing changed, past either end.
    platform::TreeNode *Navigate(quint8 kind);
    platform::TreeNode *NextItem() { return Navigate(1); }
    platform::TreeNode *PreviousItem() { return Navigate(0); }
    platform::TreeNode *FirstItem() { return Navigate(2); }
    int ActiveCount() const;
    void InitOnlineList();

    // The commands behind ppM. Each one that adds to an empty file list makes it active,
    // selects its first entry and loads it; otherwise it only appends.
    void AddFile();
    void AddUrl();
    void AddFolder();
    // A match's location: the folder's path and the name joined by one '/' ("/name" for the root).
    static QString folderLocation(const QString &path, const QString &name);

    // Handlers.
    void FormShow();
    void N1Click();
    void mmiAddFileClick();
    void mmiAddFounderClick();
    void URL2Click();
    void rtvFileListDblClick();
    void rtvGameListDblClick();
    void rtvFileListMouseMove(Qt::KeyboardModifiers shift, int x, int y);

    // The controls other windows reach.
    platform::Panel *Panel7 = nullptr;
    QStackedWidget *pcList = nullptr;
    platform::Panel *tsFileList = nullptr;
    platform::Panel *tsGameList = nullptr;
    QMenu *ppM = nullptr;
    QAction *N1 = nullptr;
    QAction *mmiAddFile = nullptr;
    QAction *mmiAddFounder = nullptr;
    QAction *URL2 = nullptr;
    platform::TreeView *rtvGameList = nullptr;
    platform::TreeView *rtvFileList = nullptr;
    // The open dialog's filter (rzdlgFile).
    static inline const QString rzdlgFileFilter = QStringLiteral("Flash File(*.swf)|*.swf");

    quint8 FActiveList = 0;          // 0 the file list, 1 the online list
    TFlashInfo *FLastItem = nullptr; // record of the entry added last; owned by that entry

private:
    // AddItem, then the first-entry rule.
    void AddAndLoadFirst(const QString &location);
    void LoadFromList(platform::TreeView *list, quint8 activeList);

    std::unique_ptr<Ui::TfmPlayList> ui;
};

// The one play list window; null until the main window creates it.
extern TfmPlayList *fmPlayList;
