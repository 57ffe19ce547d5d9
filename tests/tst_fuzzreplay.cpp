#include "FuzzEntries.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

// Every past finding and regression fixture of the fuzzers goes through its target's entry again.
class TestFuzzReplay : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

namespace {
using Entry = int (*)(const std::uint8_t *, std::size_t);

Entry entryFor(const QString &target) {
    if (target == QLatin1String("swfreader"))
        return fuzzentries::swfReader;
    if (target == QLatin1String("registrystore"))
        return fuzzentries::registryStore;
    if (target == QLatin1String("render"))
        return fuzzentries::renderFrames;
    return nullptr;
}
} // namespace

void TestFuzzReplay::replay_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    const QString top = qEnvironmentVariable("QUILLOW_SOURCE_DIR") + QStringLiteral("/fuzz");
    for (const char *kind : {"findings", "regressions"}) {
        QDirIterator it(top + QLatin1Char('/') + QLatin1String(kind), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = QFileInfo(path).dir().dirName();
            const QString row = QDir(top).relativeFilePath(path);
            QTest::newRow(qPrintable(row)) << target << path;
        }
    }
}

void TestFuzzReplay::replay() {
    QFETCH(QString, target);
    QFETCH(QString, path);
    const Entry entry = entryFor(target);
    QVERIFY2(entry, qPrintable(QStringLiteral("no fuzz target named %1").arg(target)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(entry(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())), 0);
}

QUILLOW_TEST_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
