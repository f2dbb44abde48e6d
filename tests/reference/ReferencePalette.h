#pragma once

#include "ImageProcessor.h"

// Palette and index generation written out literally, one pixel at a time through
// Image::GetPixel / SetPixel, x outer and y inner: the oracle for the fast path.
bool ReferenceCreatePaletteFromDiffuseMap(ImageProcessor& processor, int height,
                                          bool sampleLighting);
void ReferenceGeneratePaletteIndex(ImageProcessor& processor);
