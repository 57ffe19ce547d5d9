/*
 * Keeps one sink function for the whole program: setErrorSink() swaps it and returns the old one,
 * and reportError() calls it or falls back to qWarning.
 */
#include "movie/ErrorSink.h"

#include <QtGlobal>

namespace movie {
namespace {

std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> s;
    return s;
}

} // namespace

std::function<void(const QString &)> setErrorSink(std::function<void(const QString &)> s)
{
    return std::exchange(sink(), std::move(s));
}

void reportError(const QString &message)
{
    if (sink())
        sink()(message);
    else
        qWarning("%s", qUtf8Printable(message));
}

} // namespace movie
