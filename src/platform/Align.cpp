#include "platform/Align.h"

#include <QEvent>
#include <QPointer>
#include <QVarLengthArray>
#include <QVariant>

namespace platform {

namespace {

constexpr const char *kAlignProperty = "align";

struct AlignName {
    Align align;
    QLatin1StringView name;
};

constexpr AlignName kNames[] = {
    {Align::None, QLatin1StringView("alNone")},     {Align::Top, QLatin1StringView("alTop")},
    {Align::Bottom, QLatin1StringView("alBottom")}, {Align::Left, QLatin1StringView("alLeft")},
    {Align::Right, QLatin1StringView("alRight")},   {Align::Client, QLatin1StringView("alClient")},
};

void placeChild(QWidget *child, const QRect &rect) {
    child->setGeometry(rect.x(), rect.y(), qMax(0, rect.width()), qMax(0, rect.height()));
    // A hidden widget gets no resize event until it is shown: lay its subtree out now, so
    // the whole tree is exact at once.
    alignChildren(child);
}

} // namespace

Align alignOf(const QWidget *widget) {
    // The mode is always a dynamic property; looking it up by name would first scan every
    // property of the widget's classes, and layout asks for it thousands of times at start.
    if (!widget->dynamicPropertyNames().contains(QByteArrayView(kAlignProperty)))
        return Align::None;
    const QVariant value = widget->property(kAlignProperty);
    if (!value.isValid())
        return Align::None;
    const QString name = value.toString();
    for (const AlignName &entry : kNames) {
        if (name == entry.name)
            return entry.align;
    }
    return Align::None;
}

void setAlign(QWidget *widget, Align align) {
    for (const AlignName &entry : kNames) {
        if (entry.align == align)
            widget->setProperty(kAlignProperty, QString(entry.name));
    }
    if (QWidget *parent = widget->parentWidget())
        alignChildren(parent);
}

void alignChildren(QWidget *parent) {
    if (!parent)
        return;
    // Each child's mode is read once, not once per group; visibility is still checked as we go,
    // as placing one child may show or hide another.
    QVarLengthArray<std::pair<QPointer<QWidget>, Align>, 16> aligned;
    for (QObject *object : parent->children()) {
        if (!object->isWidgetType())
            continue;
        auto *child = static_cast<QWidget *>(object);
        const Align align = alignOf(child);
        if (align != Align::None && !child->isWindow())
            aligned.append({child, align});
    }
    QRect free = parent->contentsRect();
    for (Align group : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
        for (const auto &[child, align] : aligned) {
            if (align != group || !child || child->isWindow() || child->isHidden())
                continue;
            switch (group) {
            case Align::Top: {
                const int h = child->height();
                placeChild(child, QRect(free.left(), free.top(), free.width(), h));
                free.setTop(free.top() + h);
                break;
            }
            case Align::Bottom: {
                const int h = child->height();
                placeChild(child, QRect(free.left(), free.bottom() + 1 - h, free.width(), h));
                free.setBottom(free.bottom() - h);
                break;
            }
            case Align::Left: {
                const int w = child->width();
                placeChild(child, QRect(free.left(), free.top(), w, free.height()));
                free.setLeft(free.left() + w);
                break;
            }
            case Align::Right: {
                const int w = child->width();
                placeChild(child, QRect(free.right() + 1 - w, free.top(), w, free.height()));
                free.setRight(free.right() - w);
                break;
            }
            case Align::Client:
                placeChild(child, free);
                break;
            case Align::None:
                break;
            }
            if (auto *panel = qobject_cast<Panel *>(child))
                panel->noteSize();
        }
    }
}

Panel::Panel(QWidget *parent)
    : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    // So a palette or style sheet colour fills the panel.
    setAutoFillBackground(true);
}

void Panel::setBorderWidth(int width) {
    m_borderWidth = qMax(0, width);
    setContentsMargins(m_borderWidth, m_borderWidth, m_borderWidth, m_borderWidth);
    alignChildren(this);
}

bool Panel::event(QEvent *event) {
    const bool result = QFrame::event(event);
    // Sent from inside setVisible, also under a hidden ancestor: the siblings move at once.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        alignChildren(parentWidget());
    return result;
}

void Panel::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    alignChildren(this);
    noteSize();
}

void Panel::noteSize() {
    if (size() == m_lastSize)
        return;
    m_lastSize = size();
    emit resized();
}

} // namespace platform
