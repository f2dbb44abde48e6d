#pragma once

#include "Colour.h"

#include <string>

// The user's lighting set-up, saved to and read from a 24-line text file. Colours and
// their intensities are kept apart; the preview receives their products.
class LightSettings
{
public:
    Colour backgroundColour{0.1f, 0.1f, 0.1f, 1};
    Colour directLightColour{1, 1, 0.85f, 1};
    Colour upperAmbientColour{1, 1, 0.85f, 1};
    Colour lowerAmbientColour{0.85f, 0.85f, 1, 1};
    float directLightIntensity = 0.8f;
    float upperAmbientIntensity = 0.2f;
    float lowerAmbientIntensity = 0.1f;
    bool ambientLock = false;
    bool directional = false;
    bool showLight = true;
    float attenuation = 0;
    float wrap = 0;

    // Overwrites the fields the file holds; a missing file, a short file or a malformed
    // value line leaves the affected fields as they were. Labels are not compared.
    void ReadFromFile(const std::string& path);
    // The same; false, with the reason, when the file cannot be read (a missing one
    // gives "File not found"). Only a regular file is read.
    bool ReadFromFile(const std::string& path, std::string& error);
    // Through a temporary file and a rename: a failed write never destroys the saved
    // file. Returns false when nothing was written.
    bool WriteToFile(const std::string& path) const;

    // The file's text, and reading from text (what the two file operations use).
    std::string ToText() const;
    void ReadFromText(const std::string& text);

    // A colour value line: channels are taken one by one, so a malformed line keeps
    // whatever channels came before the fault.
    static void ReadColour(const std::string& line, Colour& colour);
};
