/*
 * Lets the user edit one section of a map and see the band width drawn while choosing it. The
 * constructor builds the controls, reads the section's values once and fills the controls from
 * them. Browse and the bathymetry buttons work on a copy of the bathymetry name, while each width
 * change goes through processWidth straight to the map's canvas without touching the section.
 * accept reads the controls, compares them with the values read at opening and hands the whole set
 * to the section when something differs.
 */
#include "dialogs/views/DlgSectionProp.h"

#include "dialogs/views/FormWidgets.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RDrawingSurface.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Stands in the place of a file path and is written to the section as its bathymetry name, so
// changing the text would stop stored names from matching in setBathyControls.
const QString noBathymetry = QStringLiteral("(none)");

// The second name that is no chosen file; accept also falls back to it when the file path does not
// lead to a file.
QString stationDepths()
{
    return QString::fromLatin1(RSection::dfltBathymetryName);
}

} // namespace

DlgSectionProp::DlgSectionProp(RMainWindowServices* mainWindow, RSection* target, bool* okPressedOut)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), section(target), okPressed(okPressedOut)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgSectionProp"));
    setWindowTitle(QStringLiteral("Section Properties"));
    const int nodes = section ? section->nodeCount : 0;
    // Sized once for the node count at opening: 3 nodes give 7 points. Without a section or nodes
    // one element remains, which processWidth takes as nothing to draw. constructPolygon writes
    // through the raw pointers, so the section must not gain nodes while the dialog is open.
    bandX.assign(size_t(2 * nodes + 1), 0.0);
    bandY.assign(size_t(2 * nodes + 1), 0.0);

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    form.TextLabel1 = named(new QLabel(QStringLiteral("&Section Name: "), this), "TextLabel1");
    form.LineEdit1 = named(new QLineEdit(this), "LineEdit1");
    form.TextLabel1->setBuddy(form.LineEdit1);
    nameRow->addWidget(form.TextLabel1);
    nameRow->addWidget(form.LineEdit1, 1);
    layout->addLayout(nameRow);

    auto* coordinates = named(new QGroupBox(QStringLiteral("Section Coordinate"), this), "GroupBox1");
    auto* coordinateRow = new QHBoxLayout(coordinates);
    form.rbDistance = named(new QRadioButton(QStringLiteral("Distance [km]"), coordinates), "rbDistance");
    form.rbLongitude = named(new QRadioButton(QStringLiteral("Longitude"), coordinates), "rbLongitude");
    form.rbLatitude = named(new QRadioButton(QStringLiteral("Latitude"), coordinates), "rbLatitude");
    form.rbTime = named(new QRadioButton(QStringLiteral("Time"), coordinates), "rbTime");
    for (QRadioButton* button : {form.rbDistance, form.rbLongitude, form.rbLatitude, form.rbTime})
        coordinateRow->addWidget(button);
    layout->addWidget(coordinates);

    auto* bathymetry = named(new QGroupBox(QStringLiteral("Bathymetry"), this), "GroupBox3");
    auto* bathymetryGrid = new QGridLayout(bathymetry);
    form.rbNoBathy = named(new QRadioButton(QStringLiteral("No bathymetry"), bathymetry), "rbNoBathy");
    form.rbBotDepthBathy
        = named(new QRadioButton(QStringLiteral("Station bottom depth"), bathymetry), "rbBotDepthBathy");
    form.rbFileBathy = named(new QRadioButton(QStringLiteral("&File"), bathymetry), "rbFileBathy");
    form.leFileBathy = named(new QLineEdit(bathymetry), "leFileBathy");
    form.pbBrowse = named(new QPushButton(QStringLiteral("Browse"), bathymetry), "pbBrowse");
    // Push buttons in a QDialog are auto-default, so without this Enter in a line edit could open
    // the file dialog.
    form.pbBrowse->setAutoDefault(false);
    bathymetryGrid->addWidget(form.rbNoBathy, 0, 0, 1, 3);
    bathymetryGrid->addWidget(form.rbBotDepthBathy, 1, 0, 1, 3);
    bathymetryGrid->addWidget(form.rbFileBathy, 2, 0);
    bathymetryGrid->addWidget(form.leFileBathy, 2, 1);
    bathymetryGrid->addWidget(form.pbBrowse, 2, 2);
    bathymetryGrid->setColumnStretch(1, 1);
    layout->addWidget(bathymetry);

    auto* lowerRow = new QHBoxLayout;
    auto* widthGroup = named(new QGroupBox(QStringLiteral("Mean Width"), this), "GroupBox2");
    auto* widthLayout = new QHBoxLayout(widthGroup);
    form.sbWidth = doubleSpinBox(widthGroup, "sbWidth", 0.01, 100000, 5, 2, QStringLiteral(" km"));
    widthLayout->addWidget(form.sbWidth);
    auto* colorGroup = named(new QGroupBox(QStringLiteral("Bathymetry Color"), this), "gbBathyColor");
    auto* colorLayout = new QHBoxLayout(colorGroup);
    form.cbBathyCol = named(new QComboBox(colorGroup), "cbBathyCol");
    colorLayout->addWidget(form.cbBathyCol);
    lowerRow->addWidget(widthGroup, 1);
    lowerRow->addWidget(colorGroup, 1);
    layout->addLayout(lowerRow);

    const ButtonRow buttons = okCancelRow(this);
    form.PushButton1 = named(buttons.ok, "PushButton1");
    form.PushButton2 = named(buttons.cancel, "PushButton2");
    layout->addLayout(buttons.layout);
    connect(form.PushButton1, &QPushButton::clicked, this, &DlgSectionProp::accept);
    connect(form.PushButton2, &QPushButton::clicked, this, &DlgSectionProp::reject);
    connect(form.pbBrowse, &QPushButton::clicked, this, &DlgSectionProp::processBrowse);
    // Connected before the width is set below, because that first setValue is what draws the
    // opening band.
    connect(form.sbWidth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &DlgSectionProp::processWidth);

    // Fills the six members that accept later compares with; without a section they keep their
    // defaults.
    if (section)
        section->properties(filePath, name, coordinateKind, bathymetryName, bathymetryColor, width);
    form.LineEdit1->setText(name);
    form.LineEdit1->selectAll();
    workingBathymetryName = bathymetryName;
    setBathyControls();

    // The order is the section's coordinate kind, 0 to 3, and must match the numbers accept
    // assigns. A kind outside that range checks no button.
    QRadioButton* const kinds[] = {form.rbDistance, form.rbLongitude, form.rbLatitude, form.rbTime};
    if (coordinateKind >= 0 && coordinateKind < 4)
        kinds[coordinateKind]->setChecked(true);

    // Draws the first band unless the box stays at its minimum.
    form.sbWidth->setValue(myround(width * RSection::secWidthCnvFac, 2));
    // Read back from the box instead of reusing the computed value, since the box may limit it. A
    // width of 0.004 km rounds to 0 and shows as the minimum 0.01; comparing with 0.01 lets accept
    // see that the user changed nothing.
    shownWidthKm = form.sbWidth->value();

    RMapWindow* map = section ? section->owner() : nullptr;
    const RColorScale* scale = map ? &map->colorScale : nullptr;
    // Holds the colour id for each combo item, so that accept can turn the selected index back
    // into a colour.
    colorIds = setupColorCB(form.cbBathyCol, scale, 0, 31, 0, 0, 1, bathymetryColor);
    // Sections of view files carry colours beyond the 32 offered; an untouched box keeps them.
    keepStoredColor(form.cbBathyCol, colorIds, scale, bathymetryColor);

    // Cleared here and set in accept, so Cancel leaves it false.
    if (okPressed)
        *okPressed = false;
}

// Derives the radio buttons from workingBathymetryName, so set that name before calling. The line
// edit gets just the file name; the full path stays in workingBathymetryName.
void DlgSectionProp::setBathyControls()
{
    const bool none = workingBathymetryName == noBathymetry;
    const bool stations = workingBathymetryName == stationDepths();
    // One of the three calls passes true. Qt ignores unchecking the checked button of an exclusive
    // group, so it is the newly checked button that clears the old one.
    form.rbNoBathy->setChecked(none);
    form.rbBotDepthBathy->setChecked(stations);
    form.rbFileBathy->setChecked(!none && !stations);
    if (!none && !stations)
        form.leFileBathy->setText(QFileInfo(workingBathymetryName).fileName());
}

void DlgSectionProp::processBrowse()
{
    QString path = workingBathymetryName;
    // The two special names are no paths, so the file dialog then starts at a default grid file
    // under the user directory. A file chosen earlier is offered again.
    if (path == noBathymetry || path == stationDepths())
        path = (parentWindow ? parentWindow->userDirectory() : QString())
            + QStringLiteral("bathymetry/GEBCO_2014_6x6min_Global.nc");
    if (!getFileNameDlg(parentWindow, QStringLiteral("Select Bathymetry File..."), 1,
                        QStringLiteral("Supported Files (*.nc *.gob)"), QString(), path, true, QString()))
        return;
    // Reached after a file was chosen; cancelling leaves the name and buttons as they were. The
    // new name is neither special name, so setBathyControls moves the selection to File.
    workingBathymetryName = path;
    setBathyControls();
}

// Previews a width without storing it: the outline is computed into bandX and bandY and painted
// over a fresh copy of the map. It also runs during construction, so it relies on the section and
// the band arrays alone.
void DlgSectionProp::processWidth(double km)
{
    RMapWindow* map = section ? section->owner() : nullptr;
    RDrawingSurface* canvas = map ? map->canvas() : nullptr;
    if (!canvas || bandX.size() < 3)
        return;
    const int n = section->constructPolygon(km, bandX.data(), bandY.data());
    QPainter* painter = canvas->painter();
    // The map's kept picture is transparent where the map draws nothing: the canvas background goes
    // under it first, so that the band drawn before does not show through.
    painter->fillRect(map->RGObject::boundingRect, canvas->backgroundColor);
    // Must come after the background and before the band, which it would otherwise cover.
    static_cast<RGObject*>(map)->paint(painter, nullptr, nullptr);
    // The block ends the clip's lifetime before the canvas is refreshed.
    if (n > 0) {
        // Within the plot area, as the map draws its band.
        RClipSwitcher clip(map, painter, true, nullptr);
        section->drawPolygon(painter, nullptr, bandX.data(), bandY.data(), n);
    }
    canvas->refresh();
}

void DlgSectionProp::accept()
{
    const QString newName = form.LineEdit1->text();
    // The checked button wins over the working name: after browsing to a file, choosing "No
    // bathymetry" still stores "(none)". Checking File without ever browsing leaves a special
    // name, which is normally no file, so station depths are used. A stored path whose file is
    // gone also becomes station depths and then counts as a change.
    if (form.rbNoBathy->isChecked())
        workingBathymetryName = noBathymetry;
    else if (form.rbBotDepthBathy->isChecked())
        workingBathymetryName = stationDepths();
    else if (form.rbFileBathy->isChecked() && !QFileInfo(workingBathymetryName).isFile())
        workingBathymetryName = stationDepths();
    // Same numbering as the kinds array in the constructor; 0 is distance and also the result when
    // no button is checked.
    int kind = 0;
    if (form.rbLongitude->isChecked())
        kind = 1;
    else if (form.rbLatitude->isChecked())
        kind = 2;
    else if (form.rbTime->isChecked())
        kind = 3;
    const double km = form.sbWidth->value();
    // An exact comparison of doubles works here because both values were read from the same box.
    const bool widthChanged = km != shownWidthKm;
    // With no item selected the index is -1, for which QList::value returns the stored colour.
    const int color = colorIds.value(form.cbBathyCol->currentIndex(), bathymetryColor);
    if (okPressed)
        *okPressed = true;
    // Compares against the values read at opening, so an edit that was undone by hand counts as no
    // change.
    if (!section
        || (newName == name && workingBathymetryName == bathymetryName && kind == coordinateKind && !widthChanged
            && color == bathymetryColor)) {
        reject();
        return;
    }
    // A changed width goes from km back to section units. An untouched one is passed on exactly:
    // 12.3456 km shows as 12.35, and converting that back would alter the section although the
    // user edited only its name.
    section->setProperties(filePath, newName, kind, workingBathymetryName, color,
                           widthChanged ? km / RSection::secWidthCnvFac : width);
    RDialog::accept();
}
