#pragma once

#include <QImage>
#include <QSize>

namespace corvane {

// A premultiplied ARGB image of `pixels` whose pixels are all clear, or a null image when the
// memory cannot be had. Its memory comes zeroed from the system: a fresh screen-sized image
// costs neither a pass over its pixels nor resident memory until something is drawn into it.
QImage clearImage(QSize pixels);

}  // namespace corvane
