#pragma once

#include "AnimationType.h"
#include "Colour.h"
#include "DepthEditMode.h"
#include "ExportPreset.h"
#include "GenerationSpeed.h"
#include "ImageProcessor.h"
#include "ImageSet.h"
#include "ImageType.h"
#include "LogOutput.h"
#include "MessageBoxFunction.h"
#include "PictureMaps.h"
#include "PreviewInputReceiver.h"
#include "ShaderEnum.h"
#include "SuffixSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LightSettings;
class MapExport;
class SpineData;

// The one object the interface (and the batch tool) goes through: loaded image sets,
// one processor per set, the current selection and every generation parameter.
class VantorCore : public PreviewInputReceiver
{
public:
    explicit VantorCore(const std::string& resourcePath);
    ~VantorCore() override;
    VantorCore(const VantorCore&) = delete;
    VantorCore& operator=(const VantorCore&) = delete;

    // Callbacks into the interface, set after construction. The core calls the preview
    // ones through MapChanged and AllMapsChanged, which also ask the lighting preview for
    // a frame.
    MessageBoxFunction messageBox;
    std::function<void()> updateAllPreviews;
    std::function<void(ImageType)> updatePreviewOfType;
    std::function<void(const std::vector<std::string>&)> updateImageSetList;
    std::function<void(const std::vector<std::string>&, const std::vector<std::string>&)>
        updateSpineLists;
    // Told the path of every image file a save wrote.
    std::function<void(const std::string&)> imageWritten;

    LogOutput log;

    // A map of the current set changed, or every one (another set, a reload): the slot
    // previews are refreshed and the lighting preview draws a frame.
    void MapChanged(ImageType type);
    void AllMapsChanged();

    // Generation parameters
    float normalBend = 1.0f;
    float normalRotationDirection = 0;
    float normalRotationAmount = 0;
    bool autofixFlatNormals = true;
    bool flipNormalsY = false;
    int depthRefinementSteps = 100;
    bool respectSelectedEdges = false;
    float lowFrequencyEmphasis = 0.2f;
    float aoLightFlatness = 0;
    float aoConeGradient = 0.01f;
    int aoBoxSize = 5;
    int aoStepSize = 1;
    int paletteHeight = 32;
    bool paletteSampleLighting = false;
    int anisotropyExpansionCount = 3;
    int anisotropyFormat = 0;
    // Maps from the picture (the diffuse map alone)
    PictureHeightSettings pictureHeight;
    PictureSpecularSettings pictureSpecular;

    void FinaliseDelegates();
    // The one lighting preview, for the window's direct settings and the preview widget.
    LightingPreview* GetLightingPreviewPointer() override { return lightingPreview.get(); }

    // Image sets and slots
    bool LoadMultipleImageSets(const std::vector<std::string>& paths);
    bool LoadImageSet(const std::string& basePath, const std::string& extension);
    void TrimImageProcessors(int count);
    void LoadDefaultSet();
    void SelectImageSet(int index);
    int GetCurrentIndex() const { return currentIndex; }
    int GetImageSetCount() const { return static_cast<int>(imageSets.size()); }
    int GetProcessorCount() const { return static_cast<int>(processors.size()); }
    const ImageSet* GetImageSet(int index) const;
    ImageProcessor* GetProcessor(int index);
    ImageProcessor* GetCurrentProcessor();
    Image* GetCurrentBitmapByType(ImageType type);
    bool HasNonDefaultImageOfType(ImageType type);
    void LoadImageOfType(const std::string& path, ImageType type);
    void LoadDefaultImageOfType(ImageType type);
    void SetNormalsFlippedYStatus(bool flipped);
    const std::string& GetResourcePath() const { return resourcePath; }

    // Generation on the current set; false when it produced no map (refused).
    bool AttemptNormalGeneration();
    bool AttemptDepthGeneration();
    // A quick likeness of the depth map while a slider is held (see
    // ImageProcessor::DraftDepthMapFromNormals); not timed for the estimates.
    bool AttemptDepthDraft();
    // The AO map with fewer probes, likewise (see AOGenerator::DraftStepSize).
    bool AttemptAODraft();
    bool AttemptAOGeneration();
    bool AttemptPaletteGeneration();
    bool AttemptIndexGeneration();
    bool AttemptAnisotropyGeneration();
    bool AttemptSpecularGeneration();
    // Where the current set's normals come from: its choice when it has lighting profiles,
    // else its picture (or, without one, the profiles it lacks, which is refused).
    NormalSource CurrentNormalSource();
    // The current set's choice, kept with its processor until the sets are replaced.
    NormalSource ChosenNormalSource();
    void ChooseNormalSource(NormalSource source);
    // The same for every set in turn; the current set is restored afterwards.
    void AttemptSpecularGenerationAll();
    void AttemptNormalGenerationAll();
    void AttemptDepthGenerationAll();
    void AttemptAOGenerationAll();
    // Stops at the first set whose palette cannot be made.
    bool AttemptPaletteGenerationAll();
    void AttemptIndexGenerationAll();
    void AttemptAnisotropyGenerationAll();

    // Command-line arguments that make the batch tool reproduce these parameters.
    std::string GetNormalCLIParams() const;
    std::string GetDepthCLIParams() const;
    std::string GetAOCLIParams() const;
    std::string GetPaletteCLIParams() const;
    std::string GetAnisotropyCLIParams() const;
    std::string GetPictureCLIParams() const;
    std::string GetSpecularCLIParams() const;

    // Saving and names
    std::string GetDefaultFilenameByType(ImageType type) const;
    // The member file name of `type` in any loaded set; empty for no such set.
    std::string GetSetFilenameByType(int index, ImageType type) const;
    std::string GetCustomFilename(const std::string& suffix, const std::string& extension) const;
    // False (after telling the user) when a file could not be written.
    bool SaveCurrentImageByType(ImageType type, const std::string& path);
    bool SaveCurrentImageByType(ImageType type);
    // Tells the user that `path` could not be written, and why; false.
    bool TellWriteFailure(const std::string& path, const std::string& reason);
    // The slots a save of `type` writes, each only when `loaded` says it holds a map.
    static std::vector<ImageType> SlotsSaved(ImageType type,
                                             const std::function<bool(ImageType)>& loaded);

    // Where saved and packed maps go under their usual names: beside the set's files when
    // empty, else this folder (the batch tool's -outDir).
    std::string outputFolder;
    // Sprite sheets: how the current set divides into frames (every generator then works
    // frame by frame), and the frames worth stepping through (those holding something).
    void SetCurrentFrames(const FrameLayout& layout);
    FrameLayout GetCurrentFrames();
    // The frames of the current set at its working size, none with the reason when they do
    // not fit.
    std::vector<FrameRect> CurrentFrameRects(std::string* problem = nullptr);
    std::vector<FrameRect> PlayableFrames();
    // The preview shows only that frame of the current set's maps (null: all of them).
    void ShowFrame(const FrameRect* frame);

    // Export presets: how saved maps are named and encoded (see ExportPreset). The default
    // writes every map as it is under its usual name.
    void SetExportPreset(const ExportPreset& preset) { exportPreset = preset; }
    const ExportPreset& GetExportPreset() const { return exportPreset; }
    // The file the current preset saves a map of the current set to; empty when it saves
    // none (or no set is loaded).
    std::string GetExportFilenameByType(ImageType type) const;
    // The same for any loaded set; empty for no such set.
    std::string GetSetExportFilenameByType(int index, ImageType type) const;
    // The preset's packed maps of the current set, and its Godot resource when it has one.
    // A packed map whose maps the set holds none of is left out (its file named in
    // `skipped`), and that is no failure. False (after telling the user) when a file could
    // not be written.
    bool SavePackedMaps(std::vector<std::string>* skipped = nullptr);

    // Cost estimates in 64 bits, so large sets never wrap.
    std::int64_t CheckNormalsTime(bool all) const;
    std::int64_t CheckDepthTime(bool all) const;
    std::int64_t CheckAOTime(bool all) const;
    // The estimate of the normals, depth or AO run in seconds, at the speed this machine
    // showed in this session's runs (before the first, at a cautious one-core speed).
    // The window warns above LongProcessSeconds.
    double EstimatedSeconds(ImageType map, bool all) const;
    // What the estimate of the normals, depth or AO run learns from; null for others.
    GenerationSpeed* SpeedOf(ImageType map);
    static constexpr double LongProcessSeconds = 10;
    // Caps the working buffers of every set's processor, now and loaded later (0: none).
    void SetBufferLimit(std::int64_t bytes);

    // Preview settings, used from the next frame on. The lighting ones write the one
    // settings record the preview draws from; a light is a colour and its intensity. The
    // direct light's colour, attenuation and type are the selected light's; the light Z
    // position is light 1's (and the orbit's height).
    void SetLightIconVisibility(bool visible);
    void SetDirectLightColour(const Colour& colour, float intensity);
    void SetUpperAmbientColour(const Colour& colour, float intensity);
    void SetLowerAmbientColour(const Colour& colour, float intensity);
    void SetBackgroundColour(const Colour& colour);
    void SetAmbientColourLock(bool lock);
    void SetLightZPosition(float z);
    void SetLightWrapValue(float wrap);
    void SetAttenuationStrength(float strength);
    void SetDirectionalLight(bool on);
    // The whole lighting record at once, as the settings file holds it; light 1 stays
    // where it is.
    void SetLightSettings(const LightSettings& settings);
    const LightSettings& GetLightSettings() const;
    void SetLightAnimation(AnimationType type);
    void SetAOIntensity(float intensity);
    void SetDepthMultiplier(float multiplier);
    void SetShadowing(bool on);
    void SetGlossFromSpecAlpha(bool on);
    void SetCelShading(bool on);
    void SetCelShadingLevel(int levels);
    void SelectShader(ShaderEnum which);
    // Needs the preview's GL context current (the window makes it so).
    void ReloadShaders();
    void SetPreviewRotation(float degrees);
    void RecentrePreviewRotation();
    void SetTilePreview(bool on);
    void SetDrawingAsMesh(bool on);
    void SetDepthEditingState(bool on);
    bool IsDepthEditing() const;
    void SetContourDisplay(bool on);

    // Off, the processors make no depth editors (the batch tool never edits).
    void SetDepthEditorsWanted(bool wanted);
    // How the next loads take in each member (the batch tool reads only what a line's
    // maps are made from). By default everything is read whole.
    void SetMemberReadings(const ImageProcessor::MemberReadings& readings);
    // On, the processors' buffers hold only what the next step reads (see
    // ImageProcessor::SetLeanBuffers).
    void SetLeanBuffers(bool lean);
    // Depth editing on the current set's editor; each does nothing without one.
    bool HasDepthEditor();
    bool HasDepthBeenEdited();

    // Runs a command; when memory runs out it is refused: the log and the message box say
    // so in the generators' words ("Not enough memory for this set ..."), false returned.
    bool WithinMemory(const std::string& what, const std::function<void()>& command);
    // That refusal's text, naming what was not done.
    std::string OutOfMemoryText(const std::string& what) const;
    // "12 KB", "340 MB".
    static std::string MemoryText(std::int64_t bytes);
    DepthEditor* GetCurrentDepthEditor();
    void GetEdgesFromDiffuseColour(float threshold, bool respectSelection);
    void GetEdgesFromSilhouette(float threshold, bool respectSelection);
    void GetEdgesFromNormals(float threshold, bool respectSelection);
    void GetEdgesFromDiffuseAlpha(bool respectSelection);
    void RemoveEdgeSpecks();
    void ClearAllEdges();
    void SetDepthEditorMode(DepthEditMode mode);
    void SetSolidPaintingRadius(int radius);
    void SetPaintingFalloffDistance(int distance);
    void SetPaintingIntensity(float intensity);
    void SetFalloffByDepth(float band);
    void DisableFalloffByDepth();
    void ExpandSelection(float dropoff);
    void ClearSelection();
    // Only while depth editing is on.
    void UndoDepthCommand();
    void RedoDepthCommand();
    void ShiftSelectionForward(float amount);
    void ShiftSelectionBack(float amount);

    // Spine playback on the preview's skeleton. A file that cannot be loaded is reported
    // (false) and leaves the skeleton before it playing; the others do nothing without one.
    // A loaded rig's atlas pages bring their image sets in place of the loaded ones, each
    // page lit by its own; opening other sets afterwards clears the rig.
    bool LoadSpineFile(const std::string& path);
    void ClearSpineObject();
    void PlaySpineAnimation(const std::string& name);
    void SwitchToSpineSkin(const std::string& name);
    void SetSpinePlayingBackwards(bool backwards);
    void SetSpinePlaybackSpeed(float speed);
    // Seconds over which choosing another animation crosses over from the current pose
    // (0: switch at once). Kept for every skeleton loaded later.
    void SetSpineMixDuration(float seconds);
    float SpineMixDuration() const { return spineMixDuration; }
    SpineData* GetSpineData() const;

    // Mouse routing from the preview widget, in widget pixels.
    void ReceiveMousePosition(int x, int y) override;
    void ReceiveMouseButton(int x, int y, int button, bool released) override;
    void ResetCamera();

private:
    // Seconds per unit of the cost estimates: twice what one core of a build machine
    // took, so that a slower machine is not surprised before it has been timed.
    GenerationSpeed normalsSpeed{3e-7};
    GenerationSpeed depthSpeed{6e-9};
    GenerationSpeed aoSpeed{1.5e-8};
    // The preview draws the current set; also keeps it from pointing at a removed one.
    void PointPreviewAtCurrent();
    // The preview, about to be changed: it is asked for a frame.
    LightingPreview& ChangingPreview();
    // The current depth editor (or null), about to be changed, likewise.
    DepthEditor* ChangingEditor();
    // The playing rig (or null), about to be changed, likewise.
    SpineData* ChangingSpine();
    template <typename Command> void ForEverySet(Command command);
    // " -nSource ..." when the current set's choice is not its profiles.
    std::string NormalSourceCLIParam() const;
    // Normals from the current set's picture alone; false (after telling why) without one.
    bool AttemptNormalsFromPicture(ImageProcessor& processor);
    // Runs a processor generator and refreshes the slot; true when the slot got a new map.
    template <typename Generate> bool Generated(ImageType type, Generate generate);
    // Tells the user which atlas pages of the rig just loaded could not be read.
    void ReportUnreadPages(const std::vector<std::string>& problems);
    // Writes the map of `type`, or its fallbacks; `nameFor` gives each written image's path.
    bool SaveByRules(ImageType type, const std::function<std::string(ImageType)>& nameFor);
    bool WriteImage(ImageType type, const std::string& path);
    // The writer of a loaded set's maps under the current preset.
    MapExport ExportOf(int index) const;
    // `path` moved into outputFolder, when one is set.
    std::string InOutputFolder(const std::string& path) const;
    // Runs `edit` on the current editor and marks the depth map edited; false without one.
    template <typename Edit> bool Edited(const std::string& what, Edit edit);
    // LoadSpineFile without the memory refusal around it.
    bool ReadSpineFile(const std::string& path);

    std::string resourcePath;
    std::vector<std::unique_ptr<ImageProcessor>> processors;
    std::vector<std::unique_ptr<ImageSet>> imageSets;
    int currentIndex = 0;
    SuffixSet suffixes;
    std::unique_ptr<LightingPreview> lightingPreview;
    bool depthEditorsWanted = true;
    ImageProcessor::MemberReadings memberReadings = ImageProcessor::WholeMembers();
    bool leanBuffers = false;
    std::int64_t bufferLimit = 0;
    float spineMixDuration = 0.2f;
    ExportPreset exportPreset = ExportPreset::Default();
};
