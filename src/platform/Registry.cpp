/*
 * Keeps typed, named values in one JSON file nested as root, key path, value name, then an object
 * with type and data. Reads go through readStore, which hands out the last parsed snapshot while
 * the file's stat stamp still matches, and then look up root, key and value in turn. Writes bypass
 * that snapshot: they parse the file's current bytes, change the result in memory and replace the
 * whole file. The snapshot is not updated by a write; the next read sees a different stamp and
 * parses again.
 */
#include "platform/Registry.h"

#include "platform/Exception.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

namespace {

struct TypeName {
    RegType type;
    const char *name;
};
// None has no row: typeFromName returns it for a name it does not know, and the parser leaves such
// a value out.
constexpr TypeName typeNames[] = {
    {RegType::String, "String"},
    {RegType::ExpandString, "ExpandString"},
    {RegType::DWord, "DWord"},
    {RegType::Binary, "Binary"},
};

RegType typeFromName(const QString &name) {
    for (const TypeName &entry : typeNames) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return RegType::None;
}

QString nameOfType(RegType type) {
    for (const TypeName &entry : typeNames) {
        if (entry.type == type)
            return QLatin1String(entry.name);
    }
    return QStringLiteral("None");
}

bool isText(RegType type) {
    return type == RegType::String || type == RegType::ExpandString;
}

// Any root other than HKEY_CLASSES_ROOT is stored under its number in hex, so a RegIniFile whose
// root key was never set uses "0x0".
QString rootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT)
        return QStringLiteral("HKEY_CLASSES_ROOT");
    return QStringLiteral("0x%1").arg(quint64(root), 0, 16);
}

bool sameName(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A missing file and one that cannot be opened both give empty bytes; only the flags tell them
// apart. unreadable is written only on failure, so the caller must start it at false.
QByteArray readBytes(const QString &fileName, bool *exists = nullptr, bool *unreadable = nullptr) {
    QFile file(fileName);
    const bool present = file.exists();
    if (exists)
        *exists = present;
    if (!present)
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (unreadable)
            *unreadable = true;
        return {};
    }
    return file.readAll();
}

// A name beside the store that no earlier backup holds.
QString freeBackupName(const QString &fileName) {
    // For registry.json this tries registry.json.bad, then registry.json.bad.1,
    // registry.json.bad.2 and so on.
    QString name = fileName + QStringLiteral(".bad");
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = fileName + QStringLiteral(".bad.%1").arg(n);
    return name;
}

// What tells one version of the file from another without reading it: the store is replaced
// by a rename (a new inode) on every write.
struct FileStamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp &o) const {
        return present == o.present && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// When stat fails the stamp stays at its defaults with present false, and readStore never reuses a
// snapshot for such a stamp.
FileStamp stampOf(const QString &fileName) {
    struct stat st{};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

} // namespace

// Pairs a parsed store with the stamp of the file it came from. Defined here because the header
// only declares it.
struct RegIniFile::Snapshot {
    FileStamp stamp;
    RegistryStore store;
};

// The pointer leads into the list itself, so it must not be used after values has been appended
// to.
RegistryValue *RegistryKey::value(const QString &name) {
    for (RegistryValue &v : values) {
        if (sameName(v.name, name))
            return &v;
    }
    return nullptr;
}

// Only the argument is normalized, so keys must be stored with normalized paths to be found. With
// that, "\a\b\" finds the key "a\b".
RegistryKey *RegistryRoot::key(const QString &path) {
    const QString wanted = normalizedKeyPath(path);
    for (RegistryKey &k : keys) {
        if (sameName(k.path, wanted))
            return &k;
    }
    return nullptr;
}

RegistryRoot *RegistryStore::root(const QString &name) {
    for (RegistryRoot &r : roots) {
        if (sameName(r.name, name))
            return &r;
    }
    return nullptr;
}

// The reference is good until the next root is appended.
RegistryRoot &RegistryStore::ensureRoot(const QString &name) {
    if (RegistryRoot *found = root(name))
        return *found;
    roots.append(RegistryRoot{name, {}});
    return roots.last();
}

QString normalizedKeyPath(const QString &path) {
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// Blank input is a valid, complete, empty store. Input that is not a JSON object clears valid; a
// misshapen part inside a good object clears complete and is skipped while the rest is kept.
// writeValue relies on both flags to decide on a backup.
RegistryStore parseRegistryStore(const QByteArray &bytes) {
    RegistryStore store;
    if (bytes.trimmed().isEmpty())
        return store;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        store.valid = false;
        return store;
    }
    const QJsonObject roots = document.object();
    for (auto r = roots.begin(); r != roots.end(); ++r) {
        if (!r.value().isObject()) {
            store.complete = false;
            continue;
        }
        RegistryRoot &root = store.ensureRoot(r.key());
        const QJsonObject keys = r.value().toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k) {
            if (!k.value().isObject()) {
                store.complete = false;
                continue;
            }
            const QString path = normalizedKeyPath(k.key());
            // Two spellings of one path, such as "A\b" and "\a\b", are merged into a single key.
            RegistryKey *key = root.key(path);
            if (!key) {
                root.keys.append(RegistryKey{path, {}});
                key = &root.keys.last();
            }
            const QJsonObject values = k.value().toObject();
            for (auto v = values.begin(); v != values.end(); ++v) {
                const QJsonObject value = v.value().toObject();
                const RegType type = typeFromName(value.value(QLatin1String("type")).toString());
                const QJsonValue data = value.value(QLatin1String("data"));
                // A value that is not a JSON object became an empty object above, so its type is
                // None and it is caught here too. So is a second value whose name differs only in
                // case: the first one stays.
                if (type == RegType::None || !data.isString() || key->value(v.key())) {
                    store.complete = false;
                    continue;
                }
                const QString text = data.toString();
                key->values.append(RegistryValue{
                    v.key(), type, isText(type) ? text.toUtf8() : QByteArray::fromBase64(text.toLatin1())});
            }
        }
    }
    return store;
}

// The inverse of parseRegistryStore: text goes out as it reads, DWord and Binary as base64, so the
// bytes 01 00 00 00 become "AQAAAA==".
QByteArray serializeRegistryStore(const RegistryStore &store) {
    QJsonObject roots;
    for (const RegistryRoot &root : store.roots) {
        QJsonObject keys;
        for (const RegistryKey &key : root.keys) {
            QJsonObject values;
            for (const RegistryValue &value : key.values) {
                const QString data = isText(value.type) ? QString::fromUtf8(value.data)
                                                        : QString::fromLatin1(value.data.toBase64());
                values.insert(value.name, QJsonObject{{QLatin1String("type"), nameOfType(value.type)},
                                                      {QLatin1String("data"), data}});
            }
            keys.insert(key.path, values);
        }
        roots.insert(root.name, keys);
    }
    return QJsonDocument(roots).toJson(QJsonDocument::Indented);
}

// No file is touched here; the first read or write does that.
RegIniFile::RegIniFile(const QString &fileName)
    : m_fileName(fileName.isEmpty() ? defaultFileName() : fileName) {}

QString RegIniFile::defaultFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillow/registry.json");
}

std::shared_ptr<RegIniFile::Snapshot> RegIniFile::readStore() {
    const FileStamp stamp = stampOf(m_fileName);
    if (m_snapshot && stamp.present && m_snapshot->stamp == stamp)
        return m_snapshot;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->store = parseRegistryStore(readBytes(m_fileName));
    // Taken before the read: a write racing with it changes the stamp, so it is read again next time.
    snapshot->stamp = stamp;
    m_snapshot = snapshot;
    return snapshot;
}

QString RegIniFile::ReadString(const QString &section, const QString &ident, const QString &fallback) {
    const std::shared_ptr<Snapshot> snapshot = readStore();
    RegistryStore &store = snapshot->store;
    RegistryRoot *root = store.root(rootName(m_root));
    RegistryKey *key = root ? root->key(section) : nullptr;
    RegistryValue *value = key ? key->value(ident) : nullptr;
    // A missing root, key or value all end here. A value that exists but is empty does not: it
    // returns empty text, not the fallback.
    if (!value)
        return fallback;
    if (!isText(value->type))
        throw RegistryException(QStringLiteral("Invalid data type for '%1'").arg(ident));
    return QString::fromUtf8(value->data);
}

void RegIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
    writeValue(section, ident, RegType::String, value.toUtf8());
}

// All changes are made to a private copy of the store first, so an exception leaves both the
// file's content and the read snapshot as they were.
void RegIniFile::writeValue(const QString &section, const QString &ident, RegType type,
                            const QByteArray &data) {
    bool exists = false;
    bool unreadable = false;
    const QByteArray bytes = readBytes(m_fileName, &exists, &unreadable);
    RegistryStore store = parseRegistryStore(bytes);

    RegistryRoot &root = store.ensureRoot(rootName(m_root));
    const QString path = normalizedKeyPath(section);
    // Must be worked out before the loop below adds keys, since it picks which message fail
    // throws. The empty path, the root's own key, counts as existing.
    const bool keyExisted = path.isEmpty() || root.key(path);
    // Never returns; the steps after each call rely on that.
    const auto fail = [&] {
        if (keyExisted)
            throw RegistryException(QStringLiteral("Failed to set data for '%1'").arg(ident));
        throw RegistryException(QStringLiteral("Failed to create key %1").arg(section));
    };

    // Every key on the path exists afterwards, as when the registry creates a deep key.
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    // For "a\b\c" this adds whichever of "a", "a\b" and "a\b\c" are missing.
    for (qsizetype i = 1; i <= parts.size(); ++i) {
        const QString prefix = parts.first(i).join(u'\\');
        if (!root.key(prefix))
            root.keys.append(RegistryKey{prefix, {}});
    }
    // Matters only for the empty path, for which the loop above does not run.
    if (!root.key(path))
        root.keys.append(RegistryKey{path, {}});
    // Looked up only after the last append, which may move the list's entries.
    RegistryKey *key = root.key(path);
    // An existing value keeps the spelling of its name but takes the new type along with the data.
    if (RegistryValue *old = key->value(ident)) {
        old->type = type;
        old->data = data;
    } else {
        key->values.append(RegistryValue{ident, type, data});
    }

    const QFileInfo info(m_fileName);
    // A store we cannot read is not replaced by one that lacks all it held.
    if (unreadable || !QDir().mkpath(info.absolutePath()))
        fail();
    if (exists && (!store.valid || !store.complete)) {
        // Never drop what we could not read without keeping its bytes, nor an earlier backup.
        if (!QFile::copy(m_fileName, freeBackupName(m_fileName)))
            fail();
    }
    // QSaveFile writes to a temporary file and renames it over the target in commit. If fail
    // throws before that, its destructor discards the temporary file and the old store remains.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        fail();
    const QByteArray out = serializeRegistryStore(store);
    // The size check comes first, so a short write is never committed.
    if (file.write(out) != out.size() || !file.commit())
        fail();
}

// Unlike ReadString it accepts a value of any type, and reports None when root, key or value is
// missing.
RegType RegIniFile::valueType(const QString &section, const QString &ident) {
    const std::shared_ptr<Snapshot> snapshot = readStore();
    RegistryStore &store = snapshot->store;
    RegistryRoot *root = store.root(rootName(m_root));
    RegistryKey *key = root ? root->key(section) : nullptr;
    RegistryValue *value = key ? key->value(ident) : nullptr;
    return value ? value->type : RegType::None;
}

} // namespace platform
