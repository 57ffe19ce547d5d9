#pragma once

#include <QWidget>

class QSlider;

namespace platform {

// A track bar with the class library's semantics: setting Position to the value it holds does
// nothing; any other value is clamped to min..max, stored, and fires changed(), also when the
// clamped value equals the old one. setMax keeps max at least min + 1 and lowers the position
// to max when it lies above (firing changed()). Drags, clicks and keys go through setPosition,
// so changed() fires at every step. Vertical bars have max at the top.
class TrackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int min READ min WRITE setMin)
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
public:
    explicit TrackBar(QWidget *parent = nullptr);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int position() const { return m_position; }
    void setMin(int min);
    void setMax(int max);
    void setPosition(int position);
    Qt::Orientation orientation() const;
    void setOrientation(Qt::Orientation orientation);

    QSlider *slider() const { return m_slider; }

signals:
    // OnChange.
    void changed();

private:
    void syncSlider();
    QSlider *m_slider = nullptr;
    int m_min = 0;
    int m_max = 10;
    int m_position = 0;
};

} // namespace platform
