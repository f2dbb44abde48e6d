/*
 * Builds one window-wide QAction per command, stores it by command and connects its keys to a
 * slot. Most slots only click the form's button, so a key runs the same handler as the mouse and
 * does nothing while that button is disabled; saving and quitting go straight to the commands and
 * the window. The constructor also appends keys to button tooltips, so the form and its tabs must
 * be complete before it runs.
 */
#include "WindowShortcuts.h"

#include "HelpTopics.h"
#include "MapCommands.h"
#include "ui_VantorMainWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

namespace
{
constexpr int statusMs = 5000;

// The desktop's keys for `key`, or `fallback` where it has none (Quit has none in the
// Windows and generic schemes).
QList<QKeySequence> Keys(QKeySequence::StandardKey key, const QKeySequence& fallback = {})
{
    // A command may have several keys. All of them work, but a tooltip shows only the first.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty() && !fallback.isEmpty())
        return {fallback};
    return keys;
}

// Ctrl+1, 2, 3 follow the maps down the chain; no desktop gives them a meaning.
QList<QKeySequence> Keys(Qt::Key digit)
{
    return {QKeySequence(static_cast<int>(Qt::CTRL) | static_cast<int>(digit))};
}
} // namespace

WindowShortcuts::WindowShortcuts(QMainWindow* window, Ui::VantorMainWindow* ui,
                                 MapCommands* commands)
    : QObject(window), window(window), ui(ui), commands(commands)
{
    NameKeyInTooltip(ui->loadImageSetButton,
                     Add(Command::Open, Keys(QKeySequence::Open), &WindowShortcuts::Open));
    Add(Command::Save, Keys(QKeySequence::Save), &WindowShortcuts::Save);
    Add(Command::Quit, Keys(QKeySequence::Quit, QKeySequence("Ctrl+Q")), &WindowShortcuts::Quit);
    const QAction* help =
        Add(Command::Help, Keys(QKeySequence::HelpContents), &WindowShortcuts::Help);
    // Every page's help button gets the same key in its tooltip, because the Help slot clicks the
    // button of whichever page is current.
    for (int page = 0; page < ui->tabWidget->count(); ++page)
        if (QPushButton* button = HelpButtonOfPage(ui->tabWidget->widget(page)))
            NameKeyInTooltip(button, help);
    NameKeyInTooltip(ui->generateNormalsButton, Add(Command::GenerateNormals, Keys(Qt::Key_1),
                                                    &WindowShortcuts::GenerateNormals));
    NameKeyInTooltip(ui->generateDepthButton,
                     Add(Command::GenerateDepth, Keys(Qt::Key_2), &WindowShortcuts::GenerateDepth));
    NameKeyInTooltip(ui->generateAoButton,
                     Add(Command::GenerateAO, Keys(Qt::Key_3), &WindowShortcuts::GenerateAO));
}

QAction* WindowShortcuts::Add(Command command, const QList<QKeySequence>& keys,
                              void (WindowShortcuts::*run)())
{
    // This object owns the action and is itself a child of the window; addAction only makes the
    // window listen for the keys.
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    // Wherever the focus is in the window, but not in the help or log windows.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, run);
    window->addAction(action);
    actions[command] = action;
    return action;
}

void WindowShortcuts::NameKeyInTooltip(QPushButton* button, const QAction* action) const
{
    const QKeySequence key = action->shortcut();
    // A command without a key leaves the tooltip as it was.
    if (key.isEmpty())
        return;
    const QString named = "(" + key.toString(QKeySequence::NativeText) + ")";
    const QString tip = button->toolTip();
    // The tip "Open" with Ctrl+O becomes "Open (Ctrl+O)"; a button with no tip shows just
    // "(Ctrl+O)".
    button->setToolTip(tip.isEmpty() ? named : tip + " " + named);
}

QPushButton* WindowShortcuts::HelpButtonOfPage(QWidget* page) const
{
    // findChild searches the page's whole subtree by object name, and the order of the topics
    // decides which button wins when a page holds several.
    for (const HelpTopic& topic : HelpTopics())
        if (QPushButton* button = page->findChild<QPushButton*>(topic.button))
            return button;
    return nullptr;
}

void WindowShortcuts::Open()
{
    ui->loadImageSetButton->click();
}

void WindowShortcuts::Save()
{
    if (!commands->AnyUnsaved())
    {
        window->statusBar()->showMessage("Every generated map is saved.", statusMs);
        return;
    }
    QStringList failed;
    // Two maps saved and one failed read "Saved 2 generated maps under the default names. 1 could
    // not be written."
    const int saved = commands->SaveUnsavedMaps(&failed);
    // A failed write has its own message already; the status line sums up.
    QString text = QString("Saved %1 generated map%2 under the default names.")
                       .arg(saved)
                       .arg(saved == 1 ? "" : "s");
    if (!failed.isEmpty())
        text += QString(" %1 could not be written.").arg(failed.size());
    window->statusBar()->showMessage(text, statusMs);
}

void WindowShortcuts::Quit()
{
    // Closing asks about unsaved maps first, as the window's close button does.
    window->close();
}

void WindowShortcuts::Help()
{
    // On a page without a help button the key does nothing.
    if (QPushButton* button = HelpButtonOfPage(ui->tabWidget->currentWidget()))
        button->click();
}

void WindowShortcuts::GenerateNormals()
{
    ui->generateNormalsButton->click();
}

void WindowShortcuts::GenerateDepth()
{
    ui->generateDepthButton->click();
}

void WindowShortcuts::GenerateAO()
{
    ui->generateAoButton->click();
}
