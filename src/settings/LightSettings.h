#pragma once

#include "Colour.h"
#include "LightList.h"

#include <string>
#include <vector>

// The user's lighting set-up, saved to and read from a text file: 24 lines for the
// ambience and light 1 (as files have always been), then entries for the further lights.
// Colours and their intensities are kept apart; the preview receives their products.
// Light 1's position is not saved: it follows the cursor.
class LightSettings
{
public:
    Colour backgroundColour{0.1f, 0.1f, 0.1f, 1};
    Colour upperAmbientColour{1, 1, 0.85f, 1};
    Colour lowerAmbientColour{0.85f, 0.85f, 1, 1};
    float upperAmbientIntensity = 0.2f;
    float lowerAmbientIntensity = 0.1f;
    bool ambientLock = false;
    bool showLight = true;
    float wrap = 0;
    LightList lights;

    // Overwrites the fields the file holds; a missing file, a short file or a malformed
    // value line leaves the affected fields as they were. Labels of the first 24 lines are
    // not compared.
    void ReadFromFile(const std::string& path);
    // The same; false, with the reason, when the file cannot be read (a missing one
    // gives "File not found"). Only a regular file is read. What was refused among the
    // light entries goes to `refused`, one line each.
    bool ReadFromFile(const std::string& path, std::string& error,
                      std::vector<std::string>* refused = nullptr);
    // Through a temporary file and a rename: a failed write never destroys the saved
    // file. Returns false when nothing was written.
    bool WriteToFile(const std::string& path) const;

    // The file's text, and reading from text (what the two file operations use).
    std::string ToText() const;
    std::vector<std::string> ReadFromText(const std::string& text);

    // A colour value line: channels are taken one by one, so a malformed line keeps
    // whatever channels came before the fault.
    static void ReadColour(const std::string& line, Colour& colour);
};
