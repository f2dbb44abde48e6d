#pragma once

#include "Colour.h"
#include "Image.h"
#include "ImageProcessor.h"

#include <functional>
#include <memory>
#include <string>

// A well-mixed hash of a pixel position: reproducible noise for fixtures.
unsigned PixelHash(int x, int y, int seed = 0);
// The hash as a byte level in 0..1.
float PixelNoise(int x, int y, int seed = 0);

// Runs f with exactly that many OpenMP threads, then restores the previous count.
void WithThreads(int threads, const std::function<void()>& f);

// The build tree's resource folder (blank textures, example set).
std::string TestResourcePath();

// An image whose pixel (x, y) is f(x, y).
std::unique_ptr<Image> MakeImage(int width, int height, const std::function<Colour(int, int)>& f);

// A grey lighting profile of brightness f(x, y).
std::unique_ptr<Image> MakeProfile(int width, int height, const std::function<float(int, int)>& f);

// Every slot holds its blank, as after the core loaded a set with no files.
void LoadBlanks(ImageProcessor& processor);

// True when both images have the same size and the same bytes in both planes.
bool SamePixels(const Image& a, const Image& b);
