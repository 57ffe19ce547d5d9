/*
 * Turns Qt drops of local files into heap-allocated DropFiles records that a form queries by index
 * and then releases. DragAcceptFiles attaches an event filter to the window; the filter answers
 * the drag events and passes each accepted drop to Form::dropFiles. simulateDrop sends the same
 * events, so it runs the same path.
 */
#include "platform/DragDrop.h"

#include "platform/Form.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <cstring>

namespace platform {

namespace {

// Keeps the local files of a mixed drag and leaves out web links. Hover and drop both decide by
// this list, so they apply the same test.
QStringList localPaths(const QMimeData *mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// Lives as a child of the window, so it survives setWindowFlags (which replaces only the
// native window) and goes with the window.
class DropFilter final : public QObject {
public:
    explicit DropFilter(QWidget *window)
        : QObject(window) {
        setObjectName(name());
    }
    // The class declares no Q_OBJECT, so a findChild by type would match any QObject child. This
    // name is what singles out the filter.
    static QString name() { return QStringLiteral("platform_DropFilter"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events both derive from QDropEvent, so one cast serves both.
            auto *drag = static_cast<QDropEvent *>(event);
            if (localPaths(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                // Forces a copy even if the source proposes a move, so the source has no reason to
                // remove its files.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            // Consumed whether accepted or not, so the widget's own drag handlers don't run.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = localPaths(drop->mimeData());
            if (paths.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // Ownership passes to the form, whose dropFiles must see that DragFinish is called. A
            // window that is not a Form has no receiver, so the record is released at once.
            auto *files = new DropFiles{paths};
            if (auto *form = qobject_cast<Form *>(watched))
                form->dropFiles(files);
            else
                DragFinish(files);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// Direct children only, so a filter belonging to a nested widget is not taken for this window's
// own.
DropFilter *filterOf(QWidget *window) {
    return window->findChild<DropFilter *>(DropFilter::name(), Qt::FindDirectChildrenOnly);
}

} // namespace

void DragAcceptFiles(QWidget *window, bool accept) {
    if (!window)
        return;
    window->setAcceptDrops(accept);
    // Looking first keeps at most one filter per window, so repeated calls with the same value
    // change nothing.
    DropFilter *filter = filterOf(window);
    if (accept && !filter)
        window->installEventFilter(new DropFilter(window));
    else if (!accept && filter)
        delete filter; // removes itself from the window's filters
}

unsigned DragQueryFile(HDROP drop, unsigned index, char *buffer, unsigned size) {
    if (!drop)
        return 0;
    // Tested before the range check, which would reject this value as an index and return 0.
    if (index == DRAG_QUERY_COUNT)
        return unsigned(drop->names.size());
    if (index >= unsigned(drop->names.size()))
        return 0;
    const QByteArray utf8 = drop->names.at(int(index)).toUtf8();
    // Without a buffer the result is the full byte length, so a caller allocates one byte more for
    // the null.
    if (!buffer || size == 0)
        return unsigned(utf8.size());
    // The cut counts bytes, not characters: "é.swf" takes 6 bytes, so size 4 copies 3, and size 2
    // copies only the first half of "é". Size 0 has already returned, so size - 1 cannot wrap.
    const unsigned length = std::min<unsigned>(unsigned(utf8.size()), size - 1);
    std::memcpy(buffer, utf8.constData(), length);
    buffer[length] = '\0';
    return length;
}

QString DragQueryFileName(HDROP drop, unsigned index) {
    if (!drop || index >= unsigned(drop->names.size()))
        return {};
    return drop->names.at(int(index));
}

namespace {
unsigned g_finished = 0;
}

void DragFinish(HDROP drop) {
    // A null drop is not counted, and deleting it does nothing.
    if (drop)
        ++g_finished;
    delete drop;
}

unsigned dragFinishCount() {
    return g_finished;
}

void simulateDrop(QWidget *window, const QStringList &localPaths) {
    if (!window)
        return;
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : localPaths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    const QPointF pos = QPointF(window->rect().center());
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns only after delivery, so the stack-held mime data outlives both events. The
    // drop follows only an accepted enter.
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return;
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

} // namespace platform
