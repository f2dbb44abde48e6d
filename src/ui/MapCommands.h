#pragma once

#include "ImageType.h"
#include "LiveGeneration.h"
#include "SessionMaps.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LiveMaps;
class MemberFileWatcher;
class QAbstractSlider;
class QStatusBar;
class QWidget;
class VantorCore;
struct WindowPrompts;
namespace Ui
{
class VantorMainWindow;
}

// What several tabs share: opening sets, generating and saving maps, following
// parameter changes live, reloading members changed on disk and the guard against
// losing generated maps that were never saved.
class MapCommands : public QObject
{
    Q_OBJECT
public:
    // A generation that asks first when the core estimates it would take long.
    struct LongRun
    {
        const char* warning;
    };

    static constexpr const char* imageFilter = "Image Files (*.png *.jpg *.bmp)";

    // `window` parents the dialogs; `status` shows how live maps follow.
    MapCommands(VantorCore* core, Ui::VantorMainWindow* ui, WindowPrompts* prompts,
                QStatusBar* status, QWidget* window);

    MemberFileWatcher* Watcher() const { return watcher; }
    LiveMaps* Live() const { return liveMaps; }
    // Live maps on or off; off, what the sets kept for drafts goes.
    void SetLiveMaps(bool on);
    static QString MapName(ImageType type);

    // The sets of `files` as given on the command line, or the example set.
    void LoadStartingSets(const QStringList& files);
    // Loads the sets of `files` after asking about unsaved maps; false when nothing changed.
    bool OpenImageSets(const QStringList& files);
    // The sets now loaded replace the ones before: nothing generated, their members watched.
    void SetsLoaded();
    // `file` went into `type` of the current set, or `type` was emptied.
    void SlotLoaded(ImageType type, const QString& file);
    void SlotCleared(ImageType type);

    void Generate(ImageType map, const LongRun* warning = nullptr);
    void SaveSingleMap(ImageType required, ImageType saved, const QString& missingText,
                       const QString& missingTitle);
    // Saves the checked outputs of the current set.
    void SaveImageSet();
    bool SaveOutputs(bool allSets, QStringList* failed);
    bool ConfirmDiscardUnsaved();
    // Saves every generated map of every set not saved yet under its default name, as
    // "Save all" of the guard does; how many were written.
    int SaveUnsavedMaps(QStringList* failed);
    // Generated maps not saved yet, or a depth map edited by hand since its last save.
    bool AnyUnsaved();

    // The folder the last set was opened from (empty: none yet).
    const QString& LastSetFolder() const { return lastSetFolder; }
    void SetLastSetFolder(const QString& folder) { lastSetFolder = folder; }
    // Where the open dialog starts: the last set's folder, the home folder when that is
    // gone, or empty (the dialog's own choice) when no set was opened yet.
    QString OpenFolder() const;
    // The command-line arguments that would make the same map.
    void ShowParams(const std::string& params) const;

    // A generation parameter of `stage` changed.
    void ParameterChanged(ImageType stage);
    // Sliders of a group outside the form's own whose drag live maps follow too.
    void AddLiveSliders(const std::vector<QAbstractSlider*>& sliders);
    // The core wrote `path`: the watcher must not take it for someone else's change.
    void ImageWritten(const std::string& path);
    void LogLine(const QString& text);
    // A line in the log that the status bar shows too: worth seeing, not worth a dialog.
    void Note(const QString& text);

    // The generators' refusal for want of memory, naming what was not done.
    void TellOutOfMemory(const QString& what);

private:
    void CreateLiveMaps(QStatusBar* status);
    // The sliders and dials whose drag live maps follow.
    std::vector<QAbstractSlider*> LiveSliders() const;
    // Gives the maps it left as drafts.
    std::vector<ImageType> RegenerateLive(const std::vector<ImageType>& stages,
                                          LiveQuality quality);
    // The generated maps of the current set that a change of `stage` makes stale.
    std::vector<ImageType> LiveChain(ImageType stage) const;
    // Regenerates `maps` of the current set in the order given; `report` hears of each.
    void RegenerateInOrder(const std::vector<ImageType>& maps,
                           const std::function<void(ImageType, bool)>& report,
                           LiveQuality quality = LiveQuality::Exact);

    bool GenerateOnCurrent(ImageType map, LiveQuality quality = LiveQuality::Exact);
    bool GenerateOnAllSets(ImageType map);
    void SaveCheckedOutputs(QStringList* failed);
    bool SaveTypeOfCurrent(ImageType type, QStringList* failed);

    void NoteSetFolder(const QStringList& files);
    void WatchLoadedMembers();
    // The maps of `set` that closing would lose: generated ones not saved, and a depth
    // map edited by hand since it was last saved.
    std::vector<ImageType> UnsavedOf(int set);
    bool DepthEditedIn(int set);
    bool HandEditsIn(int set);
    // False when the user keeps hand edits that generating depth would discard.
    bool ConfirmDiscardDepthEdits(bool allSets);
    // False when the user keeps a specular map loaded from a file.
    bool ConfirmReplaceLoadedSpecular(bool allSets);
    // Asks, naming the member of `type` of each set (the current one or all) that `holds`
    // something a command would replace; true when none does or the user agrees.
    bool ConfirmForSets(bool allSets, ImageType type, const std::function<bool(int)>& holds,
                        const QString& what, const QString& consequence, const QString& title);
    // Yes/No: may a change of `type` on disk replace the set's hand-edited depth map?
    bool MayReplaceEditedDepth(int set, ImageType type, const QString& path);
    void MemberChanged(int set, int type, const QString& path);
    void ReloadMember(int set, ImageType type, const QString& path);
    // Why `path` does not fit `type` of `set`: its size against the other members that set
    // the working size, as their files are now; empty when it fits.
    QString MisfitOf(int set, ImageType type, const QString& path);
    // Members refused for their size, loaded once the rest of their set has caught up.
    void LoadRefusedThatFit(int set, std::vector<ImageType>* regenerate);
    struct Refused
    {
        int set;
        ImageType type;
        QString path;
    };
    std::vector<Refused> refused;

    // Runs `command`; an allocation failure is told to the user with `what` and leaves
    // the loaded maps as they were. False when it failed so.
    template <typename Command> bool WithinMemory(const QString& what, Command command);
    // Rebuilds the current set's working buffers from its slots after a failure part way.
    void RestoreBuffersFromSlots();
    // The members of the loaded sets that were there but could not be read, in one box.
    void ReportLoadProblems();
    // The current set highlighted in the list.
    void ShowCurrentSet();

    VantorCore* core;
    Ui::VantorMainWindow* ui;
    WindowPrompts* prompts;
    QWidget* window;
    QStatusBar* status;
    SessionMaps sessionMaps;
    MemberFileWatcher* watcher = nullptr;
    LiveMaps* liveMaps = nullptr;
    std::vector<QAbstractSlider*> moreSliders;
    QString lastSetFolder;
};
