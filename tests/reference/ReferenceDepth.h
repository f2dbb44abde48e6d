#pragma once

#include "EdgeFlags.h"
#include "ImageProcessor.h"

// Depth generation written out literally: the constraint list built column by column,
// relaxed constraint by constraint, then the Depth and NormalDepth images pixel by pixel
// through Image::GetPixel / SetPixel. The oracle for the fast path; it logs nothing.
void ReferenceGenerateDepthMapFromNormals(ImageProcessor& processor, int steps, bool respect,
                                          float emphasis, const EdgeFlags* edges);
