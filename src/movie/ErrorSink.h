#pragma once

#include <QString>
#include <functional>

namespace movie {

// Where errors go that arise after the call that caused them has returned (a load failing
// later). Returns the previous sink; an empty function restores the default (a warning).
std::function<void(const QString &)> setErrorSink(std::function<void(const QString &)> sink);
void reportError(const QString &message);

} // namespace movie
