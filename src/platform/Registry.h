#pragma once

#include <QString>

#include <memory>

namespace platform {

using HKEY = quintptr;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;

enum class RegType { None, String, ExpandString, DWord, Binary };

// The key store in place of the registry: keys by backslash paths under a root, each with
// named values ("" is the default value). Kept in one file under $XDG_CONFIG_HOME/Quillow,
// written atomically, so a failing write leaves the previous file whole.
class RegIniFile {
public:
    // fileName: the store's file; empty means the user's store.
    explicit RegIniFile(const QString &fileName = {});

    void setRootKey(HKEY root) { m_root = root; }
    HKEY rootKey() const { return m_root; }

    // The value ident of key section: a string (plain or expandable) as it stands, empty text for a
    // value without data, fallback when the key or the value is missing. Throws RegistryException
    // "Invalid data type for '%s'" (the value's name) for a value of another type.
    QString ReadString(const QString &section, const QString &ident, const QString &fallback);
    // Creates the key with every missing key on its path and sets the value. Throws
    // RegistryException "Failed to create key %s" (the key path) or "Failed to set data for '%s'".
    void WriteString(const QString &section, const QString &ident, const QString &value);

    // For tests and tools: any value of any type.
    void writeValue(const QString &section, const QString &ident, RegType type, const QByteArray &data);
    RegType valueType(const QString &section, const QString &ident);

    static QString defaultFileName();

private:
    struct Snapshot;
    std::shared_ptr<Snapshot> readStore();

    QString m_fileName;
    HKEY m_root = 0;
    // The last store read, kept while the file on disk is the same one (checked by stat).
    std::shared_ptr<Snapshot> m_snapshot;
};

} // namespace platform
