/*
 * Lets the user switch the current view's gazetteer on, change it or switch it off, all through
 * one OK button. The constructor takes its values from the view's gazetteer, or from the program
 * settings when there is none, and fills the controls from them. After an edit propChanged
 * compares the controls with those opening values and labels the button; accept chooses its action
 * by the same two flags, hadGazetteer and changed. Nothing reaches the view or the settings before
 * accept.
 */
#include "dialogs/views/DlgSetGazetteer.h"

#include "dialogs/views/FormWidgets.h"
#include "drawing/RDrawingSurface.h"
#include "gobjects/RGazetteer.h"
#include "maps/RMapWindow.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString anyType = QStringLiteral("(any)");
const QString suffix = QStringLiteral(".gzt");
const QString settingsGroup = QStringLiteral("Gazetteer");
const QString fileKey = QStringLiteral("GazetteerFile");
const QString colorKey = QStringLiteral("GazetteerMarkerColor");
const QString sizeKey = QStringLiteral("GazetteerMarkerSize");
const double dfltMarkerSize = 0.8;

// Null for a null view, for a view without a gazetteer and for an object of another type, so
// callers need only one test.
RGazetteer* gazetteerOf(RView* view)
{
    return view ? dynamic_cast<RGazetteer*>(view->gazetteer) : nullptr;
}

// The run's one program settings object on the group; null without one.
RConfig* gazetteerSettings(RMainWindowServices* window)
{
    RConfig* settings = window ? window->programSettings() : nullptr;
    // The group stays selected on the shared object after the return, so keys are read and written
    // right after this call.
    if (settings)
        settings->setGroup(settingsGroup);
    return settings;
}

} // namespace

// Builds and connects the controls first, then loads the values. The signals that loading sets off
// reach propChanged too early and are held back there by ready.
DlgSetGazetteer::DlgSetGazetteer(RMainWindowServices* mainWindow)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr)
{
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgSetGazetteer"));
    setWindowTitle(QStringLiteral("Gazetteer Settings"));
    auto* layout = new QVBoxLayout(this);

    auto* database = named(new QGroupBox(QStringLiteral("Database"), this), "GroupBox1");
    auto* databaseLayout = new QVBoxLayout(database);
    form.ComboBox1 = named(new QComboBox(database), "ComboBox1");
    databaseLayout->addWidget(form.ComboBox1);
    layout->addWidget(database);

    auto* features = named(new QGroupBox(QStringLiteral("Feature Selection"), this), "GroupBox2");
    auto* featureGrid = new QGridLayout(features);
    form.LineEdit1 = named(new QLineEdit(features), "LineEdit1");
    form.ComboBox2 = named(new QComboBox(features), "ComboBox2");
    featureGrid->addWidget(buddyLabel(features, QStringLiteral("&Name contains ..."), "TextLabel1", form.LineEdit1), 0,
                           0);
    featureGrid->addWidget(form.LineEdit1, 0, 1);
    featureGrid->addWidget(buddyLabel(features, QStringLiteral("&Type is ..."), "TextLabel2", form.ComboBox2), 1, 0);
    featureGrid->addWidget(form.ComboBox2, 1, 1);
    featureGrid->setColumnStretch(1, 1);
    layout->addWidget(features);

    auto* marker = named(new QGroupBox(QStringLiteral("Marker Style"), this), "GroupBox3");
    auto* markerGrid = new QGridLayout(marker);
    form.symbolSize = doubleSpinBox(marker, "symbolSize", 0.1, 3, 0.1, 1, QStringLiteral(" [mm]"));
    form.ComboBox3 = named(new QComboBox(marker), "ComboBox3");
    markerGrid->addWidget(buddyLabel(marker, QStringLiteral("&Size"), "TextLabel3", form.symbolSize), 0, 0);
    markerGrid->addWidget(buddyLabel(marker, QStringLiteral("&Color"), "TextLabel4", form.ComboBox3), 0, 1);
    markerGrid->addWidget(form.symbolSize, 1, 0);
    markerGrid->addWidget(form.ComboBox3, 1, 1);
    layout->addWidget(marker);

    const ButtonRow buttons = okCancelRow(this);
    form.PushButton1 = named(buttons.ok, "PushButton1");
    form.PushButton2 = named(buttons.cancel, "PushButton2");
    layout->addLayout(buttons.layout);

    // Slots run in the order of connection: newDataBase must reset the type list and the name
    // before propChanged compares them. The activated signal comes only from the user, so the
    // constructor has to call newDataBase itself.
    connect(form.ComboBox1, QOverload<int>::of(&QComboBox::activated), this, &DlgSetGazetteer::newDataBase);
    connect(form.ComboBox1, QOverload<int>::of(&QComboBox::activated), this, &DlgSetGazetteer::propChanged);
    connect(form.ComboBox2, QOverload<int>::of(&QComboBox::activated), this, &DlgSetGazetteer::propChanged);
    connect(form.ComboBox3, QOverload<int>::of(&QComboBox::activated), this, &DlgSetGazetteer::propChanged);
    connect(form.LineEdit1, &QLineEdit::textChanged, this, &DlgSetGazetteer::propChanged);
    connect(form.symbolSize, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &DlgSetGazetteer::propChanged);
    connect(form.PushButton1, &QPushButton::clicked, this, &DlgSetGazetteer::accept);
    connect(form.PushButton2, &QPushButton::clicked, this, &DlgSetGazetteer::reject);

    view = parentWindow ? parentWindow->currentView() : nullptr;
    gazetteer = gazetteerOf(view);
    hadGazetteer = gazetteer != nullptr;
    if (gazetteer) {
        QString path;
        gazetteer->attributes(path, nameFilter, typeFilter, symbolType, color, size);
        // Only the file name is kept, because the database list is compared by name, without a
        // directory.
        databaseFile = QFileInfo(path).fileName();
        // An empty filter means every type; it is held as the text of the first list item so that
        // propChanged can compare it directly. accept turns it back.
        if (typeFilter.isEmpty())
            typeFilter = anyType;
    } else {
        databaseFile = QStringLiteral("GazetteerGEBCO.gzt");
        if (RConfig* settings = gazetteerSettings(parentWindow)) {
            databaseFile = settings->getEntry(fileKey, databaseFile);
            color = settings->getIntEntry(colorKey, color);
            size = settings->getFloatEntry(sizeKey, dfltMarkerSize);
        }
        // Written as a negation so that a NaN from the settings also falls back to the default, as
        // does any size below the box's minimum.
        if (!(size >= 0.1))
            size = dfltMarkerSize;
        typeFilter = anyType;
    }

    // Exactly ".gzt", so that an item's text and ".gzt" name its file.
    const QStringList files
        = QDir(databasePath(QString()))
              .entryList({QStringLiteral("*") + suffix}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    // Stays at the first item when the wanted file is not in the directory.
    int selected = 0;
    for (const QString& file : files) {
        if (file == databaseFile)
            selected = form.ComboBox1->count();
        // "GazetteerGEBCO.gzt" is listed as "GazetteerGEBCO"; the suffix is put back wherever the
        // item is used as a file.
        form.ComboBox1->addItem(file.left(file.size() - suffix.size()));
    }
    if (form.ComboBox1->count() > 0)
        form.ComboBox1->setCurrentIndex(selected);
    // Has to come before the filters are set, since it empties the name field and puts the type
    // back to "(any)".
    newDataBase();
    const int type = form.ComboBox2->findText(typeFilter, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (type >= 0)
        form.ComboBox2->setCurrentIndex(type);
    form.LineEdit1->setText(nameFilter);
    form.symbolSize->setValue(size);
    const RColorScale* scale = view && view->mapWin ? &view->mapWin->colorScale : nullptr;
    // colorIds runs parallel to the items: the id at the current index is the chosen colour.
    colorIds = setupColorCB(form.ComboBox3, scale, 0, 31, 1, 0, 1, color);
    // A colour of a view file beyond the 32 offered would otherwise read as "(none)" and as a change.
    keepStoredColor(form.ComboBox3, colorIds, scale, color);

    // From here on edits count; the call below gives the button its first label.
    ready = true;
    changed = false;
    propChanged();
}

// No separator is inserted after the user directory, so that has to end with one. An empty file
// name gives the directory itself.
QString DlgSetGazetteer::databasePath(const QString& fileName) const
{
    return (parentWindow ? parentWindow->userDirectory() : QString()) + QStringLiteral("gazetteers/") + fileName;
}

// Filters of the previous database are dropped. With no database to select, "(any)" remains the
// only type.
void DlgSetGazetteer::newDataBase()
{
    form.ComboBox2->clear();
    form.ComboBox2->addItem(anyType);
    if (form.ComboBox1->currentIndex() >= 0)
        form.ComboBox2->addItems(RGazetteer::typeList(databasePath(form.ComboBox1->currentText() + suffix)));
    form.ComboBox2->setCurrentIndex(0);
    form.LineEdit1->clear();
}

void DlgSetGazetteer::propChanged()
{
    if (!ready)
        return;
    // Without a gazetteer at opening there is nothing to compare with, and accept does not look at
    // changed in this case.
    if (!hadGazetteer) {
        changed = false;
        form.PushButton1->setText(QStringLiteral("Switch On"));
        return;
    }
    // The tolerance absorbs floating-point noise: a step from 0.8 to 0.9 counts, a rounding
    // difference does not. With no colour selected, value() falls back to the opening colour,
    // which reads as unchanged.
    changed = (form.ComboBox1->currentIndex() >= 0 && form.ComboBox1->currentText() + suffix != databaseFile)
        || form.ComboBox2->currentText() != typeFilter || form.LineEdit1->text() != nameFilter
        || std::fabs(form.symbolSize->value() - size) > 0.01
        || colorIds.value(form.ComboBox3->currentIndex(), color) != color;
    form.PushButton1->setText(changed ? QStringLiteral("Update") : QStringLiteral("Switch Off"));
}

void DlgSetGazetteer::accept()
{
    if (!view) {
        reject();
        return;
    }
    // An untouched dialog means Switch Off; the early return leaves the stored settings as they
    // were.
    if (hadGazetteer && !changed) {
        view->setGazetteer(QString());
        gazetteer = nullptr;
        RDialog::accept();
        return;
    }
    const QString file = form.ComboBox1->currentText() + suffix;
    // A change of filter or marker alone keeps the loaded gazetteer. The index test prevents a
    // bare ".gzt" from being opened when the list is empty.
    if (form.ComboBox1->currentIndex() >= 0 && (!gazetteer || file != databaseFile)) {
        // The view deletes the gazetteer it had; the new one, or none for a file without features.
        view->setGazetteer(databasePath(file));
        gazetteer = gazetteerOf(view);
    }
    if (gazetteer) {
        const int markerColor = colorIds.value(form.ComboBox3->currentIndex(), color);
        const double markerSize = form.symbolSize->value();
        const QString type = form.ComboBox2->currentText();
        // Erasing comes first, while the object still holds the attributes it was drawn with.
        gazetteer->erase();
        gazetteer->setAttributes(form.LineEdit1->text(), type.contains(anyType) ? QString() : type, stSquare,
                                 markerColor, markerSize);
        RDrawingSurface* canvas = view->canvas();
        gazetteer->clear(canvas ? canvas->painter() : nullptr);
        // Reached only with a gazetteer in place, so a file that gave none is not remembered. The
        // name and type filters are not stored.
        if (RConfig* settings = gazetteerSettings(parentWindow)) {
            settings->setEntry(fileKey, QFileInfo(gazetteer->fileName).fileName());
            settings->setEntry(colorKey, markerColor);
            settings->setEntry(sizeKey, markerSize);
        }
    }
    RDialog::accept();
}
