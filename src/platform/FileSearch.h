#pragma once

#include <QString>
#include <memory>

namespace platform {

// File attributes as the search reports them.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

// What FindFirst and FindNext return when they find nothing.
constexpr int ERROR_FILE_NOT_FOUND = 2; // the folder holds no match
constexpr int ERROR_PATH_NOT_FOUND = 3; // no such folder
constexpr int ERROR_ACCESS_DENIED = 5;  // the folder cannot be read
constexpr int ERROR_NO_MORE_FILES = 18;

struct SearchState;

struct TSearchRec {
    QString Name;  // the entry's name, without its folder
    int Attr = 0;
    qint64 Size = 0;
    std::shared_ptr<SearchState> state;
};

// One folder, no recursion. pattern is "folder/mask", the mask (such as *.swf) matched without
// regard to case. Regular files only (a folder, FIFO or device named like a movie is skipped),
// hidden files included, names that are not valid UTF-8 skipped, results in case-insensitive
// name order. Returns 0 on a match; otherwise an error code (no match, unreadable folder).
int FindFirst(const QString &pattern, int attr, TSearchRec &rec);
int FindNext(TSearchRec &rec);
void FindClose(TSearchRec &rec);

} // namespace platform
