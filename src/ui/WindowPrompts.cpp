/*
 * Fills a table of callbacks with real Qt dialogs, so that callers ask through the std::function
 * members without knowing who answers. Each call blocks until the user has answered, and a
 * cancelled file or colour dialog comes back as an empty or invalid value rather than as an error.
 */
#include "WindowPrompts.h"

#include "WindowCallbacks.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

WindowPrompts WindowPrompts::Interactive()
{
    WindowPrompts prompts;
    prompts.message = [](const QString& text, const QString& title)
    { ShowMessageBox(text.toStdString(), title.toStdString()); };
    prompts.yesNo = MessageBoxYesNo;
    prompts.openFiles =
        [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
    { return QFileDialog::getOpenFileNames(parent, caption, folder, filter); };
    // No start folder is passed on, so Qt chooses where the dialog opens.
    prompts.openFile = [](QWidget* parent, const QString& caption, const QString& filter)
    { return QFileDialog::getOpenFileName(parent, caption, QString(), filter); };
    prompts.saveFile =
        [](QWidget* parent, const QString& caption, const QString& proposed, const QString& filter)
    { return QFileDialog::getSaveFileName(parent, caption, proposed, filter); };
    prompts.chooseAction = [](QMenu* menu, const QPoint& at) { return menu->exec(at); };
    prompts.unsaved = [](const QString& text)
    {
        QMessageBox box(QMessageBox::Warning, "Unsaved maps", text,
                        QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
        // A stray Enter picks Cancel rather than Discard.
        box.setDefaultButton(QMessageBox::Cancel);
        switch (box.exec())
        {
        case QMessageBox::SaveAll:
            return UnsavedChoice::SaveAll;
        case QMessageBox::Discard:
            return UnsavedChoice::Discard;
        // Covers the Cancel button as well as Escape and closing the box.
        default:
            return UnsavedChoice::Cancel;
        }
    };
    prompts.chooseColour = [](const QColor& initial, QWidget* parent)
    { return QColorDialog::getColor(initial, parent); };
    return prompts;
}
