// The core's commands for maps made from the picture alone (the diffuse map): normals
// from its height, a specular map from its brightness, and their command-line forms.
#include "VantorCore.h"

#include "CliNumber.h"

namespace
{
// These arrays are indexed by the numeric value of the matching enum, so their order has to follow
// the enumerators. Adding or moving an enumerator means changing the array as well.
const char* const profileNames[] = {"linear", "round", "sharp"};
const char* const channelNames[] = {"luminance", "red", "green", "blue"};
const char* const sourceNames[] = {"profiles", "picture", "blend"};

std::string Hex(const std::uint8_t key[3])
{
    const char* digits = "0123456789abcdef";
    std::string text;
    for (int c = 0; c < 3; ++c)
    {
        // The high four bits come first, then the low four, so each byte gives exactly two digits:
        // the key {255, 128, 0} becomes ff8000.
        text += digits[key[c] >> 4];
        text += digits[key[c] & 15];
    }
    return text;
}
} // namespace

NormalSource VantorCore::ChosenNormalSource()
{
    const ImageProcessor* processor = GetCurrentProcessor();
    return processor ? processor->normalSource : NormalSource::Profiles;
}

void VantorCore::ChooseNormalSource(NormalSource source)
{
    if (ImageProcessor* processor = GetCurrentProcessor())
        processor->normalSource = source;
}

// Gives the source that will really be used, where ChosenNormalSource gives the stored choice. The
// choice counts only with enough lighting profiles; without them the picture is used if there is
// one, and Profiles is the answer when there is neither.
NormalSource VantorCore::CurrentNormalSource()
{
    const ImageProcessor* processor = GetCurrentProcessor();
    if (!processor)
        return NormalSource::Profiles;
    if (processor->SufficientLightingProfiles())
        return processor->normalSource;
    return processor->HasPicture() ? NormalSource::Picture : NormalSource::Profiles;
}

// The result tells whether the processor holds a different normal map object afterwards. The old
// pointer is only compared, never read through, because generation may have replaced what it
// pointed to.
bool VantorCore::AttemptNormalsFromPicture(ImageProcessor& processor)
{
    if (!processor.HasPicture())
    {
        if (messageBox)
            messageBox("To generate normals from the picture, you must load a diffuse map.",
                       "No diffuse map");
        return false;
    }
    const Image* before = processor.GetImage(ImageType::Normal);
    processor.GenerateNormalsFromPicture(pictureHeight, flipNormalsY);
    MapChanged(ImageType::Normal);
    return processor.GetImage(ImageType::Normal) != before;
}

bool VantorCore::AttemptSpecularGeneration()
{
    FinaliseDelegates();
    ImageProcessor* processor = GetCurrentProcessor();
    if (!processor)
        return false;
    if (!processor->HasPicture())
    {
        if (messageBox)
            messageBox("To generate a specular map, you must load a diffuse map to make it from.",
                       "No diffuse map");
        return false;
    }
    const Image* before = processor->GetImage(ImageType::Specular);
    processor->GenerateSpecularFromPicture(pictureHeight, pictureSpecular);
    MapChanged(ImageType::Specular);
    return processor->GetImage(ImageType::Specular) != before;
}

// AttemptSpecularGeneration works on the current set, so each set is made current in turn and the
// user's own choice is put back at the end. A set without a picture brings up its message and the
// loop goes on.
void VantorCore::AttemptSpecularGenerationAll()
{
    const int remembered = currentIndex;
    for (int i = 0; i < GetProcessorCount(); ++i)
    {
        currentIndex = i;
        AttemptSpecularGeneration();
    }
    currentIndex = remembered;
}

// The text starts with a space so that it can be appended to a command line, as in " -nSource
// blend". No current set gives an empty string.
std::string VantorCore::NormalSourceCLIParam() const
{
    if (currentIndex < 0 || currentIndex >= GetProcessorCount())
        return {};
    const ImageProcessor& processor = *processors[static_cast<std::size_t>(currentIndex)];
    // A set without profiles uses its picture anyway; the batch tool does the same.
    if (processor.normalSource == NormalSource::Profiles || !processor.SufficientLightingProfiles())
        return {};
    return std::string(" -nSource ") + sourceNames[static_cast<int>(processor.normalSource)];
}

// Settings that have no effect are left out: with bevel and detail both 0, the bevel width, its
// profile, the detail radius, the channel and the inversion are not written. A strength of 1 and
// the luminance channel are also dropped, so whatever reads the parameters must assume those
// values itself.
std::string VantorCore::GetPictureCLIParams() const
{
    const PictureHeightSettings& p = pictureHeight;
    std::string params = " -picShape " + CliNumber(p.shape) + " -picBevel " + CliNumber(p.bevel);
    if (p.bevel != 0)
        params += " -picBevelWidth " + CliNumber(p.bevelWidth) + " -picBevelProfile " +
                  profileNames[static_cast<int>(p.bevelProfile)];
    params += " -picDetail " + CliNumber(p.detail);
    if (p.detail != 0)
    {
        params += " -picDetailRadius " + std::to_string(p.detailRadius);
        if (p.detailChannel != DetailChannel::Luminance)
            params += std::string(" -picDetailChannel ") +
                      channelNames[static_cast<int>(p.detailChannel)];
        if (p.detailInvert)
            params += " -picDetailInvert";
    }
    if (p.strength != 1)
        params += " -picStrength " + CliNumber(p.strength);
    if (p.useColourKey)
    {
        params += " -picKey " + Hex(p.key);
        // Compared with a freshly made settings object, so the default is kept in one place and a
        // changed default is followed here.
        if (p.keyTolerance != PictureHeightSettings().keyTolerance)
            params += " -picKeyTolerance " + std::to_string(p.keyTolerance);
    }
    return params;
}

std::string VantorCore::GetSpecularCLIParams() const
{
    const PictureSpecularSettings& s = pictureSpecular;
    std::string params = " -sThreshold " + CliNumber(s.threshold) + " -sContrast " +
                         CliNumber(s.contrast) + " -sBlur " + std::to_string(s.blur);
    if (s.invert)
        params += " -sInvert";
    return params;
}
