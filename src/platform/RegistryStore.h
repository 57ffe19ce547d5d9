#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// The key store's file as data: roots by name ("HKEY_CLASSES_ROOT"), keys by backslash path,
// values by name. Paths and names compare without regard to case and keep their first spelling.
struct RegistryValue {
    QString name;
    RegType type = RegType::None;
    QByteArray data; // strings as UTF-8
};

struct RegistryKey {
    QString path;
    QList<RegistryValue> values;

    RegistryValue *value(const QString &name);
};

struct RegistryRoot {
    QString name;
    QList<RegistryKey> keys;

    RegistryKey *key(const QString &path);
};

struct RegistryStore {
    QList<RegistryRoot> roots;
    // False when the bytes were not a store at all (they are then treated as an empty one).
    bool valid = true;
    // False when parts without the expected shape were left out (written back, they would be lost).
    bool complete = true;

    RegistryRoot *root(const QString &name);
    RegistryRoot &ensureRoot(const QString &name);
};

// Any bytes in, a store out: parts that do not have the expected shape are left out.
RegistryStore parseRegistryStore(const QByteArray &bytes);
QByteArray serializeRegistryStore(const RegistryStore &store);

// "\a\\b\" → "a\b": the form paths are stored and compared in.
QString normalizedKeyPath(const QString &path);

} // namespace platform
