/*
 * Renders the compiled-in SVG into pixmaps. One renderer is built on first use and kept for the
 * process. appIcon caches a single icon holding eight sizes from 16 to 256.
 */
#include "gui/AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace kt::gui {

namespace {

QSvgRenderer& renderer() {
    static QSvgRenderer svg(QStringLiteral(":/icons/hu.gsm.ktsetuper.svg"));
    return svg;
}

} // namespace

QPixmap appLogo(int size, qreal dpr) {
    // The size is rounded to device pixels and is at least 1. For example, size 40 at dpr 1.5
    // gives a 60-pixel image.
    const int px = qMax(1, qRound(size * dpr));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer().render(&painter);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon appIcon() {
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            i.addPixmap(appLogo(size));
        return i;
    }();
    return icon;
}

} // namespace kt::gui
