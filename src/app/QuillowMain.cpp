#include "app/QuillowMain.h"

#include "app/FlashInfo.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "platform/Align.h"
#include "platform/Screen.h"
#include "platform/WaveOut.h"
#include "ui_QuillowMain.h"

#include <QTimer>

TfmFlashMain *fmFlashMain = nullptr;

TfmFlashMain::TfmFlashMain(MovieControlFactory factory, QWidget *parent)
    : platform::Form(parent)
    , ui(std::make_unique<Ui::TfmFlashMain>()) {
    // Set before anything runs, as the handlers of FormCreate may reach the window through it.
    fmFlashMain = this;
    ui->setupUi(this);
    setScreenCenter(true);

    try {
        Flash = factory(ui->WorkSpace);
    } catch (...) {
        fmFlashMain = nullptr;
        throw;
    }
    QWidget *stage = Flash->widget();
    stage->setParent(ui->WorkSpace);
    platform::setAlign(stage, platform::Align::Client);
    stage->setCursor(Qt::PointingHandCursor);

    TimerPlayCtrl = new QTimer(this);
    TimerPlayCtrl->setObjectName(QStringLiteral("TimerPlayCtrl"));
    TimerPlayCtrl->setInterval(1000);
    tmrPlaying = new QTimer(this);
    tmrPlaying->setObjectName(QStringLiteral("tmrPlaying"));
    tmrPlaying->setInterval(50);
    ApplicationEvents = new platform::ApplicationEvents(this);
    ApplicationEvents->setObjectName(QStringLiteral("ApplicationEvents"));

    // The align properties arrive with the form's texts, after its geometry: lay out now.
    platform::alignChildren(this);
    platform::alignChildren(ui->pnlSound);

    connectHandlers();
    tmrPlaying->start();

    // A fault in the creation handler is shown and ends the handler; the window still opens.
    platform::guarded([this] { FormCreate(); });
}

TfmFlashMain::~TfmFlashMain() {
    platform::guarded([this] { FormDestroy(); });
    tmrPlaying->stop();
    // The controller goes first, then the control, then the controls (the play list among them).
    if (FlashCtrl) {
        delete FlashCtrl;
        FlashCtrl = nullptr;
    }
    Flash.reset();
    if (fmFlashMain == this)
        fmFlashMain = nullptr;
}

void TfmFlashMain::connectHandlers() {
    using platform::handler;
    const auto click = [this](QAbstractButton *button, void (TfmFlashMain::*method)()) {
        connect(button, &QAbstractButton::clicked, this, handler([this, method] { (this->*method)(); }));
    };
    const auto item = [this](QAction *action, void (TfmFlashMain::*method)()) {
        connect(action, &QAction::triggered, this, handler([this, method] { (this->*method)(); }));
    };

    click(ui->tbBtnShowPlayList, &TfmFlashMain::tbBtnShowPlayListClick);
    click(ui->tbBtnPlay, &TfmFlashMain::tbBtnPlayClick);
    click(ui->btBtnSleep, &TfmFlashMain::btBtnSleepClick);
    click(ui->btBtnStop, &TfmFlashMain::btBtnStopClick);
    click(ui->tbBtnPrv, &TfmFlashMain::tbBtnPrvClick);
    click(ui->tbBtnNext, &TfmFlashMain::tbBtnNextClick);
    click(ui->btBtnReplay, &TfmFlashMain::btBtnReplayClick);
    click(ui->btBtnReplayList, &TfmFlashMain::btBtnReplayListClick);
    click(ui->btnFullScreen, &TfmFlashMain::btnFullScreenClick);
    click(ui->btnSound, &TfmFlashMain::btnSoundClick);
    click(ui->btnHelp, &TfmFlashMain::btnHelpClick);

    item(ui->pmmFullScreen, &TfmFlashMain::pmmFullScreenClick);
    item(ui->mmiNormalScreen, &TfmFlashMain::mmiNormalScreenClick);
    item(ui->pmmMaxForm, &TfmFlashMain::pmmMaxFormClick);
    item(ui->pmmAllway, &TfmFlashMain::pmmAllwayClick);
    item(ui->pmmNerver, &TfmFlashMain::pmmNerverClick);
    item(ui->N800X6002, &TfmFlashMain::N800X6002Click);
    item(ui->N600X450, &TfmFlashMain::N600X450Click);
    item(ui->N400X300, &TfmFlashMain::N400X300Click);
    item(ui->N300X2251, &TfmFlashMain::N300X2251Click);
    item(ui->pmmPlay, &TfmFlashMain::tbBtnPlayClick);
    item(ui->pmmSleep, &TfmFlashMain::btBtnSleepClick);
    item(ui->pmmStop, &TfmFlashMain::btBtnStopClick);
    item(ui->pmmReplay, &TfmFlashMain::btBtnReplayClick);
    item(ui->pmmPrv, &TfmFlashMain::tbBtnPrvClick);
    item(ui->pmmNext, &TfmFlashMain::tbBtnNextClick);
    item(ui->pmmReplayList, &TfmFlashMain::btBtnReplayListClick);
    item(ui->pmmExit, &TfmFlashMain::pmmExitClick);
    item(ui->N1, &TfmFlashMain::btnHelpClick);

    connect(ui->WorkSpace, &platform::Panel::resized, this, handler([this] { WorkSpaceResize(); }));
    connect(ui->tbFlash, &platform::TrackBar::changed, this, handler([this] { tbFlashChange(); }));
    connect(ui->tbSound, &platform::TrackBar::changed, this, handler([this] { tbSoundChange(); }));
    connect(Flash.get(), &movie::MovieControl::readyStateChange, this,
            handler([this](int newState) { FlashReadyStateChange(newState); }));
    connect(tmrPlaying, &QTimer::timeout, this, handler([this] { tmrPlayingTimer(); }));
    connect(TimerPlayCtrl, &QTimer::timeout, this, handler([this] { TimerPlayCtrlTimer(); }));
    ApplicationEvents->OnMessage = [this](platform::MSG &msg, bool &handled) {
        platform::guarded([&] { ApplicationEventsMessage(msg, handled); });
    };
}

void TfmFlashMain::FormCreate() {
    CreatePlayList();
    ui->pnlLeft->setVisible(false);
    FPlayListShown = 0;
    FWindowed = 1;
    TFlashCtrl::CreateFlashCtrl(Flash.get());
    FIdleTicks = 1;
    FSavedCursor = platform::screenCursor();
    setFormStyle(platform::FormStyle::fsStayOnTop);
    FStayOnTop = 1;
    SetVolume(ui->tbSound->position());
    platform::Application::instance()->setTitle(windowTitle());
    RegisterFileType(QStringLiteral(".swf"));
    platform::DragAcceptFiles(this, true);
}

void TfmFlashMain::CreatePlayList() {
    if (fmPlayList)
        return;
    auto *list = new TfmPlayList(); // sets fmPlayList
    ui->btnOpen->setDropDownMenu(list->ppM);
    list->setParent(ui->pnlLeft);
    platform::setAlign(list, platform::Align::Client);
    list->setBorderStyle(platform::BorderStyle::bsNone);
    list->show();
    platform::alignChildren(ui->pnlLeft);
}

void TfmFlashMain::tbBtnPlayClick() {
    FlashCtrl->Play();
}
void TfmFlashMain::btBtnSleepClick() {
    FlashCtrl->Pause();
}
void TfmFlashMain::btBtnStopClick() {
    FlashCtrl->Stop();
}
void TfmFlashMain::tbBtnPrvClick() {
    FlashCtrl->PlayPrevious();
}
void TfmFlashMain::tbBtnNextClick() {
    FlashCtrl->PlayNext();
}
void TfmFlashMain::btBtnReplayClick() {
    FlashCtrl->Replay();
}
void TfmFlashMain::btBtnReplayListClick() {
    FlashCtrl->PlayFirst();
}
void TfmFlashMain::pmmExitClick() {
    platform::Application::instance()->terminate();
}

void TfmFlashMain::EnterFullScreen() {}
void TfmFlashMain::LeaveFullScreen() {}
void TfmFlashMain::ToggleFullScreen() {}
void TfmFlashMain::SetWindowSize(int, int) {}
void TfmFlashMain::WorkSpaceResize() {}
void TfmFlashMain::btnFullScreenClick() {}
void TfmFlashMain::pmmFullScreenClick() {}
void TfmFlashMain::mmiNormalScreenClick() {}
void TfmFlashMain::pmmMaxFormClick() {}
void TfmFlashMain::pmmAllwayClick() {}
void TfmFlashMain::pmmNerverClick() {}
void TfmFlashMain::N800X6002Click() {}
void TfmFlashMain::N600X450Click() {}
void TfmFlashMain::N400X300Click() {}
void TfmFlashMain::N300X2251Click() {}
void TfmFlashMain::tbBtnShowPlayListClick() {}

void TfmFlashMain::UpdateSeekBar(int) {}
void TfmFlashMain::FlashReadyStateChange(int) {}
void TfmFlashMain::tbFlashChange() {}
void TfmFlashMain::tmrPlayingTimer() {}
void TfmFlashMain::TimerPlayCtrlTimer() {}

void TfmFlashMain::ApplicationEventsMessage(platform::MSG &, bool &) {}

void TfmFlashMain::SetVolume(int value) {
    if (value < 0 || value > 255)
        return;
    const auto v = static_cast<std::uint32_t>(value);
    platform::waveOutSetVolume(0, (v << 8) | (v << 24));
}

void TfmFlashMain::tbSoundChange() {}
void TfmFlashMain::btnSoundClick() {}

void TfmFlashMain::RegisterFileType(const QString &) {}

void TfmFlashMain::dropFiles(platform::HDROP drop) {
    WMDropFiles(drop);
}

void TfmFlashMain::WMDropFiles(platform::HDROP drop) {
    platform::DragFinish(drop);
}

void TfmFlashMain::FormDestroy() {
    platform::DragAcceptFiles(this, false);
}

void TfmFlashMain::btnHelpClick() {}
