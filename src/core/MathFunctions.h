#pragma once

// Scalar helpers shared by the generators, the depth editor and the preview.

float Clamp(float v, float low, float high);
int Clamp(int v, int low, int high);

// Always lands in 0..n-1 for n > 0, however far a lies outside the range.
int Wrap(int a, int n);

float FAbs(float x);
