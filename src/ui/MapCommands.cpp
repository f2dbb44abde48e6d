/*
 * Carries out the map commands of the window: loading sets, generating and saving maps, reloading
 * members that changed on disk, and following parameter changes live. Generating and saving act on
 * the core's selected set, so loops that do either select each set in turn and go back afterwards.
 * The session record, sessionMaps, tells for each set which maps were generated here and which
 * still need saving; the questions, the reloads and the live chains read it. Work that can exhaust
 * memory runs inside WithinMemory, which rebuilds the processor's buffers and tells the user. File
 * changes enter at MemberChanged, live runs at RegenerateLive.
 */
#include "MapCommands.h"

#include "LiveGeneration.h"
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
#include <memory>
#include <new>

namespace
{
// Busy cursor for the length of a generation.
class BusyCursor
{
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // gives it even when a generation throws, and copying is deleted because a copy would restore
    // a second time.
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

// Names given relative to the working folder, as on a command line, made whole: the set
// names and the member names are built from the path.
QStringList Absolute(const QStringList& files)
{
    QStringList paths;
    // From the working folder /work/sets, "../rock/a.png" first becomes /work/sets/../rock/a.png,
    // and cleanPath shortens that to /work/rock/a.png. An empty name is passed on unchanged.
    for (const QString& file : files)
        paths << (file.isEmpty() ? file : QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    return paths;
}

// The members whose size is the set's working size.
constexpr ImageType sizedMembers[] = {ImageType::Top,   ImageType::Bottom, ImageType::Left,
                                      ImageType::Right, ImageType::Front,  ImageType::Normal,
                                      ImageType::Depth, ImageType::AO};
} // namespace

// The form must be set up before this runs, as CreateLiveMaps reads the live check box and
// connects the sliders. The window is the QObject parent, so it deletes this object, which in turn
// deletes the watcher.
MapCommands::MapCommands(VantorCore* core, Ui::VantorMainWindow* ui, WindowPrompts* prompts,
                         QStatusBar* status, QWidget* window)
    : QObject(window), core(core), ui(ui), prompts(prompts), window(window), status(status)
{
    watcher = new MemberFileWatcher(this);
    connect(watcher, &MemberFileWatcher::MemberChanged, this, &MapCommands::MemberChanged);
    connect(watcher, &MemberFileWatcher::MemberUnreadable, this,
            [this](const QString& path, const QString& reason)
            { LogLine("Couldn't reload " + path + ": " + reason + "."); });
    connect(watcher, &MemberFileWatcher::MemberRemoved, this,
            [this](const QString& path)
            {
                LogLine(path + " was removed; its slot keeps what was loaded, and the file is "
                               "loaded again if it comes back.");
            });
    CreateLiveMaps(status);
}

// Gives a lower-case name that fits inside a sentence, such as "Generating normal map for 3 image
// sets...". Types without a case of their own, the views and the combined maps among them, are
// called just "map".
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
    case ImageType::Specular:
        return "specular map";
    default:
        return "map";
    }
}

void MapCommands::LogLine(const QString& text)
{
    core->log.AppendText(text.toStdString());
}

void MapCommands::Note(const QString& text)
{
    LogLine(text);
    status->showMessage(text);
}

// ------------------------------------------------------------------ loading

void MapCommands::LoadStartingSets(const QStringList& files)
{
    bool loaded = false;
    // With no files, a failed load or too little memory, loaded stays false and the example set is
    // loaded instead. The bookkeeping in SetsLoaded follows in either case.
    WithinMemory(
        "loading " + files.join(", "),
        [&] { loaded = !files.isEmpty() && core->LoadMultipleImageSets(ToUtf8(Absolute(files))); });
    if (loaded)
    {
        NoteSetFolder(files);
        ui->imageSetList->setCurrentRow(0);
        core->SelectImageSet(0);
    }
    else
    {
        WithinMemory("loading the example set", [this] { core->LoadDefaultSet(); });
    }
    SetsLoaded();
}

bool MapCommands::OpenImageSets(const QStringList& files)
{
    // Asked before anything is loaded, so a Cancel, or a save that failed, leaves the present sets
    // as they are.
    if (!ConfirmDiscardUnsaved())
        return false;
    bool loaded = false;
    if (!WithinMemory("loading " + files.join(", "),
                      [&] { loaded = core->LoadMultipleImageSets(ToUtf8(Absolute(files))); }) ||
        !loaded)
        return false;
    // Reached only when the load succeeded: otherwise the remembered folder, the session record
    // and the watched files stay as they were.
    NoteSetFolder(files);
    SetsLoaded();
    return true;
}

void MapCommands::NoteSetFolder(const QStringList& files)
{
    // The list must hold at least one name, as first() needs an entry. For /work/rock/a.png the
    // folder kept is /work/rock.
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
    // The session record and the refused reloads both go by set index, so they are emptied before
    // anything else: an old entry for set 1 would otherwise be taken for the new set 1. Problems
    // are reported last, once the first set is shown.
    sessionMaps.Reset(core->GetImageSetCount());
    refused.clear();
    WatchLoadedMembers();
    ShowCurrentSet();
    ReportLoadProblems();
}

void MapCommands::ShowCurrentSet()
{
    // However the sets came (the button, a drop, the command line), the first is shown.
    if (core->GetImageSetCount() > 0 && core->GetCurrentIndex() != 0)
        core->SelectImageSet(0);
    // Read again because the selection above may have moved it. An index outside the list, such as
    // -1 when there is no set, leaves the list's row alone.
    const int current = core->GetCurrentIndex();
    if (current >= 0 && current < ui->imageSetList->count())
        ui->imageSetList->setCurrentRow(current);
}

void MapCommands::ReportLoadProblems()
{
    // Problems of all sets are gathered first, so that the user gets one message instead of one
    // for each file.
    QStringList lines;
    for (int set = 0; set < core->GetImageSetCount(); ++set)
        if (const ImageProcessor* processor = core->GetProcessor(set))
            for (const std::string& problem : processor->LoadProblems())
                lines << QString::fromStdString(problem);
    if (lines.isEmpty())
        return;
    prompts->message("These files could not be used, and their slots were left empty:\n" +
                         lines.join("\n"),
                     "Couldn't read images");
}

void MapCommands::SlotLoaded(ImageType type, const QString& file)
{
    // If memory runs out, the session record and the watched files are left untouched.
    if (!WithinMemory("loading " + file, [&] { core->LoadImageOfType(file.toStdString(), type); }))
        return;
    const int set = core->GetCurrentIndex();
    // What the session knew of this slot described its former content, so it is dropped before the
    // new file is watched. A slot that still holds its default after the load gets no watch.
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
    // Each watch carries a set index, so those of the former sets have to go before the new ones
    // are added.
    watcher->Clear();
    for (int set = 0; set < core->GetImageSetCount(); ++set)
    {
        ImageProcessor* processor = core->GetProcessor(set);
        // The processor is tested in the loop condition, so a set without one is passed over
        // without a watch.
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

bool MapCommands::GenerateOnCurrent(ImageType map, LiveQuality quality)
{
    // Works on whichever set the core has selected. Only a map that was really produced is marked,
    // because the mark lets live changes replace it and lets a reload of its source make it again.
    const bool produced = GenerateMap(*core, map, quality);
    if (produced)
        sessionMaps.MarkGenerated(core->GetCurrentIndex(), map);
    return produced;
}

bool MapCommands::GenerateOnAllSets(ImageType map)
{
    // Returns true only if the loop reached the last set. A map other than the palette that fails
    // on one set does not stop the others and does not change the result.
    const int count = core->GetImageSetCount();
    QProgressDialog progress(
        QString("Generating %1 for %2 image sets...").arg(MapName(map)).arg(count), "Cancel", 0,
        count, window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    bool complete = true;
    for (int set = 0; set < count; ++set)
    {
        // In a modal progress dialog setValue also processes events, so a click on Cancel is seen
        // by the test that follows. The value counts finished sets: a cancel noticed at set 2 of 5
        // is logged as "after 2 of 5 sets", sets 0 and 1 being done.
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
    // The loop moved the core's selection, so the row of the list decides which set is selected
    // again.
    core->SelectImageSet(ui->imageSetList->currentRow());
    return complete;
}

// Used to list depth among the unsaved maps, whereas HandEditsIn decides whether replacing depth
// needs a question. A set without a processor counts as unedited in both.
bool MapCommands::DepthEditedIn(int set)
{
    ImageProcessor* processor = core->GetProcessor(set);
    return processor && processor->HasDepthBeenEdited();
}

bool MapCommands::HandEditsIn(int set)
{
    ImageProcessor* processor = core->GetProcessor(set);
    return processor && processor->HoldsHandEdits();
}

bool MapCommands::ConfirmForSets(bool allSets, ImageType type,
                                 const std::function<bool(int)>& holds, const QString& what,
                                 const QString& consequence, const QString& title)
{
    // Asks one question for all the sets concerned and none when no set is. With three sets,
    // allSets on and the predicate true for sets 0 and 2, the question names two files; with
    // allSets off only the current set is tested. True means go on.
    QStringList named;
    for (int set = 0; set < core->GetImageSetCount(); ++set)
        if ((allSets || set == core->GetCurrentIndex()) && holds(set))
            named << QString::fromStdString(core->GetSetFilenameByType(set, type));
    if (named.isEmpty())
        return true;
    return prompts->yesNo(what + "\n" + named.join("\n") + "\n\n" + consequence, title);
}

bool MapCommands::ConfirmDiscardDepthEdits(bool allSets)
{
    // Saving does not make the edits any less the artist's: asked whether saved or not.
    return ConfirmForSets(
        allSets, ImageType::Depth, [this](int set) { return HandEditsIn(set); },
        "This depth map was edited by hand:",
        "Generating depth replaces it and discards its edits, edges and selection. Generate "
        "anyway?",
        "Discard depth edits?");
}

bool MapCommands::ConfirmReplaceLoadedSpecular(bool allSets)
{
    // Being loaded is not enough to ask: a specular map that was generated in this session can be
    // made again, so it is replaced without a question.
    return ConfirmForSets(
        allSets, ImageType::Specular,
        [this](int set)
        {
            const ImageProcessor* processor = core->GetProcessor(set);
            return processor && processor->IsLoaded(ImageType::Specular) &&
                   !sessionMaps.IsGenerated(set, ImageType::Specular);
        },
        "This specular map was loaded from a file:",
        "Generating one from the picture replaces it here (the file stays as it is unless you "
        "save over it). Generate anyway?",
        "Replace specular map?");
}

// All questions come before any work, and one refusal ends the command with nothing changed. The
// warning may be null, which skips the time estimate.
void MapCommands::Generate(ImageType map, const LongRun* warning)
{
    const bool all = ui->processAllSetsCheck->isChecked();
    if (map == ImageType::Depth && !ConfirmDiscardDepthEdits(all))
        return;
    if (map == ImageType::Specular && !ConfirmReplaceLoadedSpecular(all))
        return;
    if (warning && core->EstimatedSeconds(map, all) > VantorCore::LongProcessSeconds &&
        !prompts->yesNo(warning->warning, "Long process warning"))
        return;
    // Created after the questions, so they are asked with the normal pointer.
    const BusyCursor busy;
    const int current = core->GetCurrentIndex();
    WithinMemory("generating the " + MapName(map),
                 [&]
                 {
                     if (all)
                         GenerateOnAllSets(map);
                     else
                         GenerateOnCurrent(map);
                 });
    // An exception in the middle of a run over all sets skips the way back in GenerateOnAllSets
    // and leaves the core on the set that failed. This puts the selection back in that case too.
    if (core->GetCurrentIndex() != current)
        core->SelectImageSet(current);
}

// ------------------------------------------------------------------ saving

void MapCommands::SaveSingleMap(ImageType required, ImageType saved, const QString& missingText,
                                const QString& missingTitle)
{
    // The map that must be present and the map that is written are separate arguments, so one map
    // can be saved on the strength of another slot's content.
    if (!core->HasNonDefaultImageOfType(required))
    {
        core->messageBox(missingText.toStdString(), missingTitle.toStdString());
        return;
    }
    const QString proposed = QString::fromStdString(core->GetExportFilenameByType(saved));
    const QString file = prompts->saveFile(window, "Save Image", proposed, imageFilter);
    if (file.isEmpty())
        return;
    WithinMemory("saving " + file,
                 [&]
                 {
                     // A map is marked only after its file was written. If the save fails, or
                     // memory runs out, it goes on counting as unsaved.
                     if (!core->SaveCurrentImageByType(saved, file.toStdString()))
                         return;
                     sessionMaps.MarkSaved(core->GetCurrentIndex(), saved);
                     // Depth is tracked in two places, the session record and the processor's own
                     // edit state. UnsavedOf looks at both, so both have to be told.
                     if (saved == ImageType::Depth && core->GetCurrentProcessor())
                         core->GetCurrentProcessor()->MarkDepthSaved();
                 });
}

bool MapCommands::SaveTypeOfCurrent(ImageType type, QStringList* failed)
{
    // Stays false when the core reports a failure and also when memory runs out, so both end in
    // the failed list. That list may be null when the caller doesn't need the names.
    bool saved = false;
    WithinMemory("saving the " + MapName(type),
                 [&] { saved = core->SaveCurrentImageByType(type); });
    if (saved)
    {
        sessionMaps.MarkSaved(core->GetCurrentIndex(), type);
        if (type == ImageType::Depth && core->GetCurrentProcessor())
            core->GetCurrentProcessor()->MarkDepthSaved();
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
        {ui->saveNormalDepthCheck, ImageType::NormalDepth},
        {ui->saveSpecularCheck, ImageType::Specular}};
    // Each ticked type is tried even if an earlier one failed; the failures only add names to the
    // list.
    for (const auto& [check, type] : outputs)
    {
        // A specular map read from a file is the artist's: it is never written over.
        if (type == ImageType::Specular &&
            !sessionMaps.IsGenerated(core->GetCurrentIndex(), ImageType::Specular))
            continue;
        if (check->isChecked())
            SaveTypeOfCurrent(type, failed);
    }
    // A ticked box that is disabled does not count: the packed maps need it both ticked and
    // enabled.
    if (!ui->savePackedCheck->isChecked() || !ui->savePackedCheck->isEnabled())
        return;
    std::vector<std::string> skipped;
    bool saved = false;
    WithinMemory("saving the packed maps", [&] { saved = core->SavePackedMaps(&skipped); });
    if (!saved && failed)
        failed->append("the packed maps of " +
                       QString::fromStdString(core->GetExportFilenameByType(ImageType::Normal)));
    // Files skipped for lack of content are only logged. They do not enter the failed list, so
    // they do not make SaveOutputs return false.
    for (const std::string& path : skipped)
        LogLine(QString::fromStdString(path) +
                " not written: the set holds none of the maps it is packed from");
}

bool MapCommands::SaveOutputs(bool allSets, QStringList* failed)
{
    // The failed list must not be null here, as the result is read from it, and it should come in
    // empty: a name left from an earlier call would make this one report failure.
    if (allSets)
    {
        for (int row = 0; row < ui->imageSetList->count(); ++row)
        {
            // The row number serves as the set index, so the list and the core's sets must stay in
            // the same order.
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

std::vector<ImageType> MapCommands::UnsavedOf(int set)
{
    // Joins the session's unsaved maps with depth that was edited by hand, which need not have
    // been generated here. With {Normal} and edited depth the result is {Normal, Depth}; if the
    // session already lists depth, it isn't added twice, so it is saved and shown once.
    std::vector<ImageType> maps = sessionMaps.Unsaved(set);
    if (DepthEditedIn(set) && std::find(maps.begin(), maps.end(), ImageType::Depth) == maps.end())
        maps.push_back(ImageType::Depth);
    return maps;
}

bool MapCommands::AnyUnsaved()
{
    for (int set = 0; set < core->GetImageSetCount(); ++set)
        if (!UnsavedOf(set).empty())
            return true;
    return false;
}

bool MapCommands::ConfirmDiscardUnsaved()
{
    // True means the caller may go on: nothing was unsaved, the user discarded the maps, or every
    // one of them was saved. A single failed save gives false, so that map is not lost.
    QStringList lines;
    for (int set = 0; set < core->GetImageSetCount(); ++set)
        for (ImageType type : UnsavedOf(set))
        {
            // Shown as a clean absolute path: the folder resolved, the name kept.
            const QFileInfo file(
                QString::fromStdString(core->GetSetExportFilenameByType(set, type)));
            // canonicalPath resolves links and "..", but gives an empty string for a folder that
            // does not exist. The cleaned absolute path is shown then.
            const QString folder = file.absoluteDir().canonicalPath();
            lines << (folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath())
                                       : folder + "/" + file.fileName());
        }
    if (lines.isEmpty())
        return true;
    const UnsavedChoice choice =
        prompts->unsaved("These generated or edited maps have not been saved:\n" +
                         lines.join("\n") + "\n\nSave them under these names before going on?");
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
        // Held as a copy, because each successful save changes the record it was built from while
        // the loop below still walks it.
        const std::vector<ImageType> unsaved = UnsavedOf(set);
        if (unsaved.empty())
            continue;
        core->SelectImageSet(set);
        // Only successes are counted: of three unsaved maps with one failing, the result is 2 and
        // the failed list, if given, gains one name.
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
    // A notice for a set that no longer has a processor is dropped.
    if (!core->GetProcessor(set))
        return;
    const ImageType type = ImageTypeFromIndex(typeIndex);
    // Asked while the user's own set is still selected; a refusal returns without having moved the
    // selection.
    if (!MayReplaceEditedDepth(set, type, path))
        return;
    const int current = core->GetCurrentIndex();
    // Reloading and regenerating act on the core's selected set, so the changed set is selected
    // for that time. WithinMemory catches a lack of memory, so the way back below is reached then
    // as well.
    core->SelectImageSet(set);
    WithinMemory("reloading " + path, [&] { ReloadMember(set, type, path); });
    core->SelectImageSet(current);
}

QString MapCommands::MisfitOf(int set, ImageType type, const QString& path)
{
    // An empty result means nothing speaks against loading, which includes the types whose size is
    // not checked and files whose size can't be read. Otherwise the text is a clause for the log,
    // such as "it is 1024 x 1024 pixels, but left.png is 512 x 512".
    ImageProcessor* processor = core->GetProcessor(set);
    if (!processor ||
        std::find(std::begin(sizedMembers), std::end(sizedMembers), type) == std::end(sizedMembers))
        return QString();
    const QSize size = Image::FileSize(path.toStdString());
    if (!size.isValid())
        return QString();
    for (ImageType other : sizedMembers)
    {
        const Image* image = processor->GetImage(other);
        // Generated maps are made again from the members.
        if (other == type || !processor->IsLoaded(other) || !image ||
            sessionMaps.IsGenerated(set, other))
            continue;
        const QString file = QString::fromStdString(core->GetSetFilenameByType(set, other));
        // Compared with the other member's file rather than its loaded image, so a set being
        // resized can complete. Take Top, Left and Right at 512: Top becomes 1024 and is refused
        // because of Left, then Left because of Right. When Right becomes 1024, both other files
        // already have that size, and Right is accepted. The loaded image's size counts only if
        // the file can't be read.
        QSize otherSize = Image::FileSize(file.toStdString());
        if (!otherSize.isValid())
            otherSize = QSize(image->Width(), image->Height());
        if (otherSize != size)
            return QString("it is %1 x %2 pixels, but %3 is %4 x %5")
                .arg(size.width())
                .arg(size.height())
                .arg(file)
                .arg(otherSize.width())
                .arg(otherSize.height());
    }
    return QString();
}

void MapCommands::LoadRefusedThatFit(int set, std::vector<ImageType>* regenerate)
{
    // The step is made inside the loop: an entry that stays is passed with ++it, while erase gives
    // the position after a removed one. In the resizing of three members, accepting the last one
    // lets both waiting ones load here.
    for (auto it = refused.begin(); it != refused.end();)
    {
        if (it->set != set || !MisfitOf(set, it->type, it->path).isEmpty())
        {
            ++it;
            continue;
        }
        core->LoadImageOfType(it->path.toStdString(), it->type);
        LogLine("Reloaded " + it->path + ", which now fits the set.");
        // Maps made from this member join those the caller already collected, once each, so a map
        // with two changed sources is made again only once.
        for (ImageType map : sessionMaps.GeneratedFrom(set, it->type))
            if (std::find(regenerate->begin(), regenerate->end(), map) == regenerate->end())
                regenerate->push_back(map);
        sessionMaps.Forget(set, it->type);
        it = refused.erase(it);
    }
    // Made in the order maps are made from one another.
    std::sort(regenerate->begin(), regenerate->end(),
              [](ImageType a, ImageType b)
              {
                  const auto rank = [](ImageType t)
                  {
                      // A type that is not listed gets rank 6, the position past the end, and so
                      // goes last: {AO, Specular, Normal} has ranks 2, 6 and 0 and becomes Normal,
                      // AO, Specular.
                      static const ImageType order[] = {ImageType::Normal, ImageType::Depth,
                                                        ImageType::AO,     ImageType::Palette,
                                                        ImageType::Index,  ImageType::Anisotropy};
                      return std::find(std::begin(order), std::end(order), t) - std::begin(order);
                  };
                  return rank(a) < rank(b);
              });
}

void MapCommands::ReloadMember(int set, ImageType type, const QString& path)
{
    // Any earlier refusal of this slot is superseded by the new change. Dropping it first keeps at
    // most one entry for each set and type.
    refused.erase(std::remove_if(refused.begin(), refused.end(),
                                 [&](const Refused& r) { return r.set == set && r.type == type; }),
                  refused.end());
    // Collected before the size check because both outcomes need it: a refusal names these maps as
    // kept, a reload makes them again.
    std::vector<ImageType> regenerate = sessionMaps.GeneratedFrom(set, type);
    const QString misfit = MisfitOf(set, type, path);
    if (!misfit.isEmpty())
    {
        // Likely the first of a set being resized: loaded once the others match it.
        refused.push_back({set, type, path});
        QStringList kept{"the loaded " + QFileInfo(path).fileName()};
        for (ImageType map : regenerate)
            kept << "the " + MapName(map);
        const QString text = "Didn't reload " + path + ": " + misfit +
                             ". Kept as they were: " + kept.join(", ") + ".";
        Note(text);
        return;
    }
    core->LoadImageOfType(path.toStdString(), type);
    LogLine("Reloaded " + path + ", which changed on disk.");
    sessionMaps.Forget(set, type);
    LoadRefusedThatFit(set, &regenerate);
    if (regenerate.empty())
        return;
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
                                  " from it; the slot was cleared, and the maps made from it "
                                  "were left as they were.");
                          sessionMaps.MarkSaved(set, map); // nothing left to lose
                      });
}

bool MapCommands::MayReplaceEditedDepth(int set, ImageType type, const QString& path)
{
    // Asks only when the set holds hand edits and the reload would reach depth, either as the
    // changed member itself or as a map generated from it. Other members are reloaded without a
    // question.
    if (!HandEditsIn(set))
        return true;
    const std::vector<ImageType> derived = sessionMaps.GeneratedFrom(set, type);
    const bool replaces = type == ImageType::Depth || std::find(derived.begin(), derived.end(),
                                                                ImageType::Depth) != derived.end();
    if (!replaces)
        return true;
    const QString depth = QString::fromStdString(core->GetSetFilenameByType(set, ImageType::Depth));
    if (prompts->yesNo(path + " changed on disk.\n\nReloading it replaces the depth map " + depth +
                           ", which was edited by hand, and discards its edits. Reload it now?",
                       "Discard depth edits?"))
        return true;
    // The file isn't put among the refused ones, so no later reload of another member brings it
    // in.
    LogLine("Kept the hand-edited depth map; " + path + " changed on disk and was not reloaded.");
    return false;
}

void MapCommands::RegenerateInOrder(const std::vector<ImageType>& maps,
                                    const std::function<void(ImageType, bool)>& report,
                                    LiveQuality quality)
{
    // The caller must pass the maps in the order they are made from one another. If depth fails in
    // {Normal, Depth, AO}, normal is new, the depth slot is left empty and AO stays as it was. The
    // report is called for the failed map but not for those after it.
    for (ImageType map : maps)
    {
        // The stale map goes first: the processor would keep its size otherwise. It comes
        // back when there is not the memory to make the new one.
        ImageProcessor* processor = core->GetCurrentProcessor();
        if (!processor)
            return;
        std::unique_ptr<Image> stale = processor->TakeImage(map);
        bool produced = false;
        try
        {
            produced = GenerateOnCurrent(map, quality);
        }
        catch (const std::bad_alloc&)
        {
            // Puts the old image back in its slot and announces it before passing the exception on
            // to WithinMemory, which rebuilds the buffers from the slots.
            processor->StoreImage(map, std::move(stale));
            core->MapChanged(map);
            throw;
        }
        report(map, produced);
        // What follows is made from this map: never from the one it replaced.
        if (!produced)
            return;
    }
}

// ------------------------------------------------------------------ live maps

std::vector<QAbstractSlider*> MapCommands::LiveSliders() const
{
    // Built afresh on each call, so the held test also sees sliders added after the live maps were
    // created.
    std::vector<QAbstractSlider*> sliders = {ui->rotateNormalsAmountDial, ui->rotateNormalsDial,
                                             ui->lowFrequencyEmphasisSlider, ui->aoFlatnessSlider};
    sliders.insert(sliders.end(), moreSliders.begin(), moreSliders.end());
    return sliders;
}

void MapCommands::AddLiveSliders(const std::vector<QAbstractSlider*>& sliders)
{
    for (QAbstractSlider* slider : sliders)
    {
        moreSliders.push_back(slider);
        // CreateLiveMaps connected only the sliders known at that time, so each later one is
        // connected here. Without it, letting go of the slider would not have its drafts made
        // exactly.
        connect(slider, &QAbstractSlider::sliderReleased, liveMaps, &LiveMaps::Released);
    }
}

void MapCommands::CreateLiveMaps(QStatusBar* status)
{
    // The clock hook is left unset, and LiveMaps then uses its own monotonic one.
    LiveMaps::Hooks hooks;
    hooks.regenerate = [this](const std::vector<ImageType>& stages, LiveQuality quality)
    { return RegenerateLive(stages, quality); };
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

void MapCommands::SetLiveMaps(bool on)
{
    // Turning live maps off can run a last regeneration at once for maps still standing as drafts,
    // so the processors' drafts are switched off only after it.
    liveMaps->SetEnabled(on);
    if (!on)
        for (int set = 0; set < core->GetProcessorCount(); ++set)
            core->GetProcessor(set)->SetDepthDrafts(false);
}

// Nothing is generated here: the stage is noted and a timer starts RegenerateLive later. Changes
// at 0, 5 and 10 ms share the run due at 15 ms, since a waiting timer is not restarted.
void MapCommands::ParameterChanged(ImageType stage)
{
    if (liveMaps)
        liveMaps->Changed(stage);
}

std::vector<ImageType> MapCommands::LiveChain(ImageType stage) const
{
    const int set = core->GetCurrentIndex();
    std::vector<ImageType> chain;
    // A live change follows only a map generated in this session. One loaded from a file, or never
    // made, gives an empty chain and is left alone.
    if (!sessionMaps.IsGenerated(set, stage))
        return chain;
    chain.push_back(stage);
    for (ImageType map : sessionMaps.GeneratedFrom(set, stage))
        chain.push_back(map);
    // Painted depth is the artist's work: a live change never replaces it, nor the AO
    // made from it.
    ImageProcessor* processor = core->GetCurrentProcessor();
    // Erases from depth to the end: {Normal, Depth, AO} shrinks to {Normal}, and a chain that
    // starts with depth becomes empty. Without depth in the chain, find gives the end and nothing
    // is erased.
    if (processor && processor->HoldsHandEdits())
        chain.erase(std::find(chain.begin(), chain.end(), ImageType::Depth), chain.end());
    return chain;
}

std::vector<ImageType> MapCommands::RegenerateLive(const std::vector<ImageType>& stages,
                                                   LiveQuality quality)
{
    // Every map made from what changed, once each, in the order they are made from
    // one another.
    std::vector<ImageType> stale;
    // If normal and depth both changed, with chains {Normal, Depth, AO} and {Depth, AO}, three
    // maps are collected, not five.
    for (ImageType stage : stages)
        for (ImageType map : LiveChain(stage))
            if (std::find(stale.begin(), stale.end(), map) == stale.end())
                stale.push_back(map);
    std::vector<ImageType> chain;
    // Walking the fixed order sorts the maps whatever order the changes came in. A map that this
    // order does not contain is not regenerated live.
    for (ImageType map : SessionMaps::GenerationOrder())
        if (std::find(stale.begin(), stale.end(), map) != stale.end())
            chain.push_back(map);
    // Declared outside the command, so drafts finished before memory ran out are still returned.
    // LiveMaps keeps the returned maps and has them made exactly after the release.
    std::vector<ImageType> drafted;
    WithinMemory("following the change live",
                 [&]
                 {
                     RegenerateInOrder(
                         chain,
                         [&](ImageType map, bool produced)
                         {
                             if (!produced)
                                 LogLine("Live maps couldn't regenerate the " + MapName(map) + ".");
                             else if (quality == LiveQuality::Draft && HasDraft(map))
                                 drafted.push_back(map);
                         },
                         quality);
                 });
    return drafted;
}

// ------------------------------------------------------------------ out of memory

template <typename Command> bool MapCommands::WithinMemory(const QString& what, Command command)
{
    // The result tells only that memory sufficed, not that the command succeeded, so callers who
    // need to know carry a flag of their own out of the lambda. Exceptions other than bad_alloc
    // pass through.
    try
    {
        command();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        // The buffers are put right before the message appears, and while the set whose command
        // failed is still selected, as callers go back to the user's set only after this returns.
        RestoreBuffersFromSlots();
        TellOutOfMemory(what);
        return false;
    }
}

void MapCommands::TellOutOfMemory(const QString& what)
{
    const QString text = QString::fromStdString(core->OutOfMemoryText(what.toStdString()));
    LogLine(text);
    prompts->message(text, "Not enough memory");
}

void MapCommands::RestoreBuffersFromSlots()
{
    ImageProcessor* processor = core->GetCurrentProcessor();
    if (!processor)
        return;
    try
    {
        // Clearing first drops whatever the interrupted command left half done and frees room for
        // the rebuild. Normals are then read back from their slot, and depth only if its slot is
        // loaded.
        processor->ClearMemory();
        processor->PopulateNormalArrayFromMap(core->flipNormalsY);
        if (processor->IsLoaded(ImageType::Depth))
            processor->PopulateDepthArrayFromMap();
    }
    catch (const std::bad_alloc&)
    {
        // Without buffers a generation asks for its inputs again instead of using half-made ones.
        processor->ClearMemory();
    }
}
