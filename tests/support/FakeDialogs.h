#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

// Answers every dialog from queues and records what was asked; installs itself while it lives.
class FakeDialogs final : public platform::Dialogs {
public:
    struct Message {
        QString caption;
        QString text;
        platform::MessageIcon icon = platform::MessageIcon::None;
    };

    FakeDialogs();
    ~FakeDialogs() override;
    FakeDialogs(const FakeDialogs &) = delete;
    FakeDialogs &operator=(const FakeDialogs &) = delete;

    std::optional<QString> openFile(const QString &filter) override;
    std::optional<QString> selectFolder() override;
    void messageBox(const QString &caption, const QString &text, platform::MessageIcon icon) override;
    int execModal(QDialog &dialog) override;
    bool openUrl(const QUrl &url) override;

    // Answers, taken from the front; an empty queue answers "cancelled".
    std::deque<std::optional<QString>> openFileAnswers;
    std::deque<std::optional<QString>> selectFolderAnswers;
    bool openUrlResult = true;
    // Plays the user in a modal form; a result set by done() wins over the returned value.
    std::function<int(QDialog &)> script;
    // Runs while a message box is "open", e.g. to let the event loop go on under it.
    std::function<void(const Message &)> onMessageBox;

    QStringList openFileFilters;
    int selectFolderCalls = 0;
    QList<Message> messages;
    QList<QUrl> openedUrls;
    int execModalCalls = 0;
};
