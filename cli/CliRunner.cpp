#include "CliRunner.h"

#include "LightSettings.h"

#include "BatchPeers.h"
#include "BatchProgress.h"
#include "CliSource.h"
#include "DependencyFile.h"
#include "HeapPolicy.h"
#include "ImageSet.h"
#include "LightingPreview.h"
#include "LineCheck.h"
#include "LineOutputs.h"
#include "LineReadings.h"
#include "OffscreenGL.h"
#include "ParallelWork.h"
#include "RegularFile.h"
#include "ReplacingFile.h"
#include "SetBatch.h"
#include "SetRenderer.h"
#include "VantorCore.h"

#include <QDir>
#include <QFileInfo>

#include <omp.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
// Records the reason for every map listed that has none yet: the first cause is the one
// worth reading.
void Refuse(std::map<ImageType, std::string>& refused, std::initializer_list<ImageType> maps,
            const std::string& reason)
{
    for (ImageType type : maps)
        refused.emplace(type, reason);
}

// While a map is saved beside others, what its save says is held here and told in order.
thread_local std::ostream* heldLines = nullptr;
// The files the save on this thread wrote.
thread_local std::vector<std::string>* writtenPaths = nullptr;

// The largest member of the set, in pixels, from the files' headers.
std::int64_t LargestMember(const ImageSet& set, const SuffixSet& suffixes)
{
    std::int64_t largest = 0;
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const QString path =
            QString::fromStdString(set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes));
        if (!QFileInfo::exists(path))
            continue;
        const QSize size = Image::FileSize(path.toStdString());
        largest = std::max(largest, static_cast<std::int64_t>(size.width()) * size.height());
    }
    return largest;
}

// Whether the named file was read into one of the set's slots, or checked and found
// readable; only when it was not is the file decoded again to say why.
bool NamedMemberReadable(VantorCore& core, const std::string& path)
{
    const ImageProcessor* processor = core.GetProcessor(0);
    for (int slot = 0; slot < ImageTypeCount; ++slot)
    {
        const auto type = static_cast<ImageType>(slot);
        if (processor && processor->IsMemberReadable(type) &&
            core.GetSetFilenameByType(0, type) == path)
            return true;
    }
    return false;
}

// A member left unread because the profiles were there is read after all when they
// turned out unreadable; false when it is not there either.
bool LoadedLate(VantorCore& core, ImageType type)
{
    ImageProcessor* processor = core.GetCurrentProcessor();
    if (processor->IsLoaded(type))
        return true;
    if (!processor->IsMemberReadable(type))
        return false;
    core.LoadImageOfType(core.GetSetFilenameByType(core.GetCurrentIndex(), type), type);
    return processor->IsLoaded(type);
}

// Only normal generation and renders read the lighting profiles: a line that does not
// render gives their memory to depth and occlusion once the normals are made.
void ReleaseProfiles(ImageProcessor& processor)
{
    std::size_t freed = 0;
    for (ImageType type :
         {ImageType::Left, ImageType::Right, ImageType::Top, ImageType::Bottom, ImageType::Front})
        if (const std::unique_ptr<Image> profile = processor.TakeImage(type))
            freed += static_cast<std::size_t>(profile->GetColourPlane().sizeInBytes());
    HeapPolicy::ReturnFreePages(freed);
}

} // namespace

CliRunner::CliRunner(std::string resourcePath, std::ostream& errors)
    : resourcePath(std::move(resourcePath)), errors(errors)
{
}

int CliRunner::Run(const CliOptions& options)
{
    if (!options.spineRig.empty())
        return RenderRig(options);
    if (!LineIsSound(options))
        return 2;
    // One context for every set's renders, made before anything runs.
    OffscreenGL gl;
    if (options.render.AnyRender() && !PrepareRendering(gl, options.render))
        return 1;
    if (!options.outputFolder.empty() && !PrepareOutputFolder(options))
        return 1;
    DependencyFile record;
    dependencies = options.depfile.empty() ? nullptr : &record;
    std::unordered_set<std::string> done;
    const SuffixSet suffixes;
    std::vector<SetBatch::Entry> entries;
    std::vector<ImageSet> sets;
    for (const std::string& given : options.sources)
    {
        const CliSource source(given);
        // Two members of one set name the same work.
        ImageSet set(source.Path(), suffixes, false);
        if (set.valid && !done.insert(set.basePath).second)
            continue;
        SetBatch::Entry entry;
        entry.name = given;
        const std::size_t index = entries.size();
        entry.job = [this, source, index, &options](std::ostream& out, std::ostream& setErrors)
        {
            // A runner of its own, so a set beside others says everything to its streams.
            CliRunner one(resourcePath, setErrors);
            one.bufferLimit = bufferLimit;
            one.peers = peers;
            one.console = &out;
            one.dependencies = dependencies;
            one.setIndex = index;
            one.preset = preset;
            return one.ProcessSet(source, options);
        };
        entries.push_back(std::move(entry));
        sets.push_back(std::move(set));
    }
    // Only runs of small sets go side by side; one set is never small. Renders draw in
    // the context of this thread, so those sets never run side by side either. The
    // headers of hundreds of sets are looked at side by side too: one after another they
    // kept every worker waiting.
    if (entries.size() > 1 && !options.render.AnyRender())
    {
        // Decided before any other thread allocates, as the C library fixes it then.
        if (omp_get_max_threads() > 1)
            HeapPolicy::HeapPerThread();
        const long long count = static_cast<long long>(entries.size());
#pragma omp parallel for schedule(dynamic, 4)
        for (long long k = 0; k < count; ++k)
        {
            const ImageSet& set = sets[static_cast<std::size_t>(k)];
            entries[static_cast<std::size_t>(k)].small =
                !WorthThreads(set.valid ? LargestMember(set, suffixes) : 0);
        }
    }
    SetBatch batch(console ? *console : std::cout, errors, omp_get_max_threads());
    if (progress)
        batch.SetReport([this](std::size_t done, std::size_t total, const std::string& atWork)
                        { progress->Report(done, total, atWork); });
    const bool all = batch.Run(entries);
    if (progress)
        progress->Finish();
    dependencies = nullptr;
    if (!options.depfile.empty() && !WriteDependencies(record, options.depfile))
        return 1;
    return all ? 0 : 1;
}

bool CliRunner::LineIsSound(const CliOptions& options) const
{
    std::string clash;
    if (LineCheck::OutputsAreFree(options, preset, clash) &&
        LineCheck::DependencyNamesWritable(options, preset, clash) &&
        LineCheck::SetsApartInOutputFolder(options, clash))
        return true;
    errors << "VantorCLI: " << clash << std::endl;
    return false;
}

int CliRunner::ListOutputs(const CliOptions& options, std::ostream& out) const
{
    if (!LineIsSound(options))
        return 2;
    // Two members of one set name the same work, as in Run.
    std::unordered_set<std::string> done;
    for (const std::string& given : options.sources)
    {
        const ImageSet set(CliSource(given).Path(), SuffixSet(), false);
        if (set.valid && !done.insert(set.basePath).second)
            continue;
        for (const std::string& file : LineOutputs::OfSet(options, preset, given))
            out << file << '\n';
    }
    out.flush();
    return out ? 0 : 1;
}

bool CliRunner::PrepareOutputFolder(const CliOptions& options) const
{
    const std::string& folder = options.outputFolder;
    if (!QDir().mkpath(QString::fromStdString(folder)))
    {
        errors << "VantorCLI: cannot make the output folder " << folder << std::endl;
        return false;
    }
    return true;
}

bool CliRunner::WriteDependencies(const DependencyFile& record, const std::string& path) const
{
    std::string error;
    if (record.Write(path, error))
        return true;
    errors << "VantorCLI: cannot write the dependency file " << path << ": " << error << std::endl;
    return false;
}

// Every member present is listed, read or not: a rule that rebuilds the maps when a
// member changes keeps working whatever a line reads.
void CliRunner::RecordInputs(const CliSource& source) const
{
    if (!dependencies)
        return;
    dependencies->AddInput(source.Path());
    // A preset of one's own changes what its maps hold, and their names.
    if (!preset.file.empty())
        dependencies->AddInput(preset.file);
    const SuffixSet suffixes;
    const ImageSet set(source.Path(), suffixes, false);
    if (!set.valid)
        return;
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const std::string member = set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes);
        if (QFileInfo(QString::fromStdString(member)).isFile())
            dependencies->AddInput(member);
    }
}

void CliRunner::Tell(const std::string& source, const std::string& message) const
{
    (heldLines ? *heldLines : errors) << "VantorCLI: " << source << ": " << message << std::endl;
}

void CliRunner::BeginStage(const std::string& source, const std::string& stage) const
{
    ShareCores();
    Progress(source, stage);
}

void CliRunner::ShareCores() const
{
    // A set on one thread (small sets side by side) has nothing to share.
    if (peers && teamLimit > 1)
        omp_set_num_threads(peers->Share(teamLimit));
}

void CliRunner::Progress(const std::string& source, const std::string& stage) const
{
    Tell(source, stage);
}

bool CliRunner::ProcessSet(const CliSource& source, const CliOptions& options)
{
    // Sets run side by side have their one thread each already; a share never exceeds it.
    teamLimit = omp_get_max_threads();
    VantorCore core(resourcePath);
    core.log.console = console;
    core.outputFolder = options.outputFolder;
    core.SetDepthEditorsWanted(false);
    core.SetMemberReadings(LineReadings(options, source));
    // Renders read the normals and the pyramids; the maps alone are made once each.
    core.SetLeanBuffers(!options.render.AnyRender());
    core.SetBufferLimit(bufferLimit);
    // A set too large for this machine fails alone; the sets after it still run.
    try
    {
        return LoadGenerateAndSave(core, source, options);
    }
    catch (const std::bad_alloc&)
    {
        const ImageProcessor* processor = core.GetCurrentProcessor();
        std::string size;
        if (processor && processor->GetWidth() > 0)
            size = " (" + std::to_string(processor->GetWidth()) + " x " +
                   std::to_string(processor->GetHeight()) + " pixels, " +
                   VantorCore::MemoryText(processor->BufferBytes()) + " of working buffers)";
        Tell(source.Given(),
             "not enough memory for this set" + size + "; nothing more written for it");
        return false;
    }
}

bool CliRunner::LoadGenerateAndSave(VantorCore& core, const CliSource& source,
                                    const CliOptions& options)
{
    const std::string& given = source.Given();
    bool loadRefused = false;
    core.messageBox = [this, &given, &loadRefused](const std::string& message, const std::string&)
    {
        Tell(given, message);
        loadRefused = true;
    };
    RecordInputs(source);
    core.imageWritten = [this, &given](const std::string& path)
    {
        if (writtenPaths)
            writtenPaths->push_back(path);
        Progress(given, "wrote " + path);
    };
    ShareCores(); // reading decodes the members side by side
    if (!core.LoadMultipleImageSets({source.Path()}) || loadRefused)
        return false;
    // A named member that is missing or unreadable is a mistake, not an empty slot.
    if (const std::string problem =
            NamedMemberReadable(core, source.Path()) ? "" : source.Problem();
        !problem.empty())
    {
        Tell(given, problem + "; nothing written for this set");
        return false;
    }
    // A member that is there but cannot be read is left out of what is made, and said.
    if (const ImageProcessor* processor = core.GetProcessor(0))
        for (const std::string& problem : processor->LoadProblems())
            Tell(given, "left out " + problem);
    // From here on a refusal costs only the maps that need what was refused.
    core.messageBox = [this, &given](const std::string& message, const std::string&)
    { Tell(given, message); };
    core.SelectImageSet(0);
    ApplyParameters(core, options);
    core.SetExportPreset(preset);
    core.GetCurrentProcessor()->SetFrames(options.frames);
    // 16-bit greys cost memory; renders read them (as the window does) and 16-bit files do.
    core.GetCurrentProcessor()->SetFineDepth(options.render.AnyRender() ||
                                             WritesFineDepth(options));

    const Refusals refused = Generate(core, options, given);
    const bool saved = SaveOutputs(core, options, refused, given) &&
                       (!options.savePacked || SavePacked(core, options, refused, given));
    if (!options.render.AnyRender())
        return saved;
    const bool normalsInArray = options.NeedsNormals() && refused.count(ImageType::Normal) == 0;
    return RenderSet(core, options, normalsInArray, given) && saved;
}

bool CliRunner::PrepareRendering(OffscreenGL& gl, const RenderOptions& render) const
{
    // Without a file named, a missing saved one means the default lighting.
    const bool named = !render.lightSettingsPath.empty();
    const std::string lighting =
        named ? render.lightSettingsPath : SetRenderer::SavedLightingPath(resourcePath);
    RegularFile lightingFile;
    std::string error;
    if ((named || QFileInfo(QString::fromStdString(lighting)).exists()) &&
        !lightingFile.Open(lighting, error))
    {
        errors << "VantorCLI: cannot read the lighting settings file " << lighting << ": " << error
               << std::endl;
        return false;
    }
    LightSettings scene;
    std::vector<std::string> refused;
    if (!SetRenderer::LightingOf(render, resourcePath, scene, refused, error))
    {
        errors << "VantorCLI: " << error << std::endl;
        return false;
    }
    // Entries that could not be taken are left out, each said once for the line.
    for (const std::string& problem : refused)
        errors << "VantorCLI: " << lighting << ": " << problem << std::endl;
    if (!gl.Create(error))
    {
        errors << "VantorCLI: cannot render: " << error
               << ". Renders need an X or Wayland display, or Mesa's EGL without one; see --help"
               << std::endl;
        return false;
    }
    return true;
}

bool CliRunner::RenderSet(VantorCore& core, const CliOptions& options, bool normalsInArray,
                          const std::string& source) const
{
    const SetRenderer renderer(core, options.render, resourcePath);
    renderer.PrepareMaps(normalsInArray,
                         [&](const std::string& stage) { Progress(source, stage); });
    core.GetLightingPreviewPointer()->InitialiseContext();
    renderer.ApplyLighting();
    const ImageSet* set = core.GetImageSet(0);
    return renderer.Render(
        set ? set->basePath : std::string(),
        [&](const std::string& path)
        {
            if (dependencies)
                dependencies->AddOutput(setIndex, path);
            Progress(source, "wrote " + path);
        },
        [&](const std::string& problem) { Tell(source, problem); });
}

void CliRunner::ApplyParameters(VantorCore& core, const CliOptions& options) const
{
    auto take = [](auto& field, const auto& value)
    {
        if (value)
            field = *value;
    };
    take(core.normalRotationAmount, options.normalRotationAmount);
    take(core.normalRotationDirection, options.normalRotationDirection);
    take(core.normalBend, options.normalBend);
    core.autofixFlatNormals = options.flatFix;
    core.SetNormalsFlippedYStatus(options.flipY);
    take(core.lowFrequencyEmphasis, options.lowFrequencyEmphasis);
    take(core.depthRefinementSteps, options.depthRefinementSteps);
    take(core.aoConeGradient, options.aoConeGradient);
    take(core.aoBoxSize, options.aoBoxSize);
    take(core.aoStepSize, options.aoStepSize);
    take(core.aoLightFlatness, options.aoLightFlatness);
    take(core.paletteHeight, options.paletteHeight);
    core.paletteSampleLighting = options.paletteSampleLighting;
    take(core.anisotropyExpansionCount, options.anisotropyExpansionCount);
    take(core.anisotropyFormat, options.anisotropyFormat);

    PictureHeightSettings& picture = core.pictureHeight;
    take(picture.shape, options.pictureShape);
    take(picture.bevel, options.pictureBevel);
    take(picture.bevelWidth, options.pictureBevelWidth);
    if (options.pictureBevelProfile)
        picture.bevelProfile = static_cast<BevelProfile>(*options.pictureBevelProfile);
    take(picture.detail, options.pictureDetail);
    take(picture.detailRadius, options.pictureDetailRadius);
    if (options.pictureDetailChannel)
        picture.detailChannel = static_cast<DetailChannel>(*options.pictureDetailChannel);
    picture.detailInvert = options.pictureDetailInvert;
    take(picture.strength, options.pictureStrength);
    if (options.pictureKey)
    {
        picture.useColourKey = true;
        const int rgb = *options.pictureKey;
        picture.key[0] = static_cast<std::uint8_t>(rgb >> 16);
        picture.key[1] = static_cast<std::uint8_t>((rgb >> 8) & 255);
        picture.key[2] = static_cast<std::uint8_t>(rgb & 255);
    }
    take(picture.keyTolerance, options.pictureKeyTolerance);
    PictureSpecularSettings& specular = core.pictureSpecular;
    take(specular.threshold, options.specularThreshold);
    take(specular.contrast, options.specularContrast);
    take(specular.blur, options.specularBlur);
    specular.invert = options.specularInvert;
    if (options.normalSource)
        core.ChooseNormalSource(static_cast<NormalSource>(*options.normalSource));
}

void CliRunner::PrepareNormalsAndDepth(VantorCore& core, const CliOptions& options,
                                       const std::string& source, Refusals& refused) const
{
    ImageProcessor& processor = *core.GetCurrentProcessor();
    const bool normalsWanted = options.saveNormal || options.saveNormalOpacity;
    const bool depthWanted = options.saveDepth || options.saveNormalDepth;
    const auto depthFailed = [&refused]
    {
        Refuse(refused, {ImageType::Depth, ImageType::NormalDepth, ImageType::AO},
               "its depth could not be generated");
    };
    if (!processor.SufficientLightingProfiles() && !normalsWanted)
    {
        // Without profiles, a set's own maps can still feed what comes after them.
        if (LoadedLate(core, ImageType::Normal))
        {
            Progress(source, "using the set's normal map");
            processor.PopulateNormalArrayFromMap(core.flipNormalsY);
            BeginStage(source, "generating depth");
            if (!core.AttemptDepthGeneration())
                depthFailed();
            return;
        }
        if (!depthWanted && LoadedLate(core, ImageType::Depth))
        {
            Progress(source, "using the set's depth map");
            return;
        }
    }
    const NormalSource from = core.CurrentNormalSource();
    BeginStage(source, from == NormalSource::Picture ? "generating normals from the picture"
                       : from == NormalSource::Blend
                           ? "generating normals with the picture's detail"
                           : "generating normals");
    if (!core.AttemptNormalGeneration())
    {
        Refuse(refused,
               {ImageType::Normal, ImageType::NormalOpacity, ImageType::NormalDepth,
                ImageType::Depth, ImageType::AO},
               "its normals could not be generated");
        return;
    }
    if (!options.render.AnyRender())
        ReleaseProfiles(processor);
    if (!options.NeedsDepth())
        return;
    BeginStage(source, "generating depth");
    if (!core.AttemptDepthGeneration())
        depthFailed();
}

CliRunner::Refusals CliRunner::Generate(VantorCore& core, const CliOptions& options,
                                        const std::string& source) const
{
    Refusals refused;
    if (options.NeedsNormals())
        PrepareNormalsAndDepth(core, options, source, refused);
    if (options.MakesAO() && refused.count(ImageType::AO) == 0)
    {
        BeginStage(source, "generating ambient occlusion");
        if (!core.AttemptAOGeneration())
            Refuse(refused, {ImageType::AO}, "its ambient occlusion could not be generated");
    }
    const bool ownPalette = core.HasNonDefaultImageOfType(ImageType::Palette);
    const bool indexWanted = options.saveIndex || options.Packs(ImageType::Index);
    if (options.savePalette || (indexWanted && !ownPalette))
    {
        BeginStage(source, "generating palette");
        if (!core.AttemptPaletteGeneration())
        {
            Refuse(refused, {ImageType::Palette}, "its palette could not be generated");
            Refuse(refused, {ImageType::Index},
                   "an index map needs the palette, which could not be generated");
        }
    }
    if (indexWanted && refused.count(ImageType::Index) == 0)
    {
        BeginStage(source, "generating index");
        if (!core.AttemptIndexGeneration())
            Refuse(refused, {ImageType::Index}, "its index map could not be generated");
    }
    if (options.saveSpecular)
    {
        BeginStage(source, "generating specular");
        if (!core.AttemptSpecularGeneration())
            Refuse(refused, {ImageType::Specular}, "its specular map could not be generated");
    }
    if (options.saveAnisotropy || options.Packs(ImageType::Anisotropy))
    {
        BeginStage(source, "generating anisotropy");
        if (!core.AttemptAnisotropyGeneration())
            Refuse(refused, {ImageType::Anisotropy}, "its anisotropy map could not be generated");
    }
    return refused;
}

bool CliRunner::WritesFineDepth(const CliOptions& options) const
{
    bool packedSixteen = false;
    for (const PackedMap& map : preset.packed)
        packedSixteen = packedSixteen || map.bits == 16;
    return (preset.depthBits == 16 && (options.saveDepth || options.saveNormalDepth)) ||
           (packedSixteen && options.Packs(ImageType::Depth));
}

bool CliRunner::SavePacked(VantorCore& core, const CliOptions& options, const Refusals& refused,
                           const std::string& source) const
{
    for (ImageType read : options.packedSources)
        if (auto reason = refused.find(read); reason != refused.end())
        {
            Tell(source, "the packed maps of the preset \"" + preset.name +
                             "\" not written: " + reason->second);
            return false;
        }
    std::vector<std::string> skipped;
    std::vector<std::string> written;
    writtenPaths = &written;
    const bool all = core.SavePackedMaps(&skipped);
    writtenPaths = nullptr;
    for (const std::string& path : written)
        if (dependencies)
            dependencies->AddOutput(setIndex, path);
    for (const std::string& path : skipped)
        Tell(source, path + " not written: the set holds none of the maps it is packed from");
    return all;
}

bool CliRunner::SaveOutputs(VantorCore& core, const CliOptions& options, const Refusals& refused,
                            const std::string& source) const
{
    ShareCores();
    const std::vector<ImageType> maps = options.RequestedMaps();
    std::vector<std::ostringstream> lines(maps.size());
    std::vector<std::vector<std::string>> paths(maps.size());
    std::vector<char> written(maps.size(), 0);
    // A save that throws (out of memory) is rethrown here, once every save has ended.
    std::vector<std::exception_ptr> failures(maps.size());
    auto save = [&](std::size_t k)
    {
        heldLines = &lines[k];
        writtenPaths = &paths[k];
        const ImageType type = maps[k];
        try
        {
            if (auto reason = refused.find(type); reason != refused.end())
                Tell(source,
                     core.GetExportFilenameByType(type) + " not written: " + reason->second);
            else
                written[k] = core.SaveCurrentImageByType(type);
        }
        catch (...)
        {
            failures[k] = std::current_exception();
        }
        heldLines = nullptr;
        writtenPaths = nullptr;
    };
    // Large maps are encoded side by side; small ones are not worth the threads.
    const ImageProcessor* processor = core.GetCurrentProcessor();
    if (maps.size() > 1 && processor && WorthThreads(processor->GetWidth(), processor->GetHeight()))
    {
        // Each saver encodes with its share of the cores: a full team per saver would
        // put several threads on every core.
        const int share = std::max(1, omp_get_max_threads() / static_cast<int>(maps.size()));
        std::vector<std::thread> savers;
        for (std::size_t k = 0; k < maps.size(); ++k)
            savers.emplace_back(
                [&save, share, k]
                {
                    omp_set_num_threads(share);
                    save(k);
                });
        for (std::thread& saver : savers)
            saver.join();
    }
    else
    {
        // A small set's files are brought to disk together: the wait for the disk, not
        // the work, is most of what writing them costs.
        ReplacingGroup group;
        for (std::size_t k = 0; k < maps.size(); ++k)
            save(k);
        for (const auto& [target, reason] : group.Close())
            for (std::size_t k = 0; k < maps.size(); ++k)
            {
                auto at = std::find(paths[k].begin(), paths[k].end(), target);
                if (at == paths[k].end())
                    continue;
                // Said as a write that failed at once says it, in place of its "wrote".
                paths[k].erase(at);
                std::string said = lines[k].str();
                const std::string wrote = "VantorCLI: " + source + ": wrote " + target + "\n";
                if (const std::size_t line = said.find(wrote); line != std::string::npos)
                    said.erase(line, wrote.size());
                lines[k].str(said);
                lines[k].seekp(0, std::ios::end);
                heldLines = &lines[k];
                core.TellWriteFailure(target, reason);
                heldLines = nullptr;
                written[k] = false;
            }
    }
    bool ok = true;
    for (std::size_t k = 0; k < maps.size(); ++k)
    {
        errors << lines[k].str();
        errors.flush();
        for (const std::string& path : paths[k])
            if (dependencies)
                dependencies->AddOutput(setIndex, path);
        if (failures[k])
            std::rethrow_exception(failures[k]);
        ok = written[k] && ok;
    }
    return ok;
}
