/*
 * Trims text, centres windows, draws icons and sizes labels for dialogs, in four functions that
 * share no state. All but the trimming need a running QGuiApplication, as they use its screens,
 * pixmaps or fonts.
 */
#include "app/DialogSupport.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>

QString trimBlanksAndControls(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    // Stopping at begin makes a text of nothing but blanks come out empty.
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

void centreOnScreen(QWidget *window) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize frame = window->frameGeometry().size();
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - frame.width()) / 2,
                 area.y() + (area.height() - frame.height()) / 2);
}

QPixmap iconPixmap(const QString &resource, const QSize &size) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(size);
    // A new pixmap's pixels are undefined, so areas the icon leaves open would otherwise show
    // garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

void fitLabelToText(QLabel *label, bool growLeft) {
    const QFontMetrics metrics(label->font());
    const QRect text = metrics.boundingRect(label->text());
    // The frame's contents rect lies inside the label; keep that margin too.
    const int marginX = label->width() - label->contentsRect().width();
    const int marginY = label->height() - label->contentsRect().height();
    // Never shrinks: a label 50 wide with margin 4 and text 80 wide becomes 85.
    const int width = std::max(label->width(), metrics.horizontalAdvance(label->text()) + marginX + 1);
    const int height = std::max(label->height(), std::max(metrics.height(), text.height()) + marginY);
    if (width == label->width() && height == label->height())
        return;
    QRect geometry = label->geometry();
    // QRect::right() is left + width - 1, hence the + 1: left 100, width 50 becomes left 65 at
    // width 85.
    if (growLeft)
        geometry.setLeft(geometry.right() + 1 - width);
    else
        geometry.setWidth(width);
    geometry.setHeight(height);
    label->setGeometry(geometry);
}
