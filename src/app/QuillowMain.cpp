#include "app/QuillowMain.h"

#include "app/FlashInfo.h"
#include "app/UDlg.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "platform/Align.h"
#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/WaveOut.h"
#include "ui_QuillowMain.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>

#include <algorithm>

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

    // "始终" and "从不" are radio items that check themselves: a click flips the item's own
    // mark, marking one clears the other, and clearing a mark marks nothing.
    ui->N20Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    popupMenu = [this](const QPoint &at) { ui->ppmFlash->exec(at); };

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

void TfmFlashMain::EnterFullScreen() {
    if (FWindowed == 0)
        return;
    ui->pnlLeft->setVisible(false);
    FSavedBorderStyle = borderStyle();
    FSavedBounds = {left(), top(), outerWidth(), outerHeight()};
    // Frameless and above everything, so the window manager's panels do not cover it.
    setKeepAbove(true);
    setBorderStyle(platform::BorderStyle::bsNone);
    // The top 20 rows, the top of the movie, lie above the display.
    const QSize screen = platform::screenSize();
    const QWidget *display = ui->pnlDisplay;
    const QWidget *work = ui->WorkSpace;
    setBounds(work->x() - display->x(), work->y() - display->y() - 20,
              screen.width() + display->x() + work->x(), screen.height() + display->y() - work->y() + 20);
    FWindowed = 0;
    ui->pnlStatus->setVisible(false);
    ui->tbBtnShowPlayList->setVisible(false);
}

void TfmFlashMain::LeaveFullScreen() {
    if (FWindowed == 1)
        return;
    setBorderStyle(FSavedBorderStyle);
    setKeepAbove(false);
    setLeft(FSavedBounds.Left);
    setTop(FSavedBounds.Top);
    setOuterWidth(FSavedBounds.Width);
    setOuterHeight(FSavedBounds.Height);
    FWindowed = 1;
    ui->pnlStatus->setVisible(true);
    FIdleTicks = 1;
    ui->pnlLeft->setVisible(FPlayListShown != 0);
    ui->tbBtnShowPlayList->setVisible(true);
}

void TfmFlashMain::ToggleFullScreen() {
    if (FWindowed != 0)
        EnterFullScreen();
    else
        LeaveFullScreen();
}

void TfmFlashMain::SetWindowSize(int width, int height) {
    if (!ui->pnlLeft->isHidden())
        width += ui->pnlLeft->width();
    setOuterWidth(width);
    setOuterHeight(height);
}

void TfmFlashMain::WorkSpaceResize() {
    if (!Flash)
        return; // the window is being torn down
    if (FWindowed != 0) {
        ui->tbFlash->setFocus();
        Flash->setFocus();
    } else if (Flash->visible()) {
        Flash->showVerb();
    }
}

void TfmFlashMain::btnFullScreenClick() {
    ToggleFullScreen();
}
void TfmFlashMain::pmmFullScreenClick() {
    EnterFullScreen();
}
void TfmFlashMain::mmiNormalScreenClick() {
    LeaveFullScreen();
}
void TfmFlashMain::pmmMaxFormClick() {
    setVclWindowState(platform::WindowState::wsMaximized);
}

// The items' marks follow the clicks by themselves; only FStayOnTop decides the style.
void TfmFlashMain::pmmAllwayClick() {
    if (FStayOnTop != 0)
        return;
    setFormStyle(platform::FormStyle::fsStayOnTop);
    FStayOnTop = 1;
}

void TfmFlashMain::pmmNerverClick() {
    if (FStayOnTop == 0)
        return;
    setFormStyle(platform::FormStyle::fsNormal);
    FStayOnTop = 0;
}

void TfmFlashMain::N800X6002Click() {
    SetWindowSize(800, 600);
}
void TfmFlashMain::N600X450Click() {
    SetWindowSize(600, 450);
}
void TfmFlashMain::N400X300Click() {
    SetWindowSize(400, 300);
}
void TfmFlashMain::N300X2251Click() {
    SetWindowSize(300, 225);
}

void TfmFlashMain::tbBtnShowPlayListClick() {
    QWidget *panel = ui->pnlLeft;
    panel->setVisible(panel->isHidden());
    FPlayListShown = panel->isHidden() ? 0 : 1;
    // The window grows by what the panel takes, so the movie keeps its width.
    setOuterWidth(panel->isHidden() ? outerWidth() - panel->width() : outerWidth() + panel->width());
}

namespace {
// value × mul div divisor in 64 bits, so the largest frame counts cannot overflow; C++ division
// truncates toward zero.
qint64 scaled(int value, int mul, int divisor) {
    return qint64(value) * mul / divisor;
}
} // namespace

void TfmFlashMain::UpdateSeekBar(int frame) {
    platform::TrackBar *bar = ui->tbFlash;
    if (FlashCtrl->FTotalFrames == 0) {
        FSeekPos = 0;
        bar->setPosition(0);
        return;
    }
    const int pos =
        int(std::clamp<qint64>(scaled(frame, bar->max(), FlashCtrl->FTotalFrames), bar->min(), bar->max()));
    // Before Position, so the change event this fires is recognised as our own.
    FSeekPos = pos;
    if (pos != bar->position())
        bar->setPosition(pos);
}

void TfmFlashMain::FlashReadyStateChange(int newState) {
    if (newState != 4)
        return;
    const int count = Flash->totalFrames();
    FlashCtrl->FTotalFrames = count;
    platform::TrackBar *bar = ui->tbFlash;
    // A shorter movie lowers the bar to its new end; that clamp is our move, not the user's,
    // or the new movie would be sent to its last frame.
    const int newMax = std::max(count, bar->min() + 1);
    FSeekPos = std::min(bar->position(), newMax);
    bar->setMax(count);
}

void TfmFlashMain::tbFlashChange() {
    platform::TrackBar *bar = ui->tbFlash;
    if (FlashCtrl->FTotalFrames <= 0) {
        UpdateSeekBar(0);
        return;
    }
    if (bar->position() == FSeekPos)
        return;
    FSeekPos = bar->position();
    FlashCtrl->SeekFrame(int(scaled(FSeekPos, FlashCtrl->FTotalFrames, bar->max())));
    if (!Flash->isPlaying() && FlashCtrl->State() == 0)
        FlashCtrl->Play();
}

void TfmFlashMain::tmrPlayingTimer() {
    if (!FlashCtrl)
        return; // the creation handler failed before the controller was made
    UpdateSeekBar(FlashCtrl->FTotalFrames > 0 ? Flash->frameNum() : 0);
}

void TfmFlashMain::TimerPlayCtrlTimer() {
    if (FWindowed == 0) {
        if (FIdleTicks % 3 == 0) {
            FIdleTicks = 0;
            platform::setScreenCursor(platform::crNone);
        } else {
            ++FIdleTicks;
        }
    }
    if (FlashCtrl->CurrentFrame() == FlashCtrl->FTotalFrames)
        FlashCtrl->Stop();
    if (FlashCtrl->State() == 2 && fmPlayList->ActiveCount() > 0) {
        const platform::TreeNode *entry = fmPlayList->NextItem();
        if (!entry)
            entry = fmPlayList->FirstItem();
        if (!entry)
            return;
        FAutoItem = dynamic_cast<TFlashInfo *>(entry->Data());
        if (FAutoItem)
            FlashCtrl->LoadMovie(FAutoItem->Location);
    }
}

void TfmFlashMain::ApplicationEventsMessage(platform::MSG &msg, bool &handled) {
    using namespace platform;
    if (!Flash)
        return;
    // Every step runs, whatever an earlier one did; the movie's handle is asked for each time,
    // as a style change replaces the native windows.
    if (msg.message == WM_LBUTTONDBLCLK && msg.hwnd == Flash->handle())
        ToggleFullScreen();
    if (msg.message == WM_RBUTTONDOWN && msg.hwnd == Flash->handle()) {
        popupMenu(cursorPos());
        handled = true; // the control's own menu never shows
    }
    if (FWindowed == 0) {
        const int y = cursorPos().y();
        const int bottom = top() + outerHeight();
        QWidget *status = ui->pnlStatus;
        const bool atBottom = bottom - status->height() <= y && y <= bottom;
        if (atBottom && status->isHidden())
            status->setVisible(true);
        else if (!atBottom && !status->isHidden())
            status->setVisible(false);
    }
    const bool mouseActivity = msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONDOWN ||
                               msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN;
    if (mouseActivity && FWindowed == 0) {
        FIdleTicks = 1;
        setScreenCursor(static_cast<qint16>(FSavedCursor));
    }
    QWidget *sound = ui->pnlSound;
    if (!sound->isHidden()) {
        const QPoint corner = clientToScreen(sound->pos());
        const QPoint cursor = cursorPos();
        const bool inside = corner.x() <= cursor.x() && cursor.x() <= corner.x() + sound->width() &&
                            corner.y() <= cursor.y() && cursor.y() <= corner.y() + sound->height();
        if (!inside)
            sound->setVisible(false);
    }
}

void TfmFlashMain::SetVolume(int value) {
    if (value < 0 || value > ui->tbSound->max())
        return;
    const auto v = static_cast<std::uint32_t>(value);
    platform::waveOutSetVolume(0, (v << 8) | (v << 24));
}

void TfmFlashMain::tbSoundChange() {
    SetVolume(ui->tbSound->position());
}

// Bottom-right corner just beyond the cursor, so the cursor starts inside the pop-up and the
// hook does not hide it at once. Not clamped: near the window's edge part of it is cut off.
void TfmFlashMain::btnSoundClick() {
    QWidget *panel = ui->pnlSound;
    const QPoint origin = clientToScreen(panel->pos());
    QPoint cursor = platform::cursorPos();
    panel->move(cursor.x() + panel->x() - origin.x() - panel->width() + 4, panel->y());
    cursor = platform::cursorPos();
    panel->move(panel->x(), cursor.y() + panel->y() - origin.y() - panel->height() + 4);
    panel->setVisible(true);
}

void TfmFlashMain::RegisterFileType(const QString &extension) {
    const QString fileType = extension.mid(1) + QStringLiteral("_auto_file");
    const QString program = QCoreApplication::applicationFilePath();
    const QString entries[][2] = {
        {extension, fileType},
        {fileType, QStringLiteral("关联flash文件")},
        {fileType + QStringLiteral("\\DefaultIcon"), program + QStringLiteral(",1")},
        {fileType + QStringLiteral("\\shell\\open\\command"), u'"' + program + QStringLiteral("\" \"%1\"")},
    };

    platform::RegIniFile reg;
    reg.setRootKey(platform::HKEY_CLASSES_ROOT);
    // A missing key or value reads as "-F", which no entry equals, so it is always written.
    for (const auto &[key, text] : entries) {
        if (reg.ReadString(key, QString(), QStringLiteral("-F")) != text)
            reg.WriteString(key, QString(), text);
    }

    platform::registerDesktopOpener(program);
}

void TfmFlashMain::dropFiles(platform::HDROP drop) {
    // The drop arrives inside Qt's event delivery: show a fault here rather than unwind through it.
    platform::guarded([&] { WMDropFiles(drop); });
}

namespace {

// The text from the last '.' behind the last separator, the '.' included; empty without one.
QString extractFileExt(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        if (name[i] == u'/' || name[i] == u'\\' || name[i] == u':')
            return {};
    }
    return name.mid(dot);
}

QString asciiLower(QString text) {
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

} // namespace

void TfmFlashMain::WMDropFiles(platform::HDROP drop) {
    // Released on every way out, a fault in AddItem or LoadMovie included.
    struct Finish {
        platform::HDROP drop;
        ~Finish() { platform::DragFinish(drop); }
    } finish{drop};

    const unsigned count = platform::DragQueryFile(drop, platform::DRAG_QUERY_COUNT, nullptr, 0);
    if (count == 0)
        return;
    const bool wasEmpty = fmPlayList->rtvFileList->count() == 0;
    QString last;
    for (unsigned i = 0; i < count; ++i) {
        // Not trimmed: "movie.swf " names another file than "movie.swf".
        const QString name = platform::DragQueryFileName(drop, i);
        if (asciiLower(extractFileExt(name)) != QLatin1String(".swf"))
            continue;
        fmPlayList->AddItem(name);
        last = name;
    }
    if (wasEmpty && fmPlayList->rtvFileList->count() > 0)
        FlashCtrl->LoadMovie(last);
}

void TfmFlashMain::FormDestroy() {
    platform::DragAcceptFiles(this, false);
}

void TfmFlashMain::OpenCommandLine(const QStringList &arguments) {
    if (arguments.isEmpty())
        return;
    QStringList names;
    for (const QString &argument : arguments) {
        // A drop carries whole paths; a name typed in a terminal is taken from where it was typed.
        names << (argument.isEmpty() || QDir::isAbsolutePath(argument) ? argument
                                                                       : QDir::current().filePath(argument));
    }
    WMDropFiles(new platform::DropFiles{names});
}

void TfmFlashMain::btnHelpClick() {
    TDlg::ShowAbout();
}
