/*
 * Counts the pixels of a widget's current rendering that lie near the theme's red, by grabbing the
 * widget to an image and testing every pixel.
 */
#include "support/FocusPixels.h"

#include "ui/Theme.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace TestSupport {

int redPixels(QWidget *widget, int tolerance)
{
    const QImage image = widget->grab().toImage();
    const QColor red = Theme::red.resolve();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The bound is strict: with the default 24, a channel 23 off counts and 24 off does
            // not. Each matching pixel adds 1.
            count += qAbs(c.red() - red.red()) < tolerance && qAbs(c.green() - red.green()) < tolerance &&
                     qAbs(c.blue() - red.blue()) < tolerance;
        }
    return count;
}

} // namespace TestSupport
