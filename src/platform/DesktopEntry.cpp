#include "platform/DesktopEntry.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

const char *const kDesktopFileName = "quillow.desktop";
const char *const kMimeTypes[] = {"application/x-shockwave-flash", "application/vnd.adobe.flash.movie"};

void ensureFolder(const QString &folder) {
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
}

void writeFile(const QString &path, const QByteArray &data) {
    ensureFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw Exception(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Writes data to path unless the file already holds exactly these bytes.
void writeIfDifferent(const QString &path, const QByteArray &data) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == data)
        return;
    current.close();
    writeFile(path, data);
}

QString desktopExecValue(const QString &programPath);

QByteArray desktopEntry(const QString &programPath) {
    QByteArray entry = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Quillow\n";
    entry += "Exec=" + desktopExecValue(programPath).toUtf8() + '\n';
    entry += "Icon=quillow\n"
             "MimeType=";
    for (const char *type : kMimeTypes)
        entry += QByteArray(type) + ';';
    entry += "\n"
             "Terminal=false\n"
             "Categories=AudioVideo;Player;Video;\n";
    return entry;
}

bool isGroupHeader(const QByteArray &line) {
    const QByteArray t = line.trimmed();
    return t.startsWith('[') && t.endsWith(']');
}

QByteArray keyOf(const QByteArray &line) {
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith('#'))
        return {};
    const int eq = t.indexOf('=');
    return eq < 0 ? QByteArray() : t.left(eq).trimmed();
}

// Sets our keys in [Default Applications] and leaves every other byte as it was.
QByteArray withOurDefaults(const QByteArray &original) {
    const QByteArray group = "[Default Applications]";
    const QByteArray value = kDesktopFileName;
    QList<QByteArray> lines = original.split('\n');
    // A file ending in a newline splits into a last empty element; keep it apart so appended
    // lines go before it.
    const bool endsWithNewline = original.isEmpty() || original.endsWith('\n');
    if (endsWithNewline)
        lines.removeLast();

    int groupStart = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == group) {
            groupStart = i;
            break;
        }
    }

    if (groupStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append(group);
        for (const char *type : kMimeTypes)
            lines.append(QByteArray(type) + '=' + value);
    } else {
        int groupEnd = groupStart + 1;
        while (groupEnd < lines.size() && !isGroupHeader(lines[groupEnd]))
            ++groupEnd;
        int lastEntry = groupStart;
        for (int i = groupStart + 1; i < groupEnd; ++i) {
            if (!lines[i].trimmed().isEmpty())
                lastEntry = i;
        }
        for (const char *type : kMimeTypes) {
            bool found = false;
            for (int i = groupStart + 1; i < groupEnd; ++i) {
                if (keyOf(lines[i]) != type)
                    continue;
                const QByteArray cr = lines[i].endsWith('\r') ? "\r" : "";
                lines[i] = QByteArray(type) + '=' + value + cr;
                found = true;
            }
            if (!found) {
                lines.insert(++lastEntry, QByteArray(type) + '=' + value);
                ++groupEnd;
            }
        }
    }

    QByteArray result = lines.join('\n');
    if (endsWithNewline || groupStart < 0)
        result += '\n';
    return result;
}

// The path quoted and escaped so that no character of it breaks the line or injects an
// argument, followed by the file placeholder.
QString desktopExecValue(const QString &programPath) {
    // Exec quoting first: inside double quotes '"', '`', '$' and '\' take a backslash.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%'; // a literal percent sign would otherwise start a field code
        quoted += c;
    }
    // Then the string-value escapes of the desktop file itself, which the reader undoes first;
    // line breaks must not end the value and start another key.
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        default:
            value += c;
        }
    }
    return u'"' + value + QStringLiteral("\" %f");
}

} // namespace

void registerDesktopOpener(const QString &programPath) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dataHome.isEmpty() || configHome.isEmpty())
        throw Exception(QStringLiteral("Cannot find the user's data and configuration folders"));

    writeIfDifferent(dataHome + QStringLiteral("/applications/") + QLatin1String(kDesktopFileName),
                     desktopEntry(programPath));

    QFile icon(QStringLiteral(":/resources/quillow.svg"));
    if (icon.open(QIODevice::ReadOnly))
        writeIfDifferent(dataHome + QStringLiteral("/icons/hicolor/scalable/apps/quillow.svg"),
                         icon.readAll());

    const QString mimeApps = configHome + QStringLiteral("/mimeapps.list");
    QByteArray current;
    QFile file(mimeApps);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1: %2")
                                .arg(QDir::toNativeSeparators(mimeApps), file.errorString()));
        current = file.readAll();
        file.close();
    }
    // Compared with the bytes just read rather than read again; a missing file differs, as
    // ours always holds our defaults.
    const QByteArray wanted = withOurDefaults(current);
    if (wanted != current)
        writeFile(mimeApps, wanted);
}

} // namespace platform
