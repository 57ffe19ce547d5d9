/*
 * Runs the fuzzers' stored inputs again as ordinary tests. replay_data walks the findings and
 * regressions folders and makes one row per file, taking the target from the name of the folder
 * that holds it; replay maps that name to an entry and requires 0 from it. The last test needs no
 * stored file: it builds a movie in memory and counts the frames the reader creates.
 */
#include "FuzzEntries.h"
#include "movie/Definitions.h"
#include "movie/SwfReader.h"
#include "support/SwfShapes.h"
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
    void spritePaddingIsBounded();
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
    // An unknown name gives null, which replay turns into a failure that names the folder, so a
    // misplaced file is not passed over in silence.
    return nullptr;
}
} // namespace

void TestFuzzReplay::replay_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    const QString top = qEnvironmentVariable("QUILLOW_SOURCE_DIR") + QStringLiteral("/fuzz");
    for (const char *kind : {"findings", "regressions"}) {
        // Hidden files count too, and subfolders are walked: findings/render/x gets the target
        // render, while a file lying directly in findings would get the target findings and fail.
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

// From a render finding: a few bytes per sprite declaring 65535 frames each made the reader
// build millions of empty frames. The main timeline keeps its count; sprites share a budget.
void TestFuzzReplay::spritePaddingIsBounded() {
    // Each sprite declares 65535 frames but holds a single one; padded in full, the 100 of them
    // would come to 6553500.
    QList<QByteArray> tags;
    for (int id = 1; id <= 100; ++id)
        tags.append(swftest::defineSprite(id, 65535, {swftest::showFrame()}));
    const movie::Movie m = movie::SwfReader::read(swftest::movieBytes(QSize(10, 10), tags, 65535));
    std::vector<movie::TagRef> refs;
    for (const movie::SwfTag &t : m.tags)
        refs.push_back({t.code, qsizetype(t.offset), qsizetype(t.length)});
    const movie::MovieDefinition def = movie::readDefinitions(m.data, refs, m.frameCount);

    QCOMPARE(def.timeline.frameCount(), 65535);
    qint64 spriteFrames = 0;
    for (const auto &[id, character] : def.dictionary) {
        QCOMPARE(character->kind(), movie::Character::SpriteKind);
        const int frames = static_cast<const movie::SpriteCharacter &>(*character).timeline().frameCount();
        QVERIFY(frames >= 1);
        spriteFrames += frames;
    }
    QCOMPARE(def.dictionary.size(), std::size_t(100));
    QVERIFY(spriteFrames > 65535); // the first sprites still get their declared frames
    // The limit is 262144 frames, enough for four sprites of 65535 (262140), plus 100 so that
    // every sprite can still have the one frame checked above.
    QVERIFY(spriteFrames <= 256 * 1024 + 100);
}

QUILLOW_TEST_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
