// Renders the program's SVG icon to the PNG sizes of the hicolor icon theme at build time:
//   kt_render_icon ICON.svg OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/apps/<name>.png
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Program arguments after the program name, in order: the SVG file, the output directory, then one
// or more sizes, so fewer than three leaves nothing to render.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("usage: kt_render_icon ICON.svg OUT_DIR SIZE...\n", stderr);
        return 1;
    }
    QSvgRenderer svg(args[0]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "kt_render_icon: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    // completeBaseName drops only the last suffix, so "icon.v2.svg" is saved as "icon.v2.png" in
    // every size directory.
    const QString name = QFileInfo(args[0]).completeBaseName() + ".png";
    for (const QString& s : args.mid(2)) {
        const int size = s.toInt();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        // A new QImage holds undefined pixels, so the fill to transparent is what keeps the
        // corners outside the drawing clear.
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The whole SVG is drawn scaled to the full square of the image, whatever its own view box
        // size.
        svg.render(&painter);
        painter.end();
        // A size that is not a number parses as 0 and fails here, as does a negative one; the
        // first failure stops the run with exit 1.
        if (size <= 0 || !QDir().mkpath(dir) || !image.save(dir + '/' + name)) {
            std::fprintf(stderr, "kt_render_icon: cannot write %s/%s\n", qPrintable(dir), qPrintable(name));
            return 1;
        }
    }
    return 0;
}
