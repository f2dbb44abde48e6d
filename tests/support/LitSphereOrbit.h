#pragma once

#include <cstdint>
#include <vector>

// Frames of a matte sphere on a flat background lit by a light making one vertical
// orbit, as the preview's GIF renders show it: 8-bit RGBA, rows top to bottom. Only
// the sphere changes from frame to frame.
std::vector<std::vector<std::uint8_t>> LitSphereOrbit(int width, int height, int frameCount);
