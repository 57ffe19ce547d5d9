/*
 * Stands in for the platform's dialogs during a test: the constructor registers the object, the
 * destructor unregisters it, and in between each request is logged and answered at once from what
 * the test has set up.
 */
#include "support/FakeDialogs.h"

#include "platform/ModalForm.h"

#include <QDialog>

FakeDialogs::FakeDialogs()
{
    platform::setDialogs(this);
}

FakeDialogs::~FakeDialogs()
{
    platform::setDialogs(nullptr);
}

std::optional<QString> FakeDialogs::openFile(const QString &filter)
{
    openFileFilters << filter;
    if (openFileAnswers.empty())
        return std::nullopt;
    // A queued entry may itself be empty, which plays a cancel between two real answers.
    std::optional<QString> answer = openFileAnswers.front();
    openFileAnswers.pop_front();
    return answer;
}

std::optional<QString> FakeDialogs::selectFolder()
{
    ++selectFolderCalls;
    if (selectFolderAnswers.empty())
        return std::nullopt;
    std::optional<QString> answer = selectFolderAnswers.front();
    selectFolderAnswers.pop_front();
    return answer;
}

void FakeDialogs::messageBox(const QString &caption, const QString &text, platform::MessageIcon icon)
{
    messages.append({caption, text, icon});
    if (onMessageBox) {
        const Message shown = messages.constLast(); // the hook may add more while it runs
        onMessageBox(shown);
    }
}

int FakeDialogs::execModal(QDialog &dialog)
{
    ++execModalCalls;
    // Clears a result left from an earlier run, which would otherwise win below. If the script
    // calls done(1) and returns 2, the caller gets 1; after done(0) it gets 2.
    dialog.setResult(0);
    const int returned = script ? script(dialog) : platform::mrCancel;
    return dialog.result() != 0 ? dialog.result() : returned;
}

bool FakeDialogs::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return openUrlResult;
}
