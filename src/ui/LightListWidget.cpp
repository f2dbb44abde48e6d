/*
 * Lists the preview's lights and edits them in place in the core's PreviewLighting, which holds
 * the data; the widget keeps no copy. Refresh brings rows and fields into line with that data, and
 * Select is the shared path for a choice made in the list, by an icon in the preview or by adding,
 * duplicating or removing a light. The refreshing flag marks updates made by the widget itself, so
 * its handlers do not take them for edits. Edits end in Changed, which requests a new frame. Bind
 * supplies the core, without which there is nothing to list or edit.
 */
#include "LightListWidget.h"

#include "LightIcons.h"
#include "LightingPreview.h"
#include "QtVN.h"
#include "VNPreviewWindow.h"
#include "VantorCore.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace
{
QIcon Swatch(const Light& light)
{
    QPixmap pixmap(14, 14);
    // A light that is off keeps its hue at 35% brightness, so a white one shows as dark grey.
    pixmap.fill(QtVN::VNToQt(light.on ? light.colour : light.colour * 0.35f));
    return QIcon(pixmap);
}

QString NameOf(int index)
{
    // Indices start at 0 and labels at 1: index 0 reads "Light 1 (cursor)".
    const QString name = QString("Light %1").arg(index + 1);
    return index == 0 ? name + " (cursor)" : name;
}
} // namespace

LightListWidget::LightListWidget(QWidget* parent)
    : QGroupBox(parent), list(new QListWidget(this)), addButton(new QPushButton("Add", this)),
      duplicateButton(new QPushButton("Duplicate", this)),
      removeButton(new QPushButton("Remove", this)),
      shadowsCheck(new QCheckBox("Casts shadows", this)), radiusPicker(new QDoubleSpinBox(this)),
      dragFirstRadio(new QRadioButton("light 1", this)),
      dragSelectedRadio(new QRadioButton("the selected one", this))
{
    list->setObjectName("lightList");
    addButton->setObjectName("addLightButton");
    duplicateButton->setObjectName("duplicateLightButton");
    removeButton->setObjectName("removeLightButton");
    shadowsCheck->setObjectName("lightCastsShadowsCheck");
    radiusPicker->setObjectName("lightRadiusPicker");
    dragFirstRadio->setObjectName("dragLightOneRadio");
    dragSelectedRadio->setObjectName("dragSelectedLightRadio");

    list->setToolTip("The scene's lights. Light 1 follows the cursor and the light animations; "
                     "the others stay where they are put. Untick a light to switch it off. The "
                     "light settings below are the selected light's.");
    list->setMaximumHeight(80);
    list->setMinimumWidth(120);
    list->setMaximumWidth(330);
    addButton->setToolTip("Add a point light (at most 16).");
    duplicateButton->setToolTip("Add a copy of the selected light beside it.");
    removeButton->setToolTip("Remove the selected light.");
    shadowsCheck->setToolTip("Whether the selected light casts shadows when shadows are on.");
    radiusPicker->setToolTip("A point light fades smoothly to nothing at this distance "
                             "(none: it reaches everywhere). Has no effect on directional lights.");
    radiusPicker->setRange(0, 20);
    radiusPicker->setSingleStep(0.1);
    radiusPicker->setDecimals(2);
    // Shown in place of the number at the range's minimum, so a radius of 0 reads "None".
    radiusPicker->setSpecialValueText("None");
    const QString dragTip = "What a left drag in the preview moves: light 1 to the cursor, or the "
                            "selected light along with the cursor (click a light's icon to "
                            "select it).";
    dragFirstRadio->setToolTip(dragTip);
    dragSelectedRadio->setToolTip(dragTip);
    // Set before the signals are connected, so the default choice does not call into the preview.
    dragFirstRadio->setChecked(true);

    // Everything from the left edge: the tab may be wider than its scroll view.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(duplicateButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    auto* fields = new QHBoxLayout;
    fields->addWidget(shadowsCheck);
    fields->addSpacing(12);
    auto* radiusLabel = new QLabel("Falloff radius:", this);
    radiusLabel->setToolTip(radiusPicker->toolTip());
    fields->addWidget(radiusLabel);
    fields->addWidget(radiusPicker);
    fields->addStretch();
    auto* drag = new QHBoxLayout;
    auto* dragLabel = new QLabel("Left drag moves:", this);
    dragLabel->setToolTip(dragTip);
    drag->addWidget(dragLabel);
    drag->addWidget(dragFirstRadio);
    drag->addWidget(dragSelectedRadio);
    drag->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(buttons);
    layout->addLayout(fields);
    layout->addLayout(drag);

    connect(addButton, &QPushButton::clicked, this, &LightListWidget::AddLight);
    connect(duplicateButton, &QPushButton::clicked, this, &LightListWidget::DuplicateLight);
    connect(removeButton, &QPushButton::clicked, this, &LightListWidget::RemoveLight);
    connect(list, &QListWidget::currentRowChanged, this, &LightListWidget::TakeRow);
    connect(list, &QListWidget::itemChanged, this, &LightListWidget::TakeCheck);
    connect(shadowsCheck, &QCheckBox::toggled, this,
            [this](bool on)
            {
                if (refreshing || !core)
                    return;
                Lighting().SelectedLight().castsShadows = on;
                Changed();
            });
    connect(radiusPicker, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double radius)
            {
                // Filling the field must not write back: the picker rounds to two decimals, so
                // merely selecting a light of radius 1.234 would change it to 1.23.
                if (refreshing || !core)
                    return;
                Lighting().SelectedLight().radius = static_cast<float>(radius);
                Changed();
            });
    // Radio buttons with the same parent exclude each other, so this one's toggled signal reports
    // both choices.
    connect(dragSelectedRadio, &QRadioButton::toggled, this,
            [this](bool on)
            {
                if (preview)
                    preview->SetMovesSelectedLight(on);
            });
}

void LightListWidget::Bind(VantorCore* core, VNPreviewWindow* preview)
{
    this->core = core;
    this->preview = preview;
    // The callback holds a bare pointer to this widget, which must therefore outlive any call to
    // it.
    core->GetLightingPreviewPointer()->lightSelected = [this](int index) { Select(index); };
    Refresh();
}

PreviewLighting& LightListWidget::Lighting() const
{
    return core->GetLightingPreviewPointer()->lighting;
}

void LightListWidget::Refresh()
{
    if (!core)
        return;
    const PreviewLighting& lighting = Lighting();
    const LightList& lights = lighting.lights();
    {
        refreshing = true;
        const QSignalBlocker blocker(list);
        // Rows are reused and just the difference in number is added or removed. takeItem hands
        // the item over to the caller, hence the delete.
        while (list->count() > lights.Count())
            delete list->takeItem(list->count() - 1);
        while (list->count() < lights.Count())
            list->addItem(new QListWidgetItem);
        for (int i = 0; i < lights.Count(); ++i)
        {
            QListWidgetItem* item = list->item(i);
            item->setText(NameOf(i) + (lights[i].Directional() ? ", directional" : ""));
            item->setIcon(Swatch(lights[i]));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(lights[i].on ? Qt::Checked : Qt::Unchecked);
        }
        // Set while signals are blocked, so that TakeRow does not call Select, which would call
        // Refresh again.
        list->setCurrentRow(lighting.SelectedIndex());
        refreshing = false;
    }
    addButton->setEnabled(!lights.Full());
    duplicateButton->setEnabled(!lights.Full());
    // One light has to remain, because the fields below always show a selected light.
    removeButton->setEnabled(lights.Count() > 1);
    ShowSelectedFields();
}

void LightListWidget::ShowSelectedFields()
{
    const Light& light = Lighting().SelectedLight();
    // These fields have no signal blocker; the flag alone keeps their handlers from writing the
    // values back.
    refreshing = true;
    shadowsCheck->setChecked(light.castsShadows);
    radiusPicker->setValue(light.radius);
    radiusPicker->setEnabled(!light.Directional());
    refreshing = false;
}

void LightListWidget::Select(int index)
{
    // The index can come from the preview's callback, so it is checked before it is stored.
    if (!core || !Lighting().lights().Has(index))
        return;
    Lighting().selectedLight = index;
    Refresh();
    emit SelectionChanged();
    Changed(); // the icons show the selection
}

void LightListWidget::TakeRow(int row)
{
    // The row is -1 when the list has no current item. A row that is already selected needs no
    // second pass through Select.
    if (refreshing || row < 0 || row == Lighting().SelectedIndex())
        return;
    Select(row);
}

void LightListWidget::TakeCheck(QListWidgetItem* item)
{
    // The signal also fires when an item's text or icon changes, so updates made by Refresh have
    // to be told apart from a user's tick.
    if (refreshing || !core)
        return;
    const int row = list->row(item);
    LightList& lights = Lighting().lights();
    if (!lights.Has(row))
        return;
    lights[row].on = item->checkState() == Qt::Checked;
    // Redraws the swatch, which is dimmed while the light is off.
    Refresh();
    Changed();
}

void LightListWidget::AddLight()
{
    if (!core)
        return;
    PreviewLighting& lighting = Lighting();
    // Across the sprite from the selected light, where a second light usually goes, and
    // lower down while that place is taken.
    Light light;
    const Vector3D& from = lighting.SelectedLight().position;
    // Mirrored in x: a selected light at x 0.5, y 0.4 puts the new one at x -0.5, y 0.4, at the
    // same depth.
    light.position = Vector3D(-from.x, from.y, from.z);
    // Near the middle the mirrored place would almost cover the original, so the new light goes to
    // x 0.7 instead.
    if (std::fabs(from.x) < 0.2f)
        light.position.x = 0.7f;
    for (int tries = 0; tries < LightList::MaxLights; ++tries)
    {
        const Vector2D spot(light.position.x, light.position.y);
        // A negative result means no icon is at that spot. Otherwise the light moves down in steps
        // of 0.3, from y 0.4 to 0.1 to -0.2, and the limit on tries ends the search even if each
        // spot is taken.
        if (LightIcons::At(lighting.lights(), spot) < 0)
            break;
        light.position.y -= 0.3f;
    }
    const int index = lighting.lights().Add(light);
    // The index is negative when the light could not be added; the selection then stays as it was.
    if (index >= 0)
        Select(index);
    Changed();
}

void LightListWidget::DuplicateLight()
{
    if (!core)
        return;
    PreviewLighting& lighting = Lighting();
    const int index = lighting.lights().Duplicate(lighting.SelectedIndex());
    if (index < 0)
        return;
    // Beside the original, so both icons show.
    lighting.lights()[index].position.x += 0.2f;
    Select(index);
    Changed();
}

void LightListWidget::RemoveLight()
{
    if (!core)
        return;
    PreviewLighting& lighting = Lighting();
    // Read before the removal, since afterwards the same index refers to another light.
    const bool first = lighting.SelectedIndex() == 0;
    if (!lighting.lights().Remove(lighting.SelectedIndex()))
        return;
    // The light taking light 1's place stays at its Z, which light 1's drag and Z slider
    // take from the setting (a horizontal orbit's is a height of its own).
    if (first && lighting.animationType != HorizontalOrbit)
        lighting.lightZSetting = lighting.firstLight().position.z;
    // Removing the last row moves the selection up: with three lights and index 2 removed, two
    // remain and index 1 is selected. Otherwise the light that moved into the gap is selected.
    Select(std::min(lighting.SelectedIndex(), lighting.lights().Count() - 1));
    Changed();
}

void LightListWidget::Changed()
{
    core->GetLightingPreviewPointer()->RequestFrame();
}
