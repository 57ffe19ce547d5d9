// Starts the real player under Xvfb and checks what a person would see.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString kCaption = QStringLiteral("Quillow3.0 - Tovik绿色版 ");
const QColor kDark(90, 90, 90);

bool isDark(const QImage &image, int x, int y) {
    return image.valid(x, y) && image.pixelColor(x, y) == kDark;
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowIs600By450();
    void statusBarIsDarkGreyAlongTheBottom();
    void captionIsTheSystemsOwn();
    void registrationLandsInTheTestHome();

private:
    QImage screenshot();
    QString run(const QString &program, const QStringList &args);

    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_player;
    QProcessEnvironment m_env;
    QTemporaryDir m_dir;
    QImage m_shot;
    QRect m_window; // where the status bar puts the window
};

QString TestEndToEnd::run(const QString &program, const QStringList &args) {
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.start(program, args);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QImage TestEndToEnd::screenshot() {
    const QString file = m_dir.filePath(QStringLiteral("shot.png"));
    QFile::remove(file);
    if (!QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
        run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    } else {
        const QString xwd = m_dir.filePath(QStringLiteral("shot.xwd"));
        run(QStringLiteral("xwd"),
            {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), xwd});
        run(QStringLiteral("convert"), {QStringLiteral("xwd:") + xwd, file});
    }
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

void TestEndToEnd::initTestCase() {
    const QString binary = qEnvironmentVariable("QUILLOW_BINARY");
    QVERIFY2(QFile::exists(binary), "QUILLOW_BINARY does not name the player");
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty() &&
        (QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty() ||
         QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()))
        QSKIP("neither imagemagick's import nor xwd and convert are installed");
    QVERIFY(m_dir.isValid());

    // Xvfb picks a free display itself and writes its number once it accepts clients.
    m_xvfb = std::make_unique<QProcess>();
    m_xvfb->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    QVERIFY(m_xvfb->waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_xvfb->canReadLine(), 10000);
    const QString display = QString::fromLatin1(m_xvfb->readLine()).trimmed();
    QVERIFY2(!display.isEmpty(), "Xvfb gave no display");

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    m_player = std::make_unique<QProcess>();
    QProcessEnvironment playerEnv = m_env;
    playerEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The player registers itself at start: never in the real home, also when run by hand.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    playerEnv.insert(QStringLiteral("HOME"), home);
    playerEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    playerEnv.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    playerEnv.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    m_player->setProcessEnvironment(playerEnv);
    m_player->setProcessChannelMode(QProcess::ForwardedChannels);
    m_player->start(binary, {});
    QVERIFY(m_player->waitForStarted(5000));

    // Wait for the first picture with a status bar: a dark row exactly 600 pixels long.
    const auto findStatusBar = [this] {
        m_shot = screenshot();
        for (int y = 0; y < m_shot.height(); ++y) {
            int run = 0;
            for (int x = 0; x <= m_shot.width(); ++x) {
                if (x < m_shot.width() && isDark(m_shot, x, y)) {
                    ++run;
                    continue;
                }
                if (run == 600) {
                    m_window = QRect(x - 600, y - 423, 600, 450);
                    return true;
                }
                run = 0;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(m_player->state() == QProcess::Running && findStatusBar(), 15000);
    m_shot.save(QStringLiteral("/tmp/quillow-e2e.png"));
}

void TestEndToEnd::cleanupTestCase() {
    // The player must not outlive the test, nor the server the player.
    if (m_player) {
        m_player->kill();
        m_player->waitForFinished(5000);
    }
    if (m_xvfb) {
        m_xvfb->terminate();
        if (!m_xvfb->waitForFinished(5000)) {
            m_xvfb->kill();
            m_xvfb->waitForFinished(5000);
        }
    }
}

void TestEndToEnd::windowIs600By450() {
    // Centred on the 1024 x 768 screen (Qt rounds the half pixel either way).
    QVERIFY2(qAbs(m_window.left() - 212) <= 1 && qAbs(m_window.top() - 159) <= 1,
             qPrintable(QStringLiteral("window at %1,%2").arg(m_window.left()).arg(m_window.top())));
    // Above the status bar lies the movie's stage, not the status bar's colour.
    QVERIFY(!isDark(m_shot, m_window.center().x(), m_window.top() + 422));
    // Nothing of the window lies outside the 600 x 450 rectangle: the root around it is black.
    const QColor root = m_shot.pixelColor(0, 0);
    QCOMPARE(m_shot.pixelColor(m_window.left() - 1, m_window.bottom()), root);
    QCOMPARE(m_shot.pixelColor(m_window.right() + 1, m_window.bottom()), root);
    QCOMPARE(m_shot.pixelColor(m_window.center().x(), m_window.bottom() + 1), root);
    QCOMPARE(m_shot.pixelColor(m_window.center().x(), m_window.top() - 1), root);
    QVERIFY(m_shot.pixelColor(m_window.center().x(), m_window.top()) != root);
}

void TestEndToEnd::statusBarIsDarkGreyAlongTheBottom() {
    const int top = m_window.top() + 423;
    // The status bar's border: its top and bottom two rows across, its two side columns down.
    for (int x = m_window.left(); x <= m_window.right(); ++x) {
        for (int y : {top, top + 1, top + 25, top + 26})
            QVERIFY2(isDark(m_shot, x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    for (int y = top; y < top + 27; ++y) {
        for (int x : {m_window.left(), m_window.left() + 1, m_window.right() - 1, m_window.right()})
            QVERIFY2(isDark(m_shot, x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    // Most of the strip is the status bar's colour; the tool buttons and the seek bar take the rest.
    int dark = 0;
    for (int y = top; y < top + 27; ++y) {
        for (int x = m_window.left(); x <= m_window.right(); ++x)
            dark += isDark(m_shot, x, y);
    }
    QVERIFY2(dark > 600 * 27 / 3, qPrintable(QString::number(dark)));
}

void TestEndToEnd::captionIsTheSystemsOwn() {
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("xwininfo (x11-utils) is not installed");
    const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    // e.g.  0x200006 "Quillow3.0 - Tovik绿色版 ": ("quillow" "quillow")  600x450+211+158  +211+158
    const QRegularExpression line(QLatin1Char('"') + QRegularExpression::escape(kCaption) +
                                  QStringLiteral("\":.*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s"));
    const QRegularExpressionMatch match = line.match(tree);
    QVERIFY2(match.hasMatch(), qPrintable(tree));
    QCOMPARE(match.captured(1).toInt(), 600);
    QCOMPARE(match.captured(2).toInt(), 450);
    QCOMPARE(QPoint(match.captured(3).toInt(), match.captured(4).toInt()), m_window.topLeft());
}

// The window is up, so the creation handler has registered the player: in our folders only.
void TestEndToEnd::registrationLandsInTheTestHome() {
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QFile::exists(home + QStringLiteral("/config/Quillow/registry.json")));
    QVERIFY(QFile::exists(home + QStringLiteral("/data/applications/quillow.desktop")));
    QVERIFY(QFile::exists(home + QStringLiteral("/config/mimeapps.list")));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
