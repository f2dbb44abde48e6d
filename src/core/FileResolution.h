#pragma once

#include <QByteArray>
#include <QImage>

// Written files carry no resolution of the machine or display that wrote them, so the
// same pixels give the same bytes anywhere: PNG files carry none at all; BMP and JPEG
// headers, which always hold one, get 72 dpi.
namespace FileResolution
{
constexpr int DotsPerMeter = 2835; // 72 dpi

// The image as it should reach Qt's BMP or JPEG writer.
QImage Fixed(QImage image);
// PNG file contents without their pHYs chunks; anything that is no PNG comes back as
// it was.
QByteArray WithoutPngResolution(const QByteArray& png);
} // namespace FileResolution
