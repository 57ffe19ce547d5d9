#include "platform/FileSearch.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct SearchState {
    struct Entry {
        QString name;
        QByteArray raw; // the name as the file system spells it
    };
    QByteArray folder;
    QList<Entry> entries;
    qsizetype next = 0;
};

namespace {

// Strict decoding: a name with bytes that are not UTF-8 cannot be shown or opened by its
// QString form, so it is left out.
bool decodeName(const char *raw, QString &name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    name = decoder(QByteArrayView(raw));
    return !decoder.hasError();
}

QRegularExpression maskExpression(const QString &mask) {
    QString pattern;
    for (const QChar c : mask) {
        if (c == u'*')
            pattern += QStringLiteral(".*");
        else if (c == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// Size and attributes are looked up only for the entry handed out, so listing a big folder
// costs one readdir pass.
void fill(TSearchRec &rec, const SearchState &state, const SearchState::Entry &entry) {
    const QByteArray path = state.folder + '/' + entry.raw;
    struct stat st {};
    const bool known = ::stat(path.constData(), &st) == 0;
    rec.Name = entry.name;
    rec.Size = known ? qint64(st.st_size) : 0;
    rec.Attr = 0;
    if (entry.name.startsWith(u'.'))
        rec.Attr |= faHidden;
    // The mode bits too: for root, access() grants writing to a file nobody may write.
    if (::access(path.constData(), W_OK) != 0 || (known && (st.st_mode & 0222) == 0))
        rec.Attr |= faReadOnly;
    if (rec.Attr == 0)
        rec.Attr = faArchive;
}

int errorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

} // namespace

int FindFirst(const QString &pattern, int attr, TSearchRec &rec) {
    Q_UNUSED(attr); // only regular files are ever reported
    rec = TSearchRec();

    const qsizetype slash = pattern.lastIndexOf(u'/');
    const QString folder = slash < 0    ? QStringLiteral(".")
                           : slash == 0 ? QStringLiteral("/")
                                        : pattern.left(slash);
    const QString mask = slash < 0 ? pattern : pattern.mid(slash + 1);
    const QRegularExpression matcher = maskExpression(mask.isEmpty() ? QStringLiteral("*") : mask);

    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        return errorOf(errno);
    const int dirFd = ::dirfd(dir);

    auto state = std::make_shared<SearchState>();
    state->folder = encoded;
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            readError = errno;
            break;
        }
        const char *raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
            continue;
        QString name;
        if (!decodeName(raw, name) || !matcher.match(name).hasMatch())
            continue;
        // Never open an entry: a FIFO named like a movie would block. fstatat follows links,
        // so a link counts when it leads to a regular file.
        if (entry->d_type != DT_REG) {
            if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
                continue;
            struct stat st {};
            if (::fstatat(dirFd, raw, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        state->entries.append({name, QByteArray(raw)});
    }
    ::closedir(dir);
    if (readError != 0 && state->entries.isEmpty())
        return errorOf(readError);

    if (state->entries.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    std::sort(state->entries.begin(), state->entries.end(),
              [](const SearchState::Entry &a, const SearchState::Entry &b) {
                  const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
                  return order != 0 ? order < 0 : a.name < b.name;
              });
    fill(rec, *state, state->entries.first());
    state->next = 1;
    rec.state = std::move(state);
    return 0;
}

int FindNext(TSearchRec &rec) {
    SearchState *state = rec.state.get();
    if (!state || state->next >= state->entries.size())
        return ERROR_NO_MORE_FILES;
    fill(rec, *state, state->entries.at(state->next++));
    return 0;
}

void FindClose(TSearchRec &rec) {
    rec.state.reset();
}

} // namespace platform
