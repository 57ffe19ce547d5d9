/*
 * Drives the real main window with 10000 random commands and, after each one and a pass of the
 * event loop, asks inconsistency() whether the globals fmPlayList and FlashCtrl still fit
 * together. The window gets its RecordingMovieControl through a factory, and the file and folder
 * dialogs take answers that are queued just before the command that opens them. Every random
 * choice, also those in the popup menu, draws on one seeded generator. The first inconsistency
 * ends the run and reports the latest commands; otherwise the window is destroyed and the order of
 * its teardown is checked.
 */
#include "app/FlashInfo.h"
#include "app/QuillowMain.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "platform/DragDrop.h"
#include "support/FakeDialogs.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"
#include "ui_QuillowMain.h"

#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <random>

using testsupport::RecordingMovieControl;

// Thousands of random user commands on the real main window (fake control and dialogs); after
// each one the list, its selection and the controller must still agree.
class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void randomCommands();
};

namespace {

// Returns the folder so that the call can stand inside a list of paths. A count of 0 still creates
// the folder, which makes "empty" a different case from a path that was never created.
QString writeMovies(const QString &folder, int count) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/m%1.swf").arg(i));
        // The length is given because the data holds zero bytes, at which a plain C string would
        // end.
        if (file.open(QIODevice::WriteOnly))
            file.write("FWS\x0a\x15\x00\x00\x00\x50\x00\x02\x20\x00\x0f\xa0\x00\x00\x18\x01\x00\x00", 21);
    }
    return folder;
}

// Why the state is not consistent, or empty.
QString inconsistency() {
    // The two globals are tested first because the later checks dereference them.
    if (!fmPlayList)
        return QStringLiteral("no play list");
    if (!FlashCtrl)
        return QStringLiteral("no controller");
    if (FlashCtrl->State() > 2)
        return QStringLiteral("FState %1").arg(FlashCtrl->State());
    if (fmPlayList->FActiveList != 0)
        return QStringLiteral("FActiveList %1").arg(fmPlayList->FActiveList);
    platform::TreeView *list = fmPlayList->rtvFileList;
    // The dynamic_cast yields null both for an entry without data and for data of another type, so
    // either is reported.
    for (int i = 0; i < list->count(); ++i) {
        if (!dynamic_cast<const TFlashInfo *>(list->item(i)->Data()))
            return QStringLiteral("entry %1 without a record").arg(i);
    }
    // Having no selection is consistent. A selected node must be found again at its own index,
    // which also catches an index that now belongs to another node.
    if (const platform::TreeNode *selected = list->selected()) {
        const int index = selected->index();
        if (index < 0 || index >= list->count() || list->item(index) != selected)
            return QStringLiteral("selection %1 outside the list of %2").arg(index).arg(list->count());
    }
    return {};
}

} // namespace

void TestSoak::initTestCase() {
    // Moves Qt's standard paths to test locations before the window exists, so the user's own
    // files there stay untouched.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSoak::randomCommands() {
    // A value that is not a number reads as 0, and 0 is then the seed.
    const quint32 seed = qEnvironmentVariableIsSet("QUILLOW_SOAK_SEED")
                             ? quint32(qEnvironmentVariableIntValue("QUILLOW_SOAK_SEED"))
                             : 20240613u;
    qInfo("soak seed %u (set QUILLOW_SOAK_SEED to repeat another)", seed);
    std::mt19937 random(seed);
    // Gives 0 to n - 1 and divides by n, so n must be above 0; hence the std::max(1, ...) where a
    // size can be zero. Used as a condition, pick(5) is true about four times in five.
    auto pick = [&random](int n) { return int(random() % quint32(n)); };

    QTemporaryDir dir;
    const QStringList folders{writeMovies(dir.filePath("a"), 3), writeMovies(dir.filePath("b"), 12),
                              writeMovies(dir.filePath("empty"), 0), dir.filePath("missing")};
    const QStringList files{dir.filePath("a/m0.swf"), dir.filePath("b/m7.swf"), dir.filePath("missing.swf"),
                            QStringLiteral("http://127.0.0.1:1/x.swf")};

    FakeDialogs dialogs;
    // Turns null by itself when the control is destroyed, which the end of the test relies on.
    QPointer<RecordingMovieControl> flash;
    auto window = std::make_unique<TfmFlashMain>([&flash](QWidget *parent) {
        auto control = std::make_unique<RecordingMovieControl>(parent);
        flash = control.get();
        return control;
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Ui::TfmFlashMain *ui = window->form();
    QVERIFY(flash);
    // A right click on the movie pops up its menu; here the "user" picks one of its commands at
    // once instead of running the menu's loop. Exit would end the run.
    int popups = 0;
    // Runs inside the right click of the "mouse" command. About half of the popups trigger
    // nothing, like a menu that is closed again.
    window->popupMenu = [&](const QPoint &) {
        ++popups;
        QList<QAction *> actions;
        for (QAction *action : ui->ppmFlash->findChildren<QAction *>()) {
            if (action->objectName() != QLatin1String("pmmExit") && !action->isSeparator() && !action->menu())
                actions.append(action);
        }
        if (!actions.isEmpty() && pick(2))
            actions[pick(actions.size())]->trigger();
    };

    // A name's position is its case number in the switch below. Keep both in the same order, or a
    // failure reports the wrong commands.
    const QStringList names{"play",       "pause",     "stop",        "next", "previous", "seek",  "add file",
                            "add folder", "open file", "full screen", "size", "drop",     "mouse", "ready"};
    QStringList history;
    for (int step = 0; step < 10000; ++step) {
        const int command = pick(names.size());
        history.append(names[command]);
        if (history.size() > 8)
            history.removeFirst();
        switch (command) {
        case 0:
            window->tbBtnPlayClick();
            break;
        case 1:
            window->btBtnSleepClick();
            break;
        case 2:
            window->btBtnStopClick();
            break;
        case 3:
            window->tbBtnNextClick();
            break;
        case 4:
            window->tbBtnPrvClick();
            break;
        case 5: {
            platform::TrackBar *seek = ui->tbFlash;
            // Both ends can be picked: with a range of 0 to 199 the offset is 0 to 199.
            seek->setPosition(seek->min() + pick(std::max(1, seek->max() - seek->min() + 1)));
            break;
        }
        case 6:
            // The answer must be queued before the click that uses it. One time in five it is
            // nullopt, a cancelled dialog.
            dialogs.openFileAnswers.push_back(pick(5) ? std::optional(files[pick(files.size())])
                                                      : std::nullopt);
            fmPlayList->mmiAddFileClick();
            break;
        case 7:
            dialogs.selectFolderAnswers.push_back(pick(5) ? std::optional(folders[pick(folders.size())])
                                                          : std::nullopt);
            fmPlayList->mmiAddFounderClick();
            break;
        case 8:
            dialogs.openFileAnswers.push_back(pick(5) ? std::optional(files[pick(files.size())])
                                                      : std::nullopt);
            fmPlayList->N1Click();
            break;
        case 9:
            window->btnFullScreenClick();
            break;
        case 10: {
            switch (pick(4)) {
            case 0:
                window->N800X6002Click();
                break;
            case 1:
                window->N600X450Click();
                break;
            case 2:
                window->N400X300Click();
                break;
            default:
                window->N300X2251Click();
            }
            break;
        }
        case 11: {
            QStringList dropped;
            // Zero to three paths, about two thirds from the files and the rest from the folders;
            // zero makes an empty drop.
            for (int i = pick(4); i > 0; --i)
                dropped.append(pick(3) ? files[pick(files.size())] : folders[pick(folders.size())]);
            platform::simulateDrop(window.get(), dropped);
            break;
        }
        case 12: {
            QWidget *movie = flash->widget();
            const QPoint at(pick(std::max(1, movie->width())), pick(std::max(1, movie->height())));
            if (pick(4))
                QTest::mouseMove(movie, at);
            else
                QTest::mouseClick(movie, pick(2) ? Qt::LeftButton : Qt::RightButton, Qt::NoModifier, at);
            break;
        }
        case 13:
            flash->totalFramesValue = pick(200);
            // Stays below the total, or is 0 when the total is 0.
            flash->frameNumValue = pick(std::max(1, flash->totalFramesValue));
            flash->emitReadyStateChange(pick(5));
            break;
        }
        // Events the command left pending are delivered first, so the check sees their effects
        // too.
        QCoreApplication::processEvents();
        const QString problem = inconsistency();
        if (!problem.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(history.join(", "), problem)));
    }

    qInfo("%d entries in the list, %lld control calls recorded, %d menus", fmPlayList->rtvFileList->count(),
          qint64(flash->calls.size()), popups);

    // The controller goes before the control, and nothing reaches the control once it is gone.
    bool controllerGoneFirst = false;
    // The signal comes from the control's destructor, so the flag records whether FlashCtrl was
    // already null at that moment.
    connect(flash.data(), &QObject::destroyed, this, [&] { controllerGoneFirst = FlashCtrl == nullptr; });
    window.reset();
    QVERIFY(!flash);
    QVERIFY(controllerGoneFirst);
    QCoreApplication::processEvents();
}

QUILLOW_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
