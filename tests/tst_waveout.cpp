/*
 * Checks that the wave output's volume word starts at full, that a set on device 0 reads back
 * unchanged, and that a set on device 1 is refused and leaves the level alone.
 */
#include "platform/WaveOut.h"

#include <QTest>

using namespace platform;

class TestWaveOut : public QObject {
    Q_OBJECT
private slots:
    // Must stay the first slot: Qt Test runs slots in declaration order, and setVolume changes the
    // level both tests share.
    void fullByDefault();
    void setVolume_data();
    void setVolume();
};

void TestWaveOut::fullByDefault() {
    QCOMPARE(waveOutVolume(), 0xFFFFFFFFu);
}

void TestWaveOut::setVolume_data() {
    QTest::addColumn<quintptr>("device");
    QTest::addColumn<quint32>("volume");
    QTest::addColumn<uint>("result");
    QTest::addColumn<quint32>("after");

    QTest::newRow("device 0 half") << quintptr(0) << quint32(0x80008000) << uint(MMSYSERR_NOERROR)
                                   << quint32(0x80008000);
    QTest::newRow("device 0 mute") << quintptr(0) << quint32(0) << uint(MMSYSERR_NOERROR) << quint32(0);
    QTest::newRow("left only") << quintptr(0) << quint32(0x0000FFFF) << uint(MMSYSERR_NOERROR)
                               << quint32(0x0000FFFF);
    QTest::newRow("other device refused")
        << quintptr(1) << quint32(0x1234) << uint(MMSYSERR_BADDEVICEID) << quint32(0xFFFFFFFF);
}

void TestWaveOut::setVolume() {
    QFETCH(quintptr, device);
    QFETCH(quint32, volume);
    // Without this reset the refused row would find 0x0000FFFF, left by the row before it, instead
    // of full.
    waveOutSetVolume(0, 0xFFFFFFFF);
    QTEST(uint(waveOutSetVolume(device, volume)), "result");
    QTEST(quint32(waveOutVolume()), "after");
}

QTEST_APPLESS_MAIN(TestWaveOut)
#include "tst_waveout.moc"
