#include "SpineTab.h"

#include "ui_VantorMainWindow.h"

#include <QSignalBlocker>

SpineTab::SpineTab(QWidget* parent) : QWidget(parent) {}

void SpineTab::Bind(Ui::VantorMainWindow* form)
{
    ui = form;
    QMetaObject::connectSlotsByName(this);
}

void SpineTab::ShowSkeletonChoices(const std::vector<std::string>& animations,
                                   const std::vector<std::string>& skins)
{
    const QSignalBlocker animationBlocker(ui->spineAnimationSelector);
    const QSignalBlocker skinBlocker(ui->spineSkinSelector);
    ui->spineAnimationSelector->clear();
    ui->spineSkinSelector->clear();
    for (const std::string& name : animations)
        ui->spineAnimationSelector->addItem(QString::fromStdString(name));
    for (const std::string& name : skins)
        ui->spineSkinSelector->addItem(QString::fromStdString(name));
}
