#pragma once

#include "CliOptions.h"
#include "ExportPreset.h"
#include "ImageType.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

class CliSource;
class BatchPeers;
class BatchProgress;
class DependencyFile;
class OffscreenGL;
struct RenderOptions;
class VantorCore;

// Runs the generators for every requested set through its own core, exactly as the
// interactive commands would, and writes the requested maps under their default names.
// Like make -k, a map that cannot be made costs only itself and the maps needing it.
class CliRunner
{
public:
    CliRunner(std::string resourcePath, std::ostream& errors);

    // 0 when every requested output of every set was written, 1 otherwise.
    int Run(const CliOptions& options);
    // A -spine line: the rig's renders, lit by its pages' maps; 0 when all were written.
    int RenderRig(const CliOptions& options);
    // Prints the files Run would write, one a line, and writes nothing: 0 when printed,
    // 2 for a line Run would refuse.
    int ListOutputs(const CliOptions& options, std::ostream& out) const;
    // Caps each set's working buffers (0: no cap), as a machine with that little memory would.
    void SetBufferLimit(std::int64_t bytes) { bufferLimit = bytes; }
    // Where the generators' log lines go (standard output unless set).
    void SetConsole(std::ostream* stream) { console = stream; }
    // Where the sets done are shown as the run goes (nowhere unless set).
    void SetProgress(BatchProgress* line) { progress = line; }
    // With peers, each stage of a set runs with an even share of the workers among the
    // batch tool's processes running at that moment.
    void SetPeers(const BatchPeers* others) { peers = others; }
    // How every set's maps are named and encoded (the default unless set).
    void SetPreset(const ExportPreset& exportPreset) { preset = exportPreset; }

private:
    // Why a requested map was not made; maps without an entry are ready to write.
    using Refusals = std::map<ImageType, std::string>;

    // The line's own mistakes (see LineCheck); false after saying which.
    bool LineIsSound(const CliOptions& options) const;
    bool ProcessSet(const CliSource& source, const CliOptions& options);
    bool LoadGenerateAndSave(VantorCore& core, const CliSource& source, const CliOptions& options);
    void ApplyParameters(VantorCore& core, const CliOptions& options) const;
    Refusals Generate(VantorCore& core, const CliOptions& options, const std::string& source) const;
    void PrepareNormalsAndDepth(VantorCore& core, const CliOptions& options,
                                const std::string& source, Refusals& refused) const;
    bool SaveOutputs(VantorCore& core, const CliOptions& options, const Refusals& refused,
                     const std::string& source) const;
    bool SavePacked(VantorCore& core, const CliOptions& options, const Refusals& refused,
                    const std::string& source) const;
    // A line writes depth at 16 bits (so the depth maps keep their 16-bit greys).
    bool WritesFineDepth(const CliOptions& options) const;
    // Checks the lighting file and makes the context; false after saying why.
    bool PrepareRendering(OffscreenGL& gl, const RenderOptions& render) const;
    // Makes -outDir's folder; false after saying why.
    bool PrepareOutputFolder(const CliOptions& options) const;
    bool RenderSet(VantorCore& core, const CliOptions& options, bool normalsInArray,
                   const std::string& source) const;
    void Tell(const std::string& source, const std::string& message) const;
    void Progress(const std::string& source, const std::string& stage) const;
    // Progress, after taking this set's share of the workers for the stage.
    void BeginStage(const std::string& source, const std::string& stage) const;
    void ShareCores() const;
    void RecordInputs(const CliSource& source) const;
    bool WriteDependencies(const DependencyFile& record, const std::string& path) const;

    std::string resourcePath;
    std::ostream& errors;
    std::int64_t bufferLimit = 0;
    std::ostream* console = nullptr;
    DependencyFile* dependencies = nullptr;
    BatchProgress* progress = nullptr;
    const BatchPeers* peers = nullptr;
    int teamLimit = 0;
    std::size_t setIndex = 0;
    ExportPreset preset = ExportPreset::Default();
};
