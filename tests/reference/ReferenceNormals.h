#pragma once

#include "ImageProcessor.h"

// Normal generation written out literally, one pixel at a time through
// Image::GetPixel / SetPixel, x outer and y inner: the oracle for the fast path.
void ReferenceGenerateNormals(ImageProcessor& processor, float bend, float rotationDirection,
                              float rotationAmount, bool flatFix, bool flipY);
