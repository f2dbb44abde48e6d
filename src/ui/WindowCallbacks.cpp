/*
 * Shows modal Qt message boxes that hold up the caller until the user closes them.
 */
#include "WindowCallbacks.h"

#include <QMessageBox>

void ShowMessageBox(const std::string& text, const std::string& title)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.exec();
}

bool MessageBoxYesNo(const QString& text, const QString& title)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // Anything but Yes, closing the box included, comes back as false.
    return box.exec() == QMessageBox::Yes;
}
