#pragma once

#include "DepthGenerator.h"
#include "DepthPyramid.h"
#include "EdgeFlags.h"
#include "Image.h"
#include "ImageType.h"
#include "LogOutput.h"
#include "MemberReading.h"
#include "MessageBoxFunction.h"
#include "NormalSource.h"
#include "SheetFrames.h"
#include "TransformMatrix.h"
#include "Vector2D.h"
#include "Vector3D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DepthEditor;
struct DepthMap;
struct DepthParameters;
struct DepthScale;
struct DepthStatistics;
struct LightingProfiles;
struct PictureHeightSettings;
struct PictureSpecularSettings;

// One per image set: the eighteen image slots and the working buffers (normal and depth
// pyramids, flow buffer). The generators are functions of their inputs; the methods here
// gather those from the slots and buffers, refuse what cannot be done, and store results.
class ImageProcessor
{
public:
    ImageProcessor(MessageBoxFunction messageBox, std::string resourcePath, LogOutput* log);
    ~ImageProcessor();
    ImageProcessor(const ImageProcessor&) = delete;
    ImageProcessor& operator=(const ImageProcessor&) = delete;

    void SetMessageBox(const MessageBoxFunction& function) { messageBox = function; }
    bool HasMessageBox() const { return static_cast<bool>(messageBox); }
    // Progress lines to the core's log, and refusals to the user (when a box is set).
    void Log(const std::string& text) const;
    const std::string& GetResourcePath() const { return resourcePath; }
    void Tell(const std::string& message, const std::string& title) const;
    // Where the working-memory notes go: the log's console.
    std::ostream& Console() const;

    // Slots
    void LoadImageByName(ImageType type, const std::string& path, bool flipNormalY);
    // How LoadImagesByName takes in each member, indexed by ImageType.
    using MemberReadings = std::array<MemberReading, ImageTypeCount>;
    static MemberReadings WholeMembers();
    // The whole set, paths indexed by ImageType: the same as LoadImageByName for every
    // type in order, with the files decoded side by side, each as `readings` says.
    void LoadImagesByName(const std::vector<std::string>& paths, bool flipNormalY,
                          const MemberReadings& readings = WholeMembers());
    // The member file of the slot was read, or checked and found readable, by the last
    // whole-set load.
    bool IsMemberReadable(ImageType type) const { return readable[Slot(type)]; }
    void LoadDefaultImage(ImageType type);
    // Members of the last whole-set load that were there but could not be used, each as
    // "<path>: <reason>".
    const std::vector<std::string>& LoadProblems() const { return loadProblems; }
    Image* GetImage(ImageType type) { return images[Slot(type)].get(); }
    const Image* GetImage(ImageType type) const { return images[Slot(type)].get(); }
    bool IsLoaded(ImageType type) const { return loaded[Slot(type)]; }
    // The Depth map holds the 16-bit greys of the file it was read from (edited or not).
    bool DepthReadAtSixteenBits() const
    {
        const Image* depth = GetImage(ImageType::Depth);
        return depthGreysFromFile && depth && depth->HasFineGreys();
    }
    // Puts a generated image into a slot (destroying the previous one) and marks it present.
    void StoreImage(ImageType type, std::unique_ptr<Image> image);
    // The slot's image, handed over; the slot gets its blank.
    std::unique_ptr<Image> TakeImage(ImageType type);

    // Working size, pyramid and buffers
    void ComputeBestDimensions();
    void ComputeMipCount();
    void InitialiseMemory();
    void ClearMemory();
    void InitialiseArrays();
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetMipCount() const { return mipCount; }
    int LevelWidth(int level) const { return width >> level; }
    int LevelHeight(int level) const { return height >> level; }
    bool BuffersAllocated() const { return buffersAllocated; }
    // How often the working buffers were allocated: once per working size while the
    // size stays the same, however often they are initialised.
    int BufferAllocations() const { return bufferAllocations; }
    // Bytes the buffers take at the current working size and level count.
    std::int64_t BufferBytes() const;
    // Caps what InitialiseMemory may take (0: no cap); above it, it throws std::bad_alloc
    // exactly as an exhausted heap would, so callers handle both the same way.
    // The depth editor's scratch and the depth map it rebuilds are held to it too.
    void SetBufferLimit(std::int64_t bytes);
    std::vector<Vector3D>& NormalLevel(int level) { return normalLevels[Level(level)]; }
    const std::vector<Vector3D>& NormalLevel(int level) const { return normalLevels[Level(level)]; }
    int NormalLevelCount() const { return static_cast<int>(normalLevels.size()); }
    const std::vector<std::vector<Vector3D>>& NormalLevels() const { return normalLevels; }
    DepthPyramid& Depth() { return depthPyramid; }
    const DepthPyramid& Depth() const { return depthPyramid; }
    std::vector<float>& DepthLevel(int level) { return depthPyramid.Level(level); }
    const std::vector<float>& DepthLevel(int level) const { return depthPyramid.Level(level); }
    int DepthLevelCount() const { return depthPyramid.LevelCount(); }
    std::vector<Vector2D>& AnisotropyBuffer() { return anisotropyBuffer; }

    // The diffuse alpha when the Diffuse slot matches the working size, else empty:
    // pixels whose alpha is exactly 0 are left out of generated maps.
    std::vector<float> DiffuseMask() const;

    // Depth state
    void PopulateNormalArrayFromMap(bool flipY);
    void PopulateDepthArrayFromMap();
    void CreateEmptyDepthMapIfNeeded();
    float GetDepthMin() const { return depthMin; }
    float GetDepthMax() const { return depthMax; }
    float GetDepthRange() const { return depthRange; }
    void SetDepthStatistics(float minimum, float maximum);

    // Depth from normals
    void GenerateDepthMapFromNormals(int steps, bool respectEdges, float emphasis);
    // Live drags: while on, what a draft starts from is kept: the pulls of each depth
    // generation, and the pyramid's last result, set aside when the buffers are set up
    // again (for new normals). Off, all of it goes.
    void SetDepthDrafts(bool on);
    // After an exact map: the result set aside for the drafts of a drag that ended goes;
    // what the next drag starts from (the pyramid and its pulls) stays.
    void ReleaseDraftBase();
    // While drafts are on and a last result is there, a quick likeness of
    // GenerateDepthMapFromNormals (see DepthGenerator::GenerateDraft); otherwise the same.
    // A draft's small error stays in what the next one starts from and grows with the
    // change since the last exact map: every so many drafts in a row, the map is exact.
    void DraftDepthMapFromNormals(int steps, bool respectEdges, float emphasis);
    static constexpr int DepthDraftsInARow = 4;
    void RefineDepthFromNormal(int steps, int level, const EdgeFlags* edges, bool respectEdges);
    void InflateDepthMip(int level, float emphasis);
    void PopulateDepthMapFromArray();
    float GetDepthAt(float u, float v) const;

    // Depth editing. The editor paints on level 0 of the depth pyramid; every change it
    // makes to depth rebuilds the Depth image.
    void InitialiseDepthEditor();
    void ClearDepthEditor();
    // Off, no editor is made: the batch tool never edits and saves its memory.
    void SetDepthEditorWanted(bool wanted);
    // On, the working buffers hold only what the next step reads: no depth pyramid and
    // no normal mips until depth is generated, and depth generation frees the mips and
    // the coarse depth levels before it relaxes the finest one, then the normals once the
    // depth is made. The batch tool's lines that do not render read neither again.
    void SetLeanBuffers(bool lean);
    // On (the default), the Depth maps made here keep 16-bit greys beside their 8-bit
    // plane, for the mesh view, the editor and 16-bit files; the batch tool turns it off
    // when it writes no 16-bit depth.
    void SetFineDepth(bool fine) { fineDepth = fine; }
    // Before editing: a Depth image (empty if there was none), level 0 holding it and an
    // editor for it.
    void PrepareDepthEditing();
    DepthEditor* GetDepthEditor() { return depthEditor.get(); }
    const DepthEditor* GetDepthEditor() const { return depthEditor.get(); }
    bool HasDepthEditor() const { return static_cast<bool>(depthEditor); }
    // The editor's selection and edge images for the preview; null without an editor.
    const Image* GetSelectionTexture() const;
    const Image* GetEdgeTexture() const;
    // The depth map holds hand edits that were not saved: `depthEdited` or a change the
    // editor recorded since it was made or last saved.
    bool HasDepthBeenEdited() const;
    // The edited depth map was written out.
    void MarkDepthSaved();
    // The depth map holds hand edits made since it was generated or loaded, saved or not:
    // replacing it loses them, so that is asked first.
    bool HoldsHandEdits() const;
    // A change made on the depth map outside the editor's commands.
    void NoteHandEdit() { depthEdited = handEdited = true; }

    // Ambient occlusion from depth
    void GenerateAOFromDepth(float coneGradient, int boxSize, int stepSize, float flatness);

    // Palette and index maps
    bool CreatePaletteFromDiffuseMap(int paletteHeight, bool sampleLighting);
    void GeneratePaletteIndex();

    // Anisotropy from flow maps
    void GenerateAnisotropyMap(int expansions, int format);
    void PopulateAnisotropyArray();
    void ExpandAnisotropyArray(Vector2D* buffer, int bufferWidth, int bufferHeight);
    bool depthEdited = false;
    bool handEdited = false;

    // Normals
    bool SufficientLightingProfiles() const;
    bool DoLightingProfilesMatch() const;
    // finish off: level 0 only, for BlendPictureDetail to finish. False when refused (the
    // frames do not fit), with nothing changed.
    bool GenerateNormals(float bend, float rotationDirection, float rotationAmount, bool flatFix,
                         bool flipY, bool finish = true);
    void CalculateNormalMips();
    void PopulateNormalMapFromArray(bool flipY);

    // Sprite sheets: with frames set, every generator works a frame at a time (see
    // SheetFrames), so no value depends on a pixel of another frame.
    void SetFrames(const FrameLayout& layout) { frameSpec = layout; }
    const FrameLayout& GetFrames() const { return frameSpec; }
    // The frames at the working size: one covering it for a single sprite, none (with the
    // reason) when the layout does not fit the set.
    std::vector<FrameRect> FrameRects(std::string* problem = nullptr);

    // Maps from the picture alone: the diffuse map, when the Diffuse slot holds a file.
    bool HasPicture() const { return IsLoaded(ImageType::Diffuse); }
    // The set's choice; a new set starts with its profiles.
    NormalSource normalSource = NormalSource::Profiles;
    // Normals from the picture's height, at the diffuse map's size.
    void GenerateNormalsFromPicture(const PictureHeightSettings& settings, bool flipY);
    // The picture's detail laid on the level-0 normals GenerateNormals left unfinished
    // (same size as the diffuse map), then the mips and maps.
    void BlendPictureDetail(const PictureHeightSettings& settings, bool flipY);
    // The diffuse map's size equals the working size (what blending needs).
    bool PictureFitsWorkingSize();
    // Gloss from the picture's brightness into the Specular slot; `outline` says which
    // pixels are the sprite.
    void GenerateSpecularFromPicture(const PictureHeightSettings& outline,
                                     const PictureSpecularSettings& settings);

private:
    // FrameRects, telling the user (and returning none) when they do not fit.
    std::vector<FrameRect> FramesOrTell();
    // Normal generation's slopes and shaping of level 0 from the profiles, frame by frame.
    void ShapeNormalsByFrame(const LightingProfiles& profiles, const std::vector<FrameRect>& frames,
                             const TransformMatrix& tilt, float bend, bool flatFix);
    // Depth relaxed frame by frame into level 0, each frame's map normalised on its own.
    DepthMap DepthByFrame(const std::vector<FrameRect>& frames, const DepthParameters& parameters,
                          const EdgeFlags* edges);
    // The Depth map of level 0 frame by frame, each with the bounds depth generation gave it
    // (`whole`'s for a map read from a file), or spread between its own when unscaled.
    DepthMap DepthMapByFrame(const std::vector<FrameRect>& frames, const DepthScale* whole) const;
    // Each frame's depth bounds from its generation, in FrameRects order (empty: none).
    std::vector<DepthStatistics> frameDepthBounds;
    // Mips, maps and the closing line of a normal generation.
    void FinishNormals(bool flipY);
    // What InitialiseMemory allocates: with lean buffers, normal level 0 only.
    std::int64_t LeanAwareBufferBytes() const;
    static std::size_t Slot(ImageType type) { return static_cast<std::size_t>(ToIndex(type)); }
    static std::size_t Level(int level) { return static_cast<std::size_t>(level); }
    void PlaceLoadedImage(ImageType type, const std::string& path, std::unique_ptr<Image> image,
                          bool flipNormalY);
    bool BuffersFitWorkingSize() const;
    void ReleaseBuffers();
    // The normal pyramid only; the depth levels and every image stay.
    void ReleaseNormals();
    // Depth is only worked on while the pyramid has the working size.
    bool DepthFitsWorkingSize() const;
    // The Depth image into level 0, sampled to the working size; the depth bounds become
    // those of a map.
    void CopyDepthImageToLevel();
    // The map (when made) into the Depth slot, its bounds into the depth statistics.
    void StoreDepthMap(DepthMap map);
    void MakeDepthMap(int steps, bool respectEdges, float emphasis, bool draft);
    // With drafts on, the pyramid's last result goes aside before it is cleared.
    void KeepDepthResultForDrafts();

    int width = 0;
    int height = 0;
    int mipCount = 0;
    int allocatedLevels = 0;
    int allocatedWidth = 0;
    int allocatedHeight = 0;
    int bufferAllocations = 0;
    std::array<std::unique_ptr<Image>, ImageTypeCount> images;
    std::array<bool, ImageTypeCount> loaded{};
    std::array<bool, ImageTypeCount> readable{};
    std::vector<std::vector<Vector3D>> normalLevels;
    DepthPyramid depthPyramid;
    std::vector<Vector2D> anisotropyBuffer;
    bool buffersAllocated = false;
    std::int64_t bufferLimit = 0;
    // Paints on depthPyramid, so it is declared after it and destroyed first.
    std::unique_ptr<DepthEditor> depthEditor;
    // Level 0 holds the Depth image's depth (false once the buffers were cleared since).
    bool depthLevelHoldsMap = false;
    // The Depth map's greys came from a file, not from the generator (see DepthScale).
    bool depthGreysFromFile = false;
    // A depth read from a file is its grey times this.
    static constexpr float FileDepthScale = 2.55f;
    // The Depth image's greys at the working size, sampled as a file's are read.
    std::vector<float> SampledDepthGreys() const;
    bool depthEditorWanted = true;
    // Every level of the pyramid holds what the last depth generation left, made with
    // depthResultEmphasis; a draft starts from that.
    bool depthHoldsResult = false;
    float depthResultEmphasis = 0;
    bool depthDrafts = false;
    // With drafts on, the pulls the pyramid's result was relaxed under.
    DepthGenerator::LevelPulls depthPulls;
    DepthPyramid draftBase;
    DepthGenerator::LevelPulls draftBasePulls;
    float draftBaseEmphasis = 0;
    int depthDraftsSinceExact = 0;
    bool leanBuffers = false;
    bool fineDepth = true;
    // The depth pyramid and the normal mips, for depth in buffers made without them.
    void MakeDepthBuffers();
    std::string resourcePath;
    LogOutput* log;
    float depthMin = 0;
    float depthMax = 1;
    float depthRange = 1;
    MessageBoxFunction messageBox;
    FrameLayout frameSpec;
    std::vector<std::string> loadProblems;
};
