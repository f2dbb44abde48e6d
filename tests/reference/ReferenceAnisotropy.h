#pragma once

#include "ImageProcessor.h"

// Anisotropy generation written out literally, one pixel at a time through
// Image::GetPixel / SetPixel and Vector2D arithmetic, x outer and y inner: the oracle for
// the fast path. Leaves the processor's flow buffer as the generator does.
void ReferenceGenerateAnisotropyMap(ImageProcessor& processor, int expansions, int format);
