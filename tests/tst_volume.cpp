#include "app/QuillowMain.h"
#include "platform/TrackBar.h"
#include "platform/WaveOut.h"
#include "support/FakeDialogs.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QCursor>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {
// Left in the wave output before each call: a call that must not happen leaves it there.
constexpr std::uint32_t kUntouched = 0x12345678;
} // namespace

class TestVolume : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void setVolume_data();
    void setVolume();
    void barMovesReachTheOutput_data();
    void barMovesReachTheOutput();
    void popUpVisibleAtStart();
    void soundButtonPlacesPopUp_data();
    void soundButtonPlacesPopUp();

private:
    QWidget *pnlSound() const { return m_window->findChild<QWidget *>(QStringLiteral("pnlSound")); }
    platform::TrackBar *tbSound() const {
        return m_window->findChild<platform::TrackBar *>(QStringLiteral("tbSound"));
    }

    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<TfmFlashMain> m_window;
};

void TestVolume::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestVolume::init() {
    m_dialogs = std::make_unique<FakeDialogs>();
    m_window = std::make_unique<TfmFlashMain>(
        [](QWidget *parent) { return std::make_unique<testsupport::RecordingMovieControl>(parent); });
    QCOMPARE(m_dialogs->messages.size(), 0);
}

void TestVolume::cleanup() {
    m_window.reset();
    m_dialogs.reset();
}

void TestVolume::setVolume_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<quint32>("word");
    QTest::newRow("silence") << 0 << quint32(0x00000000);
    QTest::newRow("one step") << 1 << quint32(0x01000100);
    QTest::newRow("start level") << 156 << quint32(0x9C009C00);
    // 0xFF00 per channel, not 0xFFFF.
    QTest::newRow("top") << 255 << quint32(0xFF00FF00);
    QTest::newRow("below range") << -1 << quint32(kUntouched);
    QTest::newRow("above range") << 256 << quint32(kUntouched);
}

void TestVolume::setVolume() {
    QFETCH(int, value);
    platform::waveOutSetVolume(0, kUntouched);
    m_window->SetVolume(value);
    QTEST(platform::waveOutVolume(), "word");
}

void TestVolume::barMovesReachTheOutput_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<quint32>("word");
    QTest::newRow("bottom") << 0 << quint32(0x00000000);
    QTest::newRow("middle") << 128 << quint32(0x80008000);
    QTest::newRow("top") << 255 << quint32(0xFF00FF00);
}

void TestVolume::barMovesReachTheOutput() {
    QFETCH(int, position);
    QCOMPARE(platform::waveOutVolume(), 0x9C009C00u); // set at start from the bar's 156
    tbSound()->setPosition(position);
    QTEST(platform::waveOutVolume(), "word");
    // The level is not read back: a change made elsewhere is overwritten by the next move.
    platform::waveOutSetVolume(0, kUntouched);
    QCOMPARE(tbSound()->position(), position);
    tbSound()->setPosition(position == 0 ? 1 : position - 1);
    QVERIFY(platform::waveOutVolume() != kUntouched);
}

void TestVolume::popUpVisibleAtStart() {
    m_window->show();
    // The message hook hides the pop-up at the first message that finds the cursor outside it.
    QCursor::setPos(m_window->mapToGlobal(QPoint(539, 328)));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(pnlSound()->isVisible());
    QCOMPARE(pnlSound()->geometry(), QRect(521, 276, 36, 105));
}

// cursor: in the window's client coordinates; the pop-up's top-left lands at cursor - (32, 101).
void TestVolume::soundButtonPlacesPopUp_data() {
    QTest::addColumn<QPoint>("cursor");
    QTest::newRow("over the button") << QPoint(560, 436);
    QTest::newRow("middle") << QPoint(300, 200);
    // Not clamped: the pop-up reaches past the client area's top-left corner.
    QTest::newRow("near the corner") << QPoint(10, 20);
}

void TestVolume::soundButtonPlacesPopUp() {
    QFETCH(QPoint, cursor);
    m_window->move(40, 30);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    pnlSound()->hide();

    QCursor::setPos(m_window->mapToGlobal(cursor));
    if (QCursor::pos() != m_window->mapToGlobal(cursor))
        QSKIP("this platform cannot place the cursor");
    m_window->findChild<QAbstractButton *>(QStringLiteral("btnSound"))->click();

    QVERIFY(pnlSound()->isVisible());
    QCOMPARE(pnlSound()->geometry(), QRect(cursor - QPoint(32, 101), QSize(36, 105)));
    QVERIFY(pnlSound()->geometry().contains(cursor));
    // Clicking again where it is leaves it shown; the button never hides it.
    m_window->findChild<QAbstractButton *>(QStringLiteral("btnSound"))->click();
    QVERIFY(pnlSound()->isVisible());
}

QUILLOW_TEST_MAIN(TestVolume)
#include "tst_volume.moc"
