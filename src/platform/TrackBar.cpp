#include "platform/TrackBar.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace platform {

namespace {

// The slider fills the bar; the bar is sized by its parent's alignment, not by a layout, so
// the slider follows the bar's resize events itself.
class FillSlider final : public QSlider {
public:
    explicit FillSlider(QWidget *parent)
        : QSlider(Qt::Horizontal, parent) {
        setTickPosition(QSlider::NoTicks);
        setTracking(true);
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QSlider::eventFilter(watched, event);
    }
};

} // namespace

TrackBar::TrackBar(QWidget *parent)
    : QWidget(parent)
    , m_slider(new FillSlider(this)) {
    setFocusProxy(m_slider);
    syncSlider();
    // Every user step (drag, click on the groove, keys, wheel) lands in valueChanged; our own
    // syncs block signals, so only the user's changes arrive here.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { setPosition(value); });
}

void TrackBar::setMin(int min) {
    if (min == m_min)
        return;
    m_min = std::min(min, m_max - 1);
    syncSlider();
    if (m_position < m_min)
        setPosition(m_min);
}

void TrackBar::setMax(int max) {
    if (max == m_max)
        return;
    m_max = std::max(max, m_min + 1);
    syncSlider();
    if (m_position > m_max)
        setPosition(m_max);
}

void TrackBar::setPosition(int position) {
    if (position == m_position)
        return;
    m_position = std::clamp(position, m_min, m_max);
    syncSlider();
    emit changed();
}

Qt::Orientation TrackBar::orientation() const {
    return m_slider->orientation();
}

void TrackBar::setOrientation(Qt::Orientation orientation) {
    m_slider->setOrientation(orientation);
    // QSlider already puts the maximum at the top of a vertical bar.
    m_slider->setInvertedAppearance(false);
    m_slider->setInvertedControls(false);
}

void TrackBar::syncSlider() {
    const QSignalBlocker blocker(m_slider);
    m_slider->setRange(m_min, m_max);
    m_slider->setValue(m_position);
}

} // namespace platform
