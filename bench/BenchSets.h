#pragma once

#include "ImageProcessor.h"

#include <memory>

// A size x size set lit as a dome: four lighting profiles, a diffuse map of 48 flat
// colours with transparent pixels scattered through it, and a flow map of rings.
// Every other slot holds its blank.
std::unique_ptr<ImageProcessor> MakeBenchSet(int size);
