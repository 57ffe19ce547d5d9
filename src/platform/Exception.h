#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// A fault raised by the platform or the movie control. It ends the handler that runs and
// reaches the default exception display (Application::showException).
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Raised by the key store, with the registry's own texts.
class RegistryException : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
