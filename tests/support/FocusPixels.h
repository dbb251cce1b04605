#pragma once

class QWidget;

namespace TestSupport {

// How many pixels of `widget`, as it draws now, are the kit's red (the focus border's colour) within
// `tolerance` on each channel.
int redPixels(QWidget *widget, int tolerance = 24);

} // namespace TestSupport
