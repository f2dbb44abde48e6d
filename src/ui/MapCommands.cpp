#include "MapCommands.h"

#include "LiveMaps.h"
#include "MemberFileWatcher.h"
#include "VantorCore.h"
#include "WindowPrompts.h"
#include "ui_VantorMainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>

#include <algorithm>

namespace
{
// Busy cursor for the length of a generation.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

std::vector<std::string> ToUtf8(const QStringList& files)
{
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    return paths;
}
} // namespace

MapCommands::MapCommands(VantorCore* core, Ui::VantorMainWindow* ui, WindowPrompts* prompts,
                         QStatusBar* status, QWidget* window)
    : QObject(window), core(core), ui(ui), prompts(prompts), window(window)
{
    watcher = new MemberFileWatcher(this);
    connect(watcher, &MemberFileWatcher::MemberChanged, this, &MapCommands::MemberChanged);
    connect(watcher, &MemberFileWatcher::MemberUnreadable, this,
            [this](const QString& path)
            { LogLine("Couldn't reload " + path + ": it could not be read as an image."); });
    connect(watcher, &MemberFileWatcher::MemberRemoved, this,
            [this](const QString& path)
            {
                LogLine(path + " was removed; its slot keeps what was loaded, and the file is "
                               "loaded again if it comes back.");
            });
    CreateLiveMaps(status);
}

QString MapCommands::MapName(ImageType type)
{
    switch (type)
    {
    case ImageType::Normal:
        return "normal map";
    case ImageType::Depth:
        return "depth map";
    case ImageType::AO:
        return "AO map";
    case ImageType::Palette:
        return "palette";
    case ImageType::Index:
        return "index map";
    case ImageType::Anisotropy:
        return "anisotropy map";
    default:
        return "map";
    }
}

void MapCommands::LogLine(const QString& text)
{
    core->log.AppendText(text.toStdString());
}

// ------------------------------------------------------------------ loading

void MapCommands::LoadStartingSets(const QStringList& files)
{
    if (!files.isEmpty() && core->LoadMultipleImageSets(ToUtf8(files)))
    {
        NoteSetFolder(files);
        ui->imageSetList->setCurrentRow(0);
        core->SelectImageSet(0);
    }
    else
    {
        core->LoadDefaultSet();
    }
    SetsLoaded();
}

bool MapCommands::OpenImageSets(const QStringList& files)
{
    if (!ConfirmDiscardUnsaved())
        return false;
    if (!core->LoadMultipleImageSets(ToUtf8(files)))
        return false;
    NoteSetFolder(files);
    SetsLoaded();
    return true;
}

void MapCommands::NoteSetFolder(const QStringList& files)
{
    lastSetFolder = QFileInfo(files.first()).absolutePath();
}

QString MapCommands::OpenFolder() const
{
    if (lastSetFolder.isEmpty())
        return QString();
    // A folder renamed or on a drive no longer mounted: start somewhere that exists.
    if (!QFileInfo(lastSetFolder).isDir())
        return QDir::homePath();
    return lastSetFolder;
}

void MapCommands::SetsLoaded()
{
    sessionMaps.Reset(core->GetImageSetCount());
    WatchLoadedMembers();
}

void MapCommands::SlotLoaded(ImageType type, const QString& file)
{
    core->LoadImageOfType(file.toStdString(), type);
    const int set = core->GetCurrentIndex();
    sessionMaps.Forget(set, type);
    if (core->HasNonDefaultImageOfType(type))
        watcher->Watch(file, set, type);
}

void MapCommands::SlotCleared(ImageType type)
{
    core->LoadDefaultImageOfType(type);
    sessionMaps.Forget(core->GetCurrentIndex(), type);
}

void MapCommands::WatchLoadedMembers()
{
    watcher->Clear();
    for (int set = 0; set < core->GetImageSetCount(); ++set)
    {
        ImageProcessor* processor = core->GetProcessor(set);
        for (int i = 0; processor && i < ImageTypeCount; ++i)
        {
            const ImageType type = ImageTypeFromIndex(i);
            if (processor->IsLoaded(type))
                watcher->Watch(QString::fromStdString(core->GetSetFilenameByType(set, type)), set,
                               type);
        }
    }
}

// ------------------------------------------------------------------ generation

bool MapCommands::GenerateOnCurrent(ImageType map)
{
    bool produced = false;
    switch (map)
    {
    case ImageType::Normal:
        produced = core->AttemptNormalGeneration();
        break;
    case ImageType::Depth:
        produced = core->AttemptDepthGeneration();
        break;
    case ImageType::AO:
        produced = core->AttemptAOGeneration();
        break;
    case ImageType::Palette:
        produced = core->AttemptPaletteGeneration();
        break;
    case ImageType::Index:
        produced = core->AttemptIndexGeneration();
        break;
    case ImageType::Anisotropy:
        produced = core->AttemptAnisotropyGeneration();
        break;
    default:
        break;
    }
    if (produced)
        sessionMaps.MarkGenerated(core->GetCurrentIndex(), map);
    return produced;
}

bool MapCommands::GenerateOnAllSets(ImageType map)
{
    const int count = core->GetImageSetCount();
    QProgressDialog progress(
        QString("Generating %1 for %2 image sets...").arg(MapName(map)).arg(count), "Cancel", 0,
        count, window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    bool complete = true;
    for (int set = 0; set < count; ++set)
    {
        progress.setValue(set);
        if (progress.wasCanceled())
        {
            LogLine(QString("Generation cancelled after %1 of %2 sets.").arg(set).arg(count));
            complete = false;
            break;
        }
        core->SelectImageSet(set);
        // A palette that cannot be made stops the run, as the index maps need it.
        if (!GenerateOnCurrent(map) && map == ImageType::Palette)
        {
            complete = false;
            break;
        }
    }
    progress.setValue(count);
    core->SelectImageSet(ui->imageSetList->currentRow());
    return complete;
}

void MapCommands::Generate(ImageType map, const LongRun* warning)
{
    const bool all = ui->processAllSetsCheck->isChecked();
    if (warning && core->EstimatedSeconds(map, all) > VantorCore::LongProcessSeconds &&
        !prompts->yesNo(warning->warning, "Long process warning"))
        return;
    const BusyCursor busy;
    if (all)
        GenerateOnAllSets(map);
    else
        GenerateOnCurrent(map);
}

// ------------------------------------------------------------------ saving

void MapCommands::SaveSingleMap(ImageType required, ImageType saved, const QString& missingText,
                                const QString& missingTitle)
{
    if (!core->HasNonDefaultImageOfType(required))
    {
        core->messageBox(missingText.toStdString(), missingTitle.toStdString());
        return;
    }
    const QString proposed = QString::fromStdString(core->GetDefaultFilenameByType(saved));
    const QString file = prompts->saveFile(window, "Save Image", proposed, imageFilter);
    if (file.isEmpty())
        return;
    if (core->SaveCurrentImageByType(saved, file.toStdString()))
        sessionMaps.MarkSaved(core->GetCurrentIndex(), saved);
}

bool MapCommands::SaveTypeOfCurrent(ImageType type, QStringList* failed)
{
    if (core->SaveCurrentImageByType(type))
    {
        sessionMaps.MarkSaved(core->GetCurrentIndex(), type);
        return true;
    }
    if (failed)
        failed->append(QString::fromStdString(core->GetDefaultFilenameByType(type)));
    return false;
}

void MapCommands::SaveImageSet()
{
    QStringList failed;
    SaveCheckedOutputs(&failed);
}

void MapCommands::SaveCheckedOutputs(QStringList* failed)
{
    const std::pair<QCheckBox*, ImageType> outputs[] = {
        {ui->saveNormalCheck, ImageType::Normal},
        {ui->saveDepthCheck, ImageType::Depth},
        {ui->saveAoCheck, ImageType::AO},
        {ui->savePaletteCheck, ImageType::Palette},
        {ui->saveIndexCheck, ImageType::Index},
        {ui->saveAnisotropyCheck, ImageType::Anisotropy},
        {ui->saveNormalOpacityCheck, ImageType::NormalOpacity},
        {ui->saveNormalDepthCheck, ImageType::NormalDepth}};
    for (const auto& [check, type] : outputs)
        if (check->isChecked())
            SaveTypeOfCurrent(type, failed);
}

bool MapCommands::SaveOutputs(bool allSets, QStringList* failed)
{
    if (allSets)
    {
        for (int row = 0; row < ui->imageSetList->count(); ++row)
        {
            core->SelectImageSet(row);
            SaveCheckedOutputs(failed);
        }
    }
    else
    {
        SaveCheckedOutputs(failed);
    }
    core->SelectImageSet(ui->imageSetList->currentRow());
    return failed->isEmpty();
}

void MapCommands::ShowParams(const std::string& params) const
{
    QMessageBox box;
    box.setWindowTitle("Command line arguments");
    box.setInformativeText(QString::fromStdString(params));
    box.exec();
}

// ------------------------------------------------------------------ unsaved maps

bool MapCommands::ConfirmDiscardUnsaved()
{
    if (!sessionMaps.AnyUnsaved())
        return true;
    QStringList lines;
    for (int set = 0; set < core->GetImageSetCount(); ++set)
        for (ImageType type : sessionMaps.Unsaved(set))
            lines << QString::fromStdString(core->GetSetFilenameByType(set, type));
    const UnsavedChoice choice =
        prompts->unsaved("These generated maps have not been saved:\n" + lines.join("\n") +
                         "\n\nSave them under these names before going on?");
    if (choice == UnsavedChoice::Cancel)
        return false;
    if (choice == UnsavedChoice::Discard)
        return true;
    QStringList failed;
    SaveUnsavedMaps(&failed);
    return failed.isEmpty();
}

int MapCommands::SaveUnsavedMaps(QStringList* failed)
{
    int saved = 0;
    const int current = ui->imageSetList->currentRow();
    for (int set = 0; set < core->GetImageSetCount(); ++set)
    {
        const std::vector<ImageType> unsaved = sessionMaps.Unsaved(set);
        if (unsaved.empty())
            continue;
        core->SelectImageSet(set);
        for (ImageType type : unsaved)
            saved += SaveTypeOfCurrent(type, failed) ? 1 : 0;
    }
    core->SelectImageSet(current);
    return saved;
}

// ------------------------------------------------------------------ files changed on disk

void MapCommands::ImageWritten(const std::string& path)
{
    watcher->NoteOwnWrite(QString::fromStdString(path));
}

void MapCommands::MemberChanged(int set, int typeIndex, const QString& path)
{
    ImageProcessor* processor = core->GetProcessor(set);
    if (!processor)
        return;
    const ImageType type = ImageTypeFromIndex(typeIndex);
    const int current = core->GetCurrentIndex();
    core->SelectImageSet(set);
    core->LoadImageOfType(path.toStdString(), type);
    LogLine("Reloaded " + path + ", which changed on disk.");
    const std::vector<ImageType> regenerate = sessionMaps.GeneratedFrom(set, type);
    sessionMaps.Forget(set, type);
    if (!regenerate.empty())
    {
        const BusyCursor busy;
        RegenerateInOrder(regenerate,
                          [this, set](ImageType map, bool produced)
                          {
                              if (produced)
                              {
                                  LogLine("Regenerated the " + MapName(map) + " from it.");
                                  return;
                              }
                              LogLine("Couldn't regenerate the " + MapName(map) +
                                      " from it; the slot was cleared.");
                              sessionMaps.MarkSaved(set, map); // nothing left to lose
                          });
    }
    core->SelectImageSet(current);
}

void MapCommands::RegenerateInOrder(const std::vector<ImageType>& maps,
                                    const std::function<void(ImageType, bool)>& report)
{
    for (ImageType map : maps)
    {
        // The stale map goes first: the processor would keep its size otherwise.
        core->LoadDefaultImageOfType(map);
        report(map, GenerateOnCurrent(map));
    }
}

// ------------------------------------------------------------------ live maps

std::vector<QAbstractSlider*> MapCommands::LiveSliders() const
{
    return {ui->rotateNormalsAmountDial, ui->rotateNormalsDial, ui->lowFrequencyEmphasisSlider,
            ui->aoFlatnessSlider};
}

void MapCommands::CreateLiveMaps(QStatusBar* status)
{
    LiveMaps::Hooks hooks;
    hooks.regenerate = [this](ImageType stage) { RegenerateLive(stage); };
    hooks.held = [this]
    {
        const std::vector<QAbstractSlider*> sliders = LiveSliders();
        return std::any_of(sliders.begin(), sliders.end(),
                           [](const QAbstractSlider* s) { return s->isSliderDown(); });
    };
    hooks.status = [status](const QString& text) { status->showMessage(text); };
    liveMaps = new LiveMaps(hooks, this);
    liveMaps->SetEnabled(ui->liveMapsCheck->isChecked());
    for (QAbstractSlider* slider : LiveSliders())
        connect(slider, &QAbstractSlider::sliderReleased, liveMaps, &LiveMaps::Released);
}

void MapCommands::ParameterChanged(ImageType stage)
{
    if (liveMaps)
        liveMaps->Changed(stage);
}

std::vector<ImageType> MapCommands::LiveChain(ImageType stage) const
{
    const int set = core->GetCurrentIndex();
    std::vector<ImageType> chain;
    if (!sessionMaps.IsGenerated(set, stage))
        return chain;
    chain.push_back(stage);
    for (ImageType map : sessionMaps.GeneratedFrom(set, stage))
        chain.push_back(map);
    // Painted depth is the artist's work: a live change never replaces it, nor the AO
    // made from it.
    ImageProcessor* processor = core->GetCurrentProcessor();
    if (processor && processor->depthEdited)
        chain.erase(std::find(chain.begin(), chain.end(), ImageType::Depth), chain.end());
    return chain;
}

void MapCommands::RegenerateLive(ImageType stage)
{
    const std::vector<ImageType> chain = LiveChain(stage);
    RegenerateInOrder(chain,
                      [this](ImageType map, bool produced)
                      {
                          if (!produced)
                              LogLine("Live maps couldn't regenerate the " + MapName(map) + ".");
                      });
}
