/*
 * Carries out the window's commands on a list of image sets, a matching list of processors and one
 * lighting preview. Once sets are loaded, the entries at one index belong together, and
 * currentIndex chooses the pair that most commands work on. The preview holds plain pointers into
 * the processor list, for the current set and for a rig's pages, so code that replaces or removes
 * processors must also repoint or clear the preview. Map commands end by announcing the changed
 * map, while preview settings pass through one accessor that asks for a frame. Timed generations
 * feed the speeds from which later waits are estimated.
 */
#include "VantorCore.h"

#include "AOGenerator.h"
#include "CliNumber.h"
#include "DepthEditor.h"
#include "LightingPreview.h"
#include "MapExport.h"
#include "SpineData.h"
#include "SpineQtConnection.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <unordered_set>

namespace
{
// The steady clock never runs backwards, so a change of the system time cannot spoil a measured
// run.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The one processor made here has no image set beside it. It gives the preview something to point
// at until the first load replaces it. The processor and the preview both borrow the address of
// this object's log.
VantorCore::VantorCore(const std::string& resourcePath) : resourcePath(resourcePath)
{
    processors.push_back(std::make_unique<ImageProcessor>(messageBox, resourcePath, &log));
    lightingPreview = std::make_unique<LightingPreview>(processors.front().get());
    lightingPreview->log = &log;
}

VantorCore::~VantorCore()
{
    // The preview borrows a processor: it goes first.
    lightingPreview.reset();
}

// Compares before it assigns, so calling this when nothing moved costs no new frame.
void VantorCore::PointPreviewAtCurrent()
{
    if (lightingPreview->processor != GetCurrentProcessor())
        ChangingPreview().processor = GetCurrentProcessor();
}

// The way in for setters that alter what the preview shows. The frame is requested before the
// caller makes its change, so a setter is a single statement and cannot forget the request.
LightingPreview& VantorCore::ChangingPreview()
{
    lightingPreview->RequestFrame();
    return *lightingPreview;
}

// Announces one changed map twice over: to the lit preview by a frame request, and to the window
// by its callback when one is set.
void VantorCore::MapChanged(ImageType type)
{
    lightingPreview->RequestFrame();
    if (updatePreviewOfType)
        updatePreviewOfType(type);
}

// Used when the whole set behind the previews changes, as on loading or selecting.
void VantorCore::AllMapsChanged()
{
    lightingPreview->RequestFrame();
    if (updateAllPreviews)
        updateAllPreviews();
}

// Hands the present messageBox to the processors, since it may have been set after they were made.
// Loading and the generating commands call this before their work, so a processor's own messages
// reach the window.
void VantorCore::FinaliseDelegates()
{
    for (auto& processor : processors)
        processor->SetMessageBox(messageBox);
}

// Reduces the given paths to distinct base paths, loads each as a set, then swaps the old sets
// out. Several members of one set count once: "Hero_Left.png" and "Hero_Front.png" load a single
// set. Returns false, with everything left as it was, when no path has a usable suffix; an
// exception during loading puts the old sets back and goes on to the caller.
bool VantorCore::LoadMultipleImageSets(const std::vector<std::string>& paths)
{
    FinaliseDelegates();
    // Distinct base paths in the order they were first given: deterministic list order.
    std::vector<std::string> basePaths;
    std::unordered_set<std::string> seen;
    std::string extension = ".png";
    for (const std::string& path : paths)
    {
        ImageSet set(path, suffixes, false);
        if (!set.valid)
            continue;
        // The second part of insert's result is true just for a base path not met before.
        if (seen.insert(set.basePath).second)
            basePaths.push_back(set.basePath);
        extension = set.extension;
    }
    if (basePaths.empty())
    {
        if (messageBox)
            messageBox("To load a set of images, select one with a valid suffix in the filename "
                       "(such as '_Left', '_Front', '_Diffuse', etc) - the rest of the image "
                       "names will be based on this.",
                       "Couldn't find valid filename suffix");
        return false;
    }
    // The sets go into fresh processors and replace the old ones only once all of them
    // loaded: a load that runs out of memory leaves what was loaded as it was.
    std::vector<std::unique_ptr<ImageSet>> oldSets = std::move(imageSets);
    // Moving the owners keeps the processors at their addresses, so the preview's pointers into
    // the old list hold while the new sets load.
    std::vector<std::unique_ptr<ImageProcessor>> oldProcessors = std::move(processors);
    const int oldIndex = currentIndex;
    imageSets.clear();
    processors.clear();
    // LoadImageSet counts up before it uses the index, so the first set lands on 0.
    currentIndex = -1;
    try
    {
        for (const std::string& basePath : basePaths)
            LoadImageSet(basePath, extension);
    }
    catch (...)
    {
        // Assigning the old lists back also frees whatever part of the new ones was made.
        imageSets = std::move(oldSets);
        processors = std::move(oldProcessors);
        currentIndex = oldIndex;
        PointPreviewAtCurrent();
        throw;
    }
    // The preview leaves the old processors before they go. A rig shown would be drawn with
    // the new sets' maps: the artist opened them to see them, so it is put away.
    PointPreviewAtCurrent();
    // The rig's page pointers name old processors, so it must be put away before those are freed
    // below.
    if (lightingPreview->spine)
    {
        ClearSpineObject();
        log.AppendText("Cleared the Spine file: the preview shows the image sets just opened.");
    }
    // Safe point for freeing is after the preview has its new processor and no rig refers to the
    // old ones.
    oldSets.clear();
    oldProcessors.clear();

    std::vector<std::string> names;
    // The list shows a set without its folder: "art/Hero" appears as "Hero".
    for (const auto& set : imageSets)
    {
        std::size_t slash = set->basePath.rfind('/');
        names.push_back(slash == std::string::npos ? set->basePath
                                                   : set->basePath.substr(slash + 1));
    }
    if (updateImageSetList)
        updateImageSetList(names);
    AllMapsChanged();
    TrimImageProcessors(static_cast<int>(imageSets.size()));
    PointPreviewAtCurrent();
    return true;
}

// Appends one set, makes it current and fills its processor from the file names the set yields.
// LoadMultipleImageSets empties both lists beforehand, so the set and its processor get the same
// index.
bool VantorCore::LoadImageSet(const std::string& basePath, const std::string& extension)
{
    imageSets.push_back(std::make_unique<ImageSet>(basePath, extension));
    // Each set loaded becomes the current one: after three, the index is 2 until something selects
    // another.
    ++currentIndex;
    if (currentIndex >= static_cast<int>(processors.size()))
    {
        processors.push_back(std::make_unique<ImageProcessor>(messageBox, resourcePath, &log));
        // A new processor knows nothing of choices made earlier. The core keeps them and passes
        // them on here, so sets loaded later behave like those present when the choice was made.
        processors.back()->SetDepthEditorWanted(depthEditorsWanted);
        processors.back()->SetLeanBuffers(leanBuffers);
        processors.back()->SetBufferLimit(bufferLimit);
    }
    ImageProcessor& processor = *processors[static_cast<std::size_t>(currentIndex)];
    const ImageSet& set = *imageSets.back();
    // One name per image type in index order; the position in this list is what ties a name to its
    // slot.
    std::vector<std::string> paths;
    for (int i = 0; i < ImageTypeCount; ++i)
        paths.push_back(set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes));
    processor.LoadImagesByName(paths, flipNormalsY, memberReadings);
    return true;
}

// Drops the processors from count onwards; a negative count drops them all, and a count at or
// above the present number changes nothing. The image sets are not shortened here, and if there
// are any, the first becomes current.
void VantorCore::TrimImageProcessors(int count)
{
    if (count >= static_cast<int>(processors.size()))
        return;
    // A rig lit by a processor about to go is cleared first.
    const std::size_t kept = static_cast<std::size_t>(count < 0 ? 0 : count);
    const std::vector<const ImageProcessor*>& pages = lightingPreview->spinePages;
    bool pageGoes = false;
    // Looks only at the processors that will go. With five processors and a count of 3, a rig lit
    // by number 1 stays, while one with a page on number 4 is cleared.
    for (std::size_t i = kept; i < processors.size(); ++i)
        pageGoes |= std::find(pages.begin(), pages.end(), processors[i].get()) != pages.end();
    if (pageGoes)
        ClearSpineObject();
    // Destroys the surplus processors, so the rig has to be cleared before this step.
    processors.resize(kept);
    if (!imageSets.empty())
    {
        currentIndex = 0;
        AllMapsChanged();
    }
    PointPreviewAtCurrent();
}

void VantorCore::LoadDefaultSet()
{
    // The resource folder is reached through "bin/..": its set is named by its real place.
    std::error_code error;
    // The error code overload reports a failure in its argument instead of throwing; the path as
    // first built is then used below.
    const std::filesystem::path example = std::filesystem::weakly_canonical(
        std::filesystem::u8path(resourcePath + "Examples/ExampleHead_Diffuse.png"), error);
    LoadMultipleImageSets(
        {error ? resourcePath + "Examples/ExampleHead_Diffuse.png" : example.u8string()});
}

// An index outside the list is ignored, so an empty list's "no selection" value does no harm. The
// preview is repointed before the callbacks redraw from the new set.
void VantorCore::SelectImageSet(int index)
{
    if (index < 0 || index >= static_cast<int>(imageSets.size()))
        return;
    currentIndex = index;
    PointPreviewAtCurrent();
    AllMapsChanged();
}

// Null for an index outside the list, which the file name getters below turn into an empty or
// general name.
const ImageSet* VantorCore::GetImageSet(int index) const
{
    if (index < 0 || index >= static_cast<int>(imageSets.size()))
        return nullptr;
    return imageSets[static_cast<std::size_t>(index)].get();
}

ImageProcessor* VantorCore::GetProcessor(int index)
{
    if (index < 0 || index >= static_cast<int>(processors.size()))
        return nullptr;
    return processors[static_cast<std::size_t>(index)].get();
}

// Null when currentIndex names no processor, so callers test the result before they use it.
ImageProcessor* VantorCore::GetCurrentProcessor()
{
    return GetProcessor(currentIndex);
}

Image* VantorCore::GetCurrentBitmapByType(ImageType type)
{
    ImageProcessor* processor = GetCurrentProcessor();
    return processor ? processor->GetImage(type) : nullptr;
}

// A slot can hold a blank, so an image from GetCurrentBitmapByType alone does not show that
// something was loaded there.
bool VantorCore::HasNonDefaultImageOfType(ImageType type)
{
    ImageProcessor* processor = GetCurrentProcessor();
    return processor && processor->IsLoaded(type);
}

void VantorCore::LoadImageOfType(const std::string& path, ImageType type)
{
    if (ImageProcessor* processor = GetCurrentProcessor())
        processor->LoadImageByName(type, path, flipNormalsY);
    MapChanged(type);
}

void VantorCore::LoadDefaultImageOfType(ImageType type)
{
    if (ImageProcessor* processor = GetCurrentProcessor())
        processor->LoadDefaultImage(type);
    MapChanged(type);
}

// Three routes lead to normals: the picture alone, the lighting profiles alone, or profile normals
// with the picture's detail laid on them. The picture route leaves early because it needs no
// profiles. For the other two, each requirement is checked before any work starts, and a refusal
// tells the user why and returns false with the normal map untouched.
bool VantorCore::AttemptNormalGeneration()
{
    FinaliseDelegates();
    ImageProcessor* processor = GetCurrentProcessor();
    if (!processor)
        return false;
    const NormalSource source = CurrentNormalSource();
    if (source == NormalSource::Picture)
        return AttemptNormalsFromPicture(*processor);
    if (!processor->SufficientLightingProfiles())
    {
        if (messageBox)
            messageBox("To generate normals, you must load a left or right lighting profile (or "
                       "both), and a top or bottom lighting profile (or both), or a diffuse map "
                       "to make them from.",
                       "Insufficient lighting profiles");
        return false;
    }
    if (!processor->DoLightingProfilesMatch())
    {
        if (messageBox)
            messageBox("To generate a normal map, all of the loaded lighting profile images must "
                       "be of the same resolution.",
                       "Resolution mismatch");
        return false;
    }
    const bool blend = source == NormalSource::Blend;
    // This test also fails when there is no picture at all, so the message asks HasPicture which
    // of the two cases it is.
    if (blend && !processor->PictureFitsWorkingSize())
    {
        if (messageBox)
            messageBox(processor->HasPicture()
                           ? "To lay the picture's detail on normals from lighting profiles, the "
                             "diffuse map must be the size of the profiles."
                           : "To lay the picture's detail on normals from lighting profiles, "
                             "you must load a diffuse map.",
                       processor->HasPicture() ? "Resolution mismatch" : "No diffuse map");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    // The last argument is false for a blend, whose result still has the picture's detail to come.
    if (!processor->GenerateNormals(normalBend, normalRotationDirection, normalRotationAmount,
                                    autofixFlatNormals, flipNormalsY, !blend))
        return false;
    // Only a run from profiles alone updates normalsSpeed. A blend has a further step, and its
    // time would not describe the plain run.
    if (blend)
        processor->BlendPictureDetail(pictureHeight, flipNormalsY);
    else
        normalsSpeed.Record(CheckNormalsTime(false), SecondsSince(start));
    MapChanged(ImageType::Normal);
    return true;
}

// Moves currentIndex over the processors, because the commands themselves act on the current set,
// and puts it back afterwards. The index is set directly, so the preview does not follow. A
// command that returns false ends the walk early.
template <typename Command> void VantorCore::ForEverySet(Command command)
{
    const int remembered = currentIndex;
    for (int i = 0; i < static_cast<int>(processors.size()); ++i)
    {
        currentIndex = i;
        if (!command())
            break;
    }
    currentIndex = remembered;
}

// Tells whether a generator made anything by comparing the image pointer in its slot before and
// after; the generator's own return value is not looked at. The map is announced even after a
// refusal.
template <typename Generate> bool VantorCore::Generated(ImageType type, Generate generate)
{
    FinaliseDelegates();
    ImageProcessor* processor = GetCurrentProcessor();
    if (!processor)
        return false;
    // A generator always puts a new image into its slot; a refusal leaves the old one.
    const Image* before = processor->GetImage(type);
    generate(*processor);
    const bool produced = processor->GetImage(type) != before;
    MapChanged(type);
    return produced;
}

// Only a run that made a map is timed, as a refusal returns quickly and says nothing about speed.
// A 1024 by 1024 set with 100 refinement steps counts 104,857,600 units, so a run of 2 seconds
// teaches about 0.000000019 seconds per unit.
bool VantorCore::AttemptDepthGeneration()
{
    const auto start = std::chrono::steady_clock::now();
    const bool produced =
        Generated(ImageType::Depth,
                  [this](ImageProcessor& p)
                  {
                      p.GenerateDepthMapFromNormals(depthRefinementSteps, respectSelectedEdges,
                                                    lowFrequencyEmphasis);
                  });
    if (produced)
        depthSpeed.Record(CheckDepthTime(false), SecondsSince(start));
    return produced;
}

// Uses the same settings as the full generation but records no time: CheckDepthTime counts the
// full work, and a quick draft would make later estimates too low.
bool VantorCore::AttemptDepthDraft()
{
    return Generated(ImageType::Depth,
                     [this](ImageProcessor& p) {
                         p.DraftDepthMapFromNormals(depthRefinementSteps, respectSelectedEdges,
                                                    lowFrequencyEmphasis);
                     });
}

// The full generator with a step size taken from DraftStepSize; the other settings are unchanged.
// It is not timed, since the unit count below is worked out from aoStepSize and not from the
// draft's step.
bool VantorCore::AttemptAODraft()
{
    return Generated(ImageType::AO,
                     [this](ImageProcessor& p)
                     {
                         p.GenerateAOFromDepth(aoConeGradient, aoBoxSize,
                                               AOGenerator::DraftStepSize(aoBoxSize, aoStepSize),
                                               aoLightFlatness);
                     });
}

bool VantorCore::AttemptAOGeneration()
{
    const auto start = std::chrono::steady_clock::now();
    const bool produced = Generated(
        ImageType::AO, [this](ImageProcessor& p)
        { p.GenerateAOFromDepth(aoConeGradient, aoBoxSize, aoStepSize, aoLightFlatness); });
    // The units counted here follow the present box and step sizes, the same ones the run just
    // used.
    if (produced)
        aoSpeed.Record(CheckAOTime(false), SecondsSince(start));
    return produced;
}

// Here the processor itself reports success, so unlike Generated this announces the map only when
// a palette was made.
bool VantorCore::AttemptPaletteGeneration()
{
    FinaliseDelegates();
    ImageProcessor* processor = GetCurrentProcessor();
    if (!processor || !processor->CreatePaletteFromDiffuseMap(paletteHeight, paletteSampleLighting))
        return false;
    MapChanged(ImageType::Palette);
    return true;
}

bool VantorCore::AttemptIndexGeneration()
{
    return Generated(ImageType::Index, [](ImageProcessor& p) { p.GeneratePaletteIndex(); });
}

bool VantorCore::AttemptAnisotropyGeneration()
{
    return Generated(ImageType::Anisotropy, [this](ImageProcessor& p)
                     { p.GenerateAnisotropyMap(anisotropyExpansionCount, anisotropyFormat); });
}

// The command's result is dropped and true returned, so a set that refuses, for lack of profiles
// say, does not keep the later ones from their turn. The depth, occlusion, index and anisotropy
// versions work the same way.
void VantorCore::AttemptNormalGenerationAll()
{
    ForEverySet(
        [this]
        {
            AttemptNormalGeneration();
            return true;
        });
}

void VantorCore::AttemptDepthGenerationAll()
{
    ForEverySet(
        [this]
        {
            AttemptDepthGeneration();
            return true;
        });
}

void VantorCore::AttemptAOGenerationAll()
{
    ForEverySet(
        [this]
        {
            AttemptAOGeneration();
            return true;
        });
}

// Unlike the other commands for all sets, this stops at the first set that fails. The assignment
// inside the return both remembers the failure and ends the walk.
bool VantorCore::AttemptPaletteGenerationAll()
{
    bool all = true;
    ForEverySet([this, &all] { return all = AttemptPaletteGeneration(); });
    return all;
}

void VantorCore::AttemptIndexGenerationAll()
{
    ForEverySet(
        [this]
        {
            AttemptIndexGeneration();
            return true;
        });
}

void VantorCore::AttemptAnisotropyGenerationAll()
{
    ForEverySet(
        [this]
        {
            AttemptAnisotropyGeneration();
            return true;
        });
}

// Builds the batch options for the present normal settings. Each option brings its own leading
// space, so pieces can be joined in any number. A rotation of 0.5 or less and a bend of 1 are left
// out; rotation amount and direction are written together or not at all.
std::string VantorCore::GetNormalCLIParams() const
{
    std::string params;
    if (normalRotationAmount > 0.5f)
        params += " -nRotAmount " + CliNumber(normalRotationAmount) + " -nRotDirect " +
                  CliNumber(normalRotationDirection);
    if (normalBend != 1)
        params += " -nBend " + CliNumber(normalBend);
    if (autofixFlatNormals)
        params += " -nFlatFix";
    if (flipNormalsY)
        params += " -nFlipY";
    return params + NormalSourceCLIParam();
}

// The low frequency emphasis is written whatever its value, the steps only when they differ from
// 100. An emphasis of 0.5 with 250 steps gives " -dLowFreq 0.5 -dRefSteps 250".
std::string VantorCore::GetDepthCLIParams() const
{
    std::string params = " -dLowFreq " + CliNumber(lowFrequencyEmphasis);
    if (depthRefinementSteps != 100)
        params += " -dRefSteps " + std::to_string(depthRefinementSteps);
    return params;
}

std::string VantorCore::GetAOCLIParams() const
{
    std::string params =
        " -aoConeGrad " + CliNumber(aoConeGradient) + " -aoBoxSize " + std::to_string(aoBoxSize);
    // A step size of 1 is left out; the other three occlusion options are written every time.
    if (aoStepSize != 1)
        params += " -aoStepSize " + std::to_string(aoStepSize);
    return params + " -aoLightFlatness " + CliNumber(aoLightFlatness);
}

std::string VantorCore::GetPaletteCLIParams() const
{
    std::string params = " -pHeight " + std::to_string(paletteHeight);
    if (paletteSampleLighting)
        params += " -pSampleLighting";
    return params;
}

std::string VantorCore::GetAnisotropyCLIParams() const
{
    const char* names[] = {"vector", "doubleVector", "angle"};
    // Only 1 and 2 pick their own name. Format 0 and a number outside the table, such as 7, both
    // become "vector", so the array is never read past its end.
    const bool known = anisotropyFormat >= 1 && anisotropyFormat <= 2;
    return " -anisoExpandCount " + std::to_string(anisotropyExpansionCount) + " -anisoType " +
           names[known ? anisotropyFormat : 0];
}

std::string VantorCore::GetDefaultFilenameByType(ImageType type) const
{
    const ImageSet* set = GetImageSet(currentIndex);
    return set ? set->GetFilenameOfType(type, suffixes) : std::string();
}

std::string VantorCore::GetSetFilenameByType(int index, ImageType type) const
{
    const ImageSet* set = GetImageSet(index);
    return set ? set->GetFilenameOfType(type, suffixes) : std::string();
}

// The extension comes without its dot. With no current set, "_Mask" and "png" give
// "Image_Mask.png".
std::string VantorCore::GetCustomFilename(const std::string& suffix,
                                          const std::string& extension) const
{
    const ImageSet* set = GetImageSet(currentIndex);
    if (!set)
        return "Image" + suffix + "." + extension;
    return set->GetCustomSuffix(suffix, extension);
}

// Returns false only when a write was tried and failed. No processor, an unloaded slot and an
// empty path all count as success, so saving several slots can pass over the empty ones.
bool VantorCore::WriteImage(ImageType type, const std::string& path)
{
    ImageProcessor* processor = GetCurrentProcessor();
    if (!processor || !processor->IsLoaded(type) || path.empty())
        return true; // a blank is never written, and that is not a failure
    std::string reason;
    // The default preset saves the image directly; any other goes through the export object for
    // the current set. Both leave the cause of a failure in reason.
    const bool written = exportPreset.IsDefault()
                             ? processor->GetImage(type)->SaveToDisk(path, reason)
                             : ExportOf(currentIndex).Write(type, path, reason);
    if (written)
    {
        if (imageWritten)
            imageWritten(path);
        return true;
    }
    return TellWriteFailure(path, reason);
}

// Turns a requested map into the slots to write, with loaded telling which slots are filled. A
// slot returned here may itself be empty: a normal and depth map asked for with only depth loaded
// gives both slots, and WriteImage then skips the normal one.
std::vector<ImageType> VantorCore::SlotsSaved(ImageType type,
                                              const std::function<bool(ImageType)>& loaded)
{
    // A combined map without both halves is saved as what there is of it.
    if (type == ImageType::NormalOpacity)
    {
        if (loaded(ImageType::Normal) && loaded(ImageType::Diffuse))
            return {ImageType::NormalOpacity};
        return {ImageType::Normal};
    }
    if (type == ImageType::NormalDepth)
    {
        if (loaded(ImageType::Normal) && loaded(ImageType::Depth))
            return {ImageType::NormalDepth};
        return {ImageType::Normal, ImageType::Depth};
    }
    return {type};
}

bool VantorCore::SaveByRules(ImageType type, const std::function<std::string(ImageType)>& nameFor)
{
    ImageProcessor* processor = GetCurrentProcessor();
    if (!processor)
        return true;
    // The write stands before the && in the loop, so a failed slot does not stop the next from
    // being tried; the result still remembers the failure.
    bool all = true;
    for (ImageType slot :
         SlotsSaved(type, [processor](ImageType t) { return processor->IsLoaded(t); }))
        all = WriteImage(slot, nameFor(slot)) && all;
    return all;
}

// One path serves whatever slots the rules give. Two files cannot collide on it, because normal
// and depth are split only when at least one of them is missing.
bool VantorCore::SaveCurrentImageByType(ImageType type, const std::string& path)
{
    return SaveByRules(type, [&path](ImageType) { return path; });
}

// Each slot is written under its own export name, so a combined map saved as its half does not
// take the combined name.
bool VantorCore::SaveCurrentImageByType(ImageType type)
{
    return SaveByRules(type, [this](ImageType t) { return GetExportFilenameByType(t); });
}

// Despite its name this gives a number of pixels, the unit in which normal generation is measured.
// It covers the current set or, with all, the sum over every processor.
std::int64_t VantorCore::CheckNormalsTime(bool all) const
{
    std::int64_t pixels = 0;
    for (int i = 0; i < static_cast<int>(processors.size()); ++i)
    {
        if (!all && i != currentIndex)
            continue;
        const ImageProcessor& p = *processors[static_cast<std::size_t>(i)];
        // Widened before the multiplication, so large sets do not overflow an int.
        pixels += static_cast<std::int64_t>(p.GetWidth()) * p.GetHeight();
    }
    return pixels;
}

// Units of work times the seconds learnt per unit. Maps whose generation is not timed give 0.
double VantorCore::EstimatedSeconds(ImageType map, bool all) const
{
    switch (map)
    {
    case ImageType::Normal:
        return normalsSpeed.Seconds(CheckNormalsTime(all));
    case ImageType::Depth:
        return depthSpeed.Seconds(CheckDepthTime(all));
    case ImageType::AO:
        return aoSpeed.Seconds(CheckAOTime(all));
    default:
        return 0;
    }
}

// The pointer leads into this object, so recording through it changes later estimates; null means
// the map has no timing.
GenerationSpeed* VantorCore::SpeedOf(ImageType map)
{
    switch (map)
    {
    case ImageType::Normal:
        return &normalsSpeed;
    case ImageType::Depth:
        return &depthSpeed;
    case ImageType::AO:
        return &aoSpeed;
    default:
        return nullptr;
    }
}

// The work grows with pixels and with refinement steps, so doubling the steps doubles the
// estimate.
std::int64_t VantorCore::CheckDepthTime(bool all) const
{
    return CheckNormalsTime(all) * depthRefinementSteps;
}

std::int64_t VantorCore::CheckAOTime(bool all) const
{
    // Samples along one side of the box, squared below for the whole box. A box of 15 with a step
    // of 4 gives 3, thus 9 units per pixel. A step below 1 counts as 1, which also rules out
    // dividing by zero.
    const std::int64_t q = aoBoxSize / (aoStepSize < 1 ? 1 : aoStepSize);
    return CheckNormalsTime(all) * q * q;
}

// Kept in two places: flipNormalsY applies to maps loaded or generated from now on, while the
// preview's flag tells it how to read the normals it shows.
void VantorCore::SetNormalsFlippedYStatus(bool flipped)
{
    flipNormalsY = flipped;
    ChangingPreview().display.normalsFlippedY = flipped;
}

void VantorCore::SetLightIconVisibility(bool visible)
{
    ChangingPreview().lighting.settings.showLight = visible;
}

// Acts on the selected light alone, as the attenuation and directional setters do; the ambient,
// background and wrap setters change settings shared by the whole scene.
void VantorCore::SetDirectLightColour(const Colour& colour, float intensity)
{
    Light& light = ChangingPreview().lighting.SelectedLight();
    light.colour = colour;
    light.intensity = intensity;
}

void VantorCore::SetUpperAmbientColour(const Colour& colour, float intensity)
{
    LightSettings& s = ChangingPreview().lighting.settings;
    s.upperAmbientColour = colour;
    s.upperAmbientIntensity = intensity;
}

void VantorCore::SetLowerAmbientColour(const Colour& colour, float intensity)
{
    LightSettings& s = ChangingPreview().lighting.settings;
    s.lowerAmbientColour = colour;
    s.lowerAmbientIntensity = intensity;
}

void VantorCore::SetBackgroundColour(const Colour& colour)
{
    ChangingPreview().lighting.settings.backgroundColour = colour;
}

void VantorCore::SetAmbientColourLock(bool lock)
{
    ChangingPreview().lighting.settings.ambientLock = lock;
}

void VantorCore::SetLightZPosition(float z)
{
    ChangingPreview().SetLightZPosition(z);
}

void VantorCore::SetLightWrapValue(float wrap)
{
    ChangingPreview().lighting.settings.wrap = wrap;
}

void VantorCore::SetAttenuationStrength(float strength)
{
    ChangingPreview().lighting.SelectedLight().attenuation = strength;
}

void VantorCore::SetDirectionalLight(bool on)
{
    ChangingPreview().lighting.SelectedLight().type =
        on ? LightType::Directional : LightType::Point;
}

// Goes through SetSettings, since a whole record with its own list of lights is put in place of
// the old one.
void VantorCore::SetLightSettings(const LightSettings& settings)
{
    ChangingPreview().lighting.SetSettings(settings);
}

const LightSettings& VantorCore::GetLightSettings() const
{
    return lightingPreview->lighting.settings;
}

void VantorCore::SetLightAnimation(AnimationType type)
{
    ChangingPreview().SetLightAnimation(type);
}

void VantorCore::SetAOIntensity(float intensity)
{
    ChangingPreview().lighting.aoIntensity = intensity;
}

void VantorCore::SetDepthMultiplier(float multiplier)
{
    ChangingPreview().display.depthMultiplier = multiplier;
}

void VantorCore::SetShadowing(bool on)
{
    ChangingPreview().lighting.shadows = on;
}

void VantorCore::SetGlossFromSpecAlpha(bool on)
{
    ChangingPreview().lighting.glossFromSpecAlpha = on;
}

void VantorCore::SetCelShading(bool on)
{
    ChangingPreview().lighting.celShading = on;
}

void VantorCore::SetCelShadingLevel(int levels)
{
    ChangingPreview().lighting.celShadingLevels = levels;
}

void VantorCore::SelectShader(ShaderEnum which)
{
    ChangingPreview().SelectShader(which);
}

void VantorCore::ReloadShaders()
{
    ChangingPreview().LoadShaders();
}

void VantorCore::SetPreviewRotation(float degrees)
{
    ChangingPreview().display.rotation = degrees;
}

void VantorCore::RecentrePreviewRotation()
{
    ChangingPreview().display.rotation = 0;
}

void VantorCore::SetTilePreview(bool on)
{
    ChangingPreview().display.tiled = on;
}

void VantorCore::SetDrawingAsMesh(bool on)
{
    ChangingPreview().display.drawAsMesh = on;
}

// Switching on prepares the current set's editor before the editing shader is selected and the
// flag is raised. Switching off lowers the flag and leaves the shader choice as it is.
void VantorCore::SetDepthEditingState(bool on)
{
    if (on)
    {
        if (ImageProcessor* processor = GetCurrentProcessor())
            processor->PrepareDepthEditing();
        lightingPreview->SelectShader(DepthEditing);
    }
    ChangingPreview().display.depthEditing = on;
}

bool VantorCore::IsDepthEditing() const
{
    return lightingPreview->display.depthEditing;
}

void VantorCore::SetContourDisplay(bool on)
{
    ChangingPreview().display.showDepthContours = on;
}

void VantorCore::ReceiveMousePosition(int x, int y)
{
    // A drag paints through the depth editor, which may need memory for the stroke.
    WithinMemory("painting on the depth map", [&] { lightingPreview->MouseMoved(x, y); });
}

// Button 0 is the left one, which paints, and 1 the right; other buttons only move the pointer. A
// press goes through move, button state and editor click in that order, a release through button
// state, last position and editor release.
void VantorCore::ReceiveMouseButton(int x, int y, int button, bool released)
{
    lightingPreview->RequestFrame();
    // The pointer is here before the button goes down: a drag then starts at the press,
    // not wherever the last event was.
    if (!released)
        WithinMemory("painting on the depth map", [&] { lightingPreview->MouseMoved(x, y); });
    if (button == 0)
    {
        // Set after the first move above, so that move is not taken for part of a drag.
        lightingPreview->input.leftButtonDown = !released;
        DepthEditor* editor = GetCurrentDepthEditor();
        // Outside depth editing the press still reaches the preview's input state but not the
        // editor.
        if (IsDepthEditing() && editor)
        {
            if (released)
                // The drag hands the editor each event's previous place; the stroke ends
                // where the button came up.
                WithinMemory("painting on the depth map",
                             [&]
                             {
                                 editor->ReceiveMousePosition(
                                     lightingPreview->camera.GetPositionFromPixel(
                                         x, y, lightingPreview->display.rotation));
                                 editor->LeftMouseRelease();
                             });
            else if (WithinMemory("painting on the depth map",
                                  [&]
                                  {
                                      // The pixel is turned into a position through the camera
                                      // with the preview's rotation, the same conversion as on
                                      // release, so both ends of a stroke agree. The hand edit is
                                      // noted only if the click got its memory.
                                      editor->LeftMouseClick(
                                          lightingPreview->camera.GetPositionFromPixel(
                                              x, y, lightingPreview->display.rotation));
                                  }))
                GetCurrentProcessor()->NoteHandEdit();
        }
    }
    else if (button == 1)
        lightingPreview->input.rightButtonDown = !released;
    lightingPreview->MouseMoved(x, y);
}

void VantorCore::ResetCamera()
{
    ChangingPreview().camera.Reset();
}

// Applied to the processors present and remembered for those LoadImageSet makes later; the lean
// buffer and depth editor choices are handled likewise.
void VantorCore::SetBufferLimit(std::int64_t bytes)
{
    bufferLimit = bytes;
    for (auto& processor : processors)
        processor->SetBufferLimit(bytes);
}

void VantorCore::SetLeanBuffers(bool lean)
{
    leanBuffers = lean;
    for (auto& processor : processors)
        processor->SetLeanBuffers(lean);
}

// Read only when a set is loaded, so sets already loaded are not affected.
void VantorCore::SetMemberReadings(const ImageProcessor::MemberReadings& readings)
{
    memberReadings = readings;
}

// ---- Depth editing ------------------------------------------------------------------

void VantorCore::SetDepthEditorsWanted(bool wanted)
{
    depthEditorsWanted = wanted;
    for (auto& processor : processors)
        processor->SetDepthEditorWanted(wanted);
}

// Null when there is no current processor or when it has no editor.
DepthEditor* VantorCore::GetCurrentDepthEditor()
{
    ImageProcessor* processor = GetCurrentProcessor();
    return processor ? processor->GetDepthEditor() : nullptr;
}

bool VantorCore::HasDepthEditor()
{
    return GetCurrentDepthEditor() != nullptr;
}

bool VantorCore::HasDepthBeenEdited()
{
    ImageProcessor* processor = GetCurrentProcessor();
    return processor && processor->HasDepthBeenEdited();
}

DepthEditor* VantorCore::ChangingEditor()
{
    // The selection and the edges show while depth is edited.
    lightingPreview->RequestFrame();
    return GetCurrentDepthEditor();
}

// Runs an editor command under the memory guard with a frame requested. True means that an editor
// was there and the command finished; only then is the set marked as edited by hand. The processor
// needs no null test at that point, since the editor came from it.
template <typename Edit> bool VantorCore::Edited(const std::string& what, Edit edit)
{
    DepthEditor* editor = ChangingEditor();
    if (!editor)
        return false;
    // The editor leaves everything as it was when a command cannot get its memory.
    if (!WithinMemory(what, [&] { edit(*editor); }))
        return false;
    GetCurrentProcessor()->NoteHandEdit();
    return true;
}

// Rounds up, so a small amount does not read as nothing: 1 byte gives "1 KB" and 1,572,864 bytes
// give "2 MB". Below one megabyte the text is in KB.
std::string VantorCore::MemoryText(std::int64_t bytes)
{
    if (bytes < (1 << 20))
        return std::to_string((bytes + 1023) >> 10) + " KB";
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

// The phrase in what stands before "was not done", so callers pass wording such as "undoing the
// depth edit". The size is added only when the current processor has one.
std::string VantorCore::OutOfMemoryText(const std::string& what) const
{
    const ImageProcessor* processor =
        currentIndex >= 0 && currentIndex < static_cast<int>(processors.size())
            ? processors[static_cast<std::size_t>(currentIndex)].get()
            : nullptr;
    std::string size;
    if (processor && processor->GetWidth() > 0)
        size = " (" + std::to_string(processor->GetWidth()) + " x " +
               std::to_string(processor->GetHeight()) + " pixels, " +
               MemoryText(processor->BufferBytes()) + " of working buffers)";
    return "Not enough memory for this set" + size + "; " + what +
           " was not done, and everything loaded stays as it was.";
}

// Turns a failed allocation into a log line, a message and false. Other exceptions pass through.
// The closing promise of the message holds only if the command itself leaves things unchanged when
// memory runs out, so a command given to this must do so.
bool VantorCore::WithinMemory(const std::string& what, const std::function<void()>& command)
{
    try
    {
        command();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        const std::string text = OutOfMemoryText(what);
        log.AppendText(text);
        if (messageBox)
            messageBox(text, "Not enough memory");
        return false;
    }
}

// Does nothing without a diffuse image. Finding edges does not alter the depth map, so no map is
// announced; the frame requested by Edited is enough to show them. The other edge commands follow
// the same pattern.
void VantorCore::GetEdgesFromDiffuseColour(float threshold, bool respectSelection)
{
    const Image* diffuse = GetCurrentBitmapByType(ImageType::Diffuse);
    if (diffuse)
        Edited("detecting edges from colour",
               [&](DepthEditor& e) { e.FindDiffuseEdges(*diffuse, threshold, respectSelection); });
}

void VantorCore::GetEdgesFromSilhouette(float threshold, bool respectSelection)
{
    const Image* silhouette = GetCurrentBitmapByType(ImageType::Silhouette);
    if (silhouette)
        Edited("detecting silhouette edges", [&](DepthEditor& e)
               { e.FindSilhouetteEdges(*silhouette, threshold, respectSelection); });
}

void VantorCore::GetEdgesFromNormals(float threshold, bool respectSelection)
{
    const Image* normal = GetCurrentBitmapByType(ImageType::Normal);
    if (normal)
        Edited("detecting edges from normals",
               [&](DepthEditor& e) { e.FindNormalEdges(*normal, threshold, respectSelection); });
}

void VantorCore::GetEdgesFromDiffuseAlpha(bool respectSelection)
{
    const Image* diffuse = GetCurrentBitmapByType(ImageType::Diffuse);
    if (diffuse)
        Edited("detecting edges from alpha",
               [&](DepthEditor& e) { e.FindDiffuseAlphaEdges(*diffuse, respectSelection); });
}

void VantorCore::RemoveEdgeSpecks()
{
    Edited("removing edge specks", [](DepthEditor& e) { e.RemoveSpecks(); });
}

void VantorCore::ClearAllEdges()
{
    Edited("clearing the edges", [](DepthEditor& e) { e.ClearAllEdges(); });
}

// Mode and brush settings change no depth, so they go straight to the editor and do not mark the
// set as edited by hand. They reach the current set's editor only.
void VantorCore::SetDepthEditorMode(DepthEditMode mode)
{
    if (DepthEditor* editor = ChangingEditor())
        editor->SetMode(mode);
}

void VantorCore::SetSolidPaintingRadius(int radius)
{
    if (DepthEditor* editor = ChangingEditor())
        editor->SetSolidRadius(radius);
}

void VantorCore::SetPaintingFalloffDistance(int distance)
{
    if (DepthEditor* editor = ChangingEditor())
        editor->SetFalloffDistance(distance);
}

void VantorCore::SetPaintingIntensity(float intensity)
{
    if (DepthEditor* editor = ChangingEditor())
        editor->SetPaintIntensity(intensity);
}

void VantorCore::SetFalloffByDepth(float band)
{
    if (DepthEditor* editor = ChangingEditor())
        editor->SetDepthBand(band);
}

// A band of -1 is the value that turns the limit off.
void VantorCore::DisableFalloffByDepth()
{
    SetFalloffByDepth(-1);
}

// Only the selection changes, so the depth map is not announced.
void VantorCore::ExpandSelection(float dropoff)
{
    Edited("growing the selection", [dropoff](DepthEditor& e) { e.ExpandSelection(dropoff); });
}

void VantorCore::ClearSelection()
{
    Edited("clearing the selection", [](DepthEditor& e) { e.ClearSelection(); });
}

// Ignored unless depth editing is on and the current set has an editor. MapChanged brings the
// frame request that the plain editor getter leaves out, and it runs only if the step got its
// memory.
void VantorCore::UndoDepthCommand()
{
    DepthEditor* editor = GetCurrentDepthEditor();
    if (!IsDepthEditing() || !editor)
        return;
    if (WithinMemory("undoing the depth edit", [editor] { editor->Undo(); }))
        MapChanged(ImageType::Depth);
}

void VantorCore::RedoDepthCommand()
{
    DepthEditor* editor = GetCurrentDepthEditor();
    if (!IsDepthEditing() || !editor)
        return;
    if (WithinMemory("redoing the depth edit", [editor] { editor->Redo(); }))
        MapChanged(ImageType::Depth);
}

// The sign chooses the wording of a memory message. Unlike the selection commands this alters the
// depth map itself, so the map is announced once the shift has been made.
void VantorCore::ShiftSelectionForward(float amount)
{
    if (Edited(amount < 0 ? "moving the selection back" : "moving the selection forward",
               [amount](DepthEditor& e) { e.ShiftSelection(amount); }))
        MapChanged(ImageType::Depth);
}

// Moving back by 0.1 is moving forward by -0.1, so both share one path.
void VantorCore::ShiftSelectionBack(float amount)
{
    ShiftSelectionForward(-amount);
}

// ---- Spine playback -------------------------------------------------------------------

bool VantorCore::LoadSpineFile(const std::string& path)
{
    // Stays false both when the file cannot be read and when memory runs out; each case has
    // already told the user its own reason.
    bool loaded = false;
    WithinMemory("loading the Spine file " + path, [&] { loaded = ReadSpineFile(path); });
    return loaded;
}

// Works in an order that keeps the playing rig until the new one can replace it: read the files,
// set the old rig aside, load the page sets, then install the new rig with its pages. Unreadable
// page images are reported at the end and do not count as failure.
bool VantorCore::ReadSpineFile(const std::string& path)
{
    // The new skeleton is read before the old one goes, so a broken file changes nothing;
    // its pages' image sets are loaded only once both of its files have read.
    auto loaded = std::make_unique<SpineData>(path, SpineQtHost());
    if (!loaded->IsLoaded())
    {
        log.AppendText("Couldn't load the Spine file " + path + ": " + loaded->Error());
        if (messageBox)
            messageBox("Couldn't load the Spine file " + path + ":\n" + loaded->Error(),
                       "Couldn't load Spine file");
        return false;
    }
    // A new rig has its own mix duration, so the value the user chose earlier is put in before it
    // plays.
    loaded->SetMixDuration(spineMixDuration);
    // The playing rig steps aside while the page sets replace the loaded ones (which would
    // otherwise put it away), and comes back if they cannot be had.
    std::unique_ptr<SpineData> previous = std::move(lightingPreview->spine);
    std::vector<const ImageProcessor*> previousPages = std::move(lightingPreview->spinePages);
    lightingPreview->spinePages.clear();
    SpinePageSets pageSets;
    try
    {
        pageSets = LoadSpinePageSets(*this, *loaded->Atlas());
    }
    catch (...)
    {
        lightingPreview->spine = std::move(previous);
        lightingPreview->spinePages = std::move(previousPages);
        throw;
    }
    previous.reset();
    LightingPreview& preview = ChangingPreview();
    preview.spine = std::move(loaded);
    // Page order must match the rig's atlas, which is why rig and pages are installed together.
    preview.spinePages = std::move(pageSets.pages);
    if (updateSpineLists)
        updateSpineLists(lightingPreview->spine->GetAnimationNames(),
                         lightingPreview->spine->GetSkinNames());
    ReportUnreadPages(pageSets.problems);
    return true;
}

// Each problem gets its own log line, but all share one message box: two bad pages make two log
// lines and one box listing both.
void VantorCore::ReportUnreadPages(const std::vector<std::string>& problems)
{
    if (problems.empty())
        return;
    std::string lines;
    for (const std::string& problem : problems)
    {
        log.AppendText("Couldn't read the atlas page " + problem);
        lines += "\n" + problem;
    }
    if (messageBox)
        messageBox("These atlas pages could not be read, so their attachments are drawn without "
                   "their images:" +
                       lines,
                   "Couldn't read atlas pages");
}

// Rig and pages go together, because the pages point at processors that only this rig needed.
// Empty lists are sent so the window stops offering its animations and skins.
void VantorCore::ClearSpineObject()
{
    LightingPreview& preview = ChangingPreview();
    preview.spine.reset();
    preview.spinePages.clear();
    if (updateSpineLists)
        updateSpineLists({}, {});
}

SpineData* VantorCore::GetSpineData() const
{
    return lightingPreview->spine.get();
}

// Asks for a frame only when a rig is loaded; without one the playback setters do nothing.
SpineData* VantorCore::ChangingSpine()
{
    return GetSpineData() ? ChangingPreview().spine.get() : nullptr;
}

void VantorCore::PlaySpineAnimation(const std::string& name)
{
    if (SpineData* spine = ChangingSpine())
        spine->SetAnimation(name);
}

void VantorCore::SwitchToSpineSkin(const std::string& name)
{
    if (SpineData* spine = ChangingSpine())
        spine->SetSkin(name);
}

void VantorCore::SetSpinePlayingBackwards(bool backwards)
{
    if (SpineData* spine = ChangingSpine())
        spine->SetPlayingBackwards(backwards);
}

void VantorCore::SetSpinePlaybackSpeed(float speed)
{
    if (SpineData* spine = ChangingSpine())
        spine->SetPlaybackSpeed(speed);
}

// The validated value is kept even with no rig loaded, and ReadSpineFile hands it to the next one.
// The rig is fetched without a frame request, as the setting alone does not ask for a redraw.
void VantorCore::SetSpineMixDuration(float seconds)
{
    spineMixDuration = SpineData::ValidMixDuration(seconds);
    if (SpineData* spine = GetSpineData())
        spine->SetMixDuration(spineMixDuration);
}
