#pragma once

#include "movie/MovieControl.h"
#include "platform/Application.h"
#include "platform/DragDrop.h"
#include "platform/Form.h"

#include <functional>
#include <memory>

class QTimer;
struct TFlashInfo;

namespace Ui {
class TfmFlashMain;
}

// The player's main window: the movie, the status bar with both tool bars and the seek bar,
// the hidden play list panel and the floating volume pop-up.
class TfmFlashMain final : public platform::Form {
    Q_OBJECT
public:
    using MovieControlFactory = std::function<std::unique_ptr<movie::MovieControl>(QWidget *parent)>;

    // Builds the window and runs FormCreate. Throws when the movie control cannot be made.
    explicit TfmFlashMain(MovieControlFactory factory = movie::createFlashControl, QWidget *parent = nullptr);
    ~TfmFlashMain() override;

    void FormCreate();
    void CreatePlayList();

    // Transport and exit commands.
    void tbBtnPlayClick();
    void btBtnSleepClick();
    void btBtnStopClick();
    void tbBtnPrvClick();
    void tbBtnNextClick();
    void btBtnReplayClick();
    void btBtnReplayListClick();
    void pmmExitClick();

    // View modes.
    void EnterFullScreen();
    void LeaveFullScreen();
    void ToggleFullScreen();
    void SetWindowSize(int width, int height);
    void WorkSpaceResize();
    void btnFullScreenClick();
    void pmmFullScreenClick();
    void mmiNormalScreenClick();
    void pmmMaxFormClick();
    void pmmAllwayClick();
    void pmmNerverClick();
    void N800X6002Click();
    void N600X450Click();
    void N400X300Click();
    void N300X2251Click();
    void tbBtnShowPlayListClick();

    // Seek bar and timers.
    void UpdateSeekBar(int frame);
    void FlashReadyStateChange(int newState);
    void tbFlashChange();
    void tmrPlayingTimer();
    void TimerPlayCtrlTimer();

    // Message hook.
    void ApplicationEventsMessage(platform::MSG &msg, bool &handled);
    // How the hook pops up ppmFlash at a screen point; runs the menu's loop until it closes.
    std::function<void(const QPoint &at)> popupMenu;

    // Volume.
    void SetVolume(int value);
    void tbSoundChange();
    void btnSoundClick();

    // Shell integration.
    void RegisterFileType(const QString &extension);
    void WMDropFiles(platform::HDROP drop);
    void FormDestroy();
    // The files the desktop hands over on the command line, taken as one drop.
    void OpenCommandLine(const QStringList &arguments);

    // About box.
    void btnHelpClick();

    Ui::TfmFlashMain *form() const { return ui.get(); }
    // The hosted movie control, placed in WorkSpace.
    std::unique_ptr<movie::MovieControl> Flash;
    QTimer *TimerPlayCtrl = nullptr;
    QTimer *tmrPlaying = nullptr;
    platform::ApplicationEvents *ApplicationEvents = nullptr;

    struct TBounds {
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
    };

    quint8 FWindowed = 0; // 1 normal window, 0 full screen
    platform::BorderStyle FSavedBorderStyle = platform::BorderStyle::bsNone;
    TBounds FSavedBounds;
    quint8 FPlayListShown = 0;
    TFlashInfo *FAutoItem = nullptr;
    int FIdleTicks = 0;
    int FSavedCursor = 0;
    int FSeekPos = 0;
    quint8 FStayOnTop = 0;

protected:
    void dropFiles(platform::HDROP drop) override;

private:
    void connectHandlers();

    std::unique_ptr<Ui::TfmFlashMain> ui;
};

// The main window; set before its FormCreate runs.
extern TfmFlashMain *fmFlashMain;
