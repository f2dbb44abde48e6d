#pragma once

#include "ImageProcessor.h"

// Ambient occlusion written out literally: heights and counts one pixel at a time
// through Image::GetPixel / SetPixel, x outer and y inner, every probe wrapped on its
// own. The oracle for the fast path.
void ReferenceGenerateAOFromDepth(ImageProcessor& processor, float coneGradient, int boxSize,
                                  int stepSize, float flatness);
