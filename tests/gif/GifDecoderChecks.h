#pragma once

#include "GifDecoders.h"
#include "ParsedGif.h"

#include <string>

// A decoder's reading of a file against the strict one: frame count, size, looping,
// delays, the pixels shown and which pixels are transparent, as far as the decoder
// reports them.
void ExpectReadAsParsed(const DecodedGif& decoded, const ParsedGif& parsed);
// The strict reading of the file succeeds and every installed decoder agrees with it.
void ExpectEveryDecoderReads(const std::string& path);
