#pragma once

#include <QImage>
#include <QString>

// Writes a finished image as a raster file in the format of the lower-case suffix, with the
// description as its text "Description" where the format keeps one (a comment in GIF files; Qt's
// TIFF writer keeps none). "png" gets compression 100,
// other formats compression 1 and quality 80, "jpg" optimised writing. The file is written beside
// the target and replaces it only when complete, so a failed write leaves an earlier file intact.
// The image's size and resolution are kept; GIF files hold at most 256 colours.
bool writeImage(const QImage& image, const QString& path, const QString& format, const QString& description);
