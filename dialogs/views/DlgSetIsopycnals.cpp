#include "dialogs/views/DlgSetIsopycnals.h"

#include "datawindows/RDataWindow.h"
#include "dialogs/views/FormWidgets.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DlgSetIsopycnals::DlgSetIsopycnals(RMainWindowServices* mainWindow, RDataWindow* dataWindow, const QString& folder)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), window(dataWindow), directory(folder)
{
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgSetIsopycnals"));
    setWindowTitle(QStringLiteral("Isopycnal Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* group = named(new QGroupBox(QStringLiteral("Properties"), this), "groupBox1");
    auto* grid = new QGridLayout(group);
    form.LineEdit1 = named(new QLineEdit(group), "LineEdit1");
    form.colorCB = named(new QComboBox(group), "colorCB");
    form.widthCB = named(new QComboBox(group), "widthCB");
    form.styleCB = named(new QComboBox(group), "styleCB");
    grid->addWidget(buddyLabel(group, QStringLiteral("Reference &pressure [dbar]"), "TextLabel1", form.LineEdit1), 0,
                    0);
    grid->addWidget(buddyLabel(group, QStringLiteral("Line &color"), "TextLabel2", form.colorCB), 1, 0);
    grid->addWidget(buddyLabel(group, QStringLiteral("Line &width"), "TextLabel2_2", form.widthCB), 2, 0);
    grid->addWidget(buddyLabel(group, QStringLiteral("Line &style"), "TextLabel2_3", form.styleCB), 3, 0);
    grid->addWidget(form.LineEdit1, 0, 1);
    grid->addWidget(form.colorCB, 1, 1);
    grid->addWidget(form.widthCB, 2, 1);
    grid->addWidget(form.styleCB, 3, 1);
    form.cbDoDraw = named(new QCheckBox(QStringLiteral("Draw isopycnals"), group), "cbDoDraw");
    grid->addWidget(form.cbDoDraw, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);

    form.TextLabel3 = named(new QLabel(QStringLiteral("Isopycnals can be drawn if Practical Salinity is on X and "
                                                      "Potential Temperature is on Y, or if Absolute Salinity is on X "
                                                      "and Conservative Temperature is on Y."),
                                       this),
                            "TextLabel3");
    form.TextLabel3->setWordWrap(true);
    layout->addWidget(form.TextLabel3);

    const ButtonRow buttons = okCancelRow(this);
    form.PBOK = named(buttons.ok, "PBOK");
    form.PBCancel = named(buttons.cancel, "PBCancel");
    layout->addLayout(buttons.layout);
    connect(form.PBOK, &QPushButton::clicked, this, &DlgSetIsopycnals::accept);
    connect(form.PBCancel, &QPushButton::clicked, this, &DlgSetIsopycnals::reject);

    if (window)
        window->isopycnalProperties(draw, refPressure, color, lineWidth, lineStyle);
    form.LineEdit1->setText(QString::number(refPressure, 'g', 6));
    form.LineEdit1->selectAll();
    const RColorScale* scale = window ? &window->colorScale : nullptr;
    colorIds = setupColorCB(form.colorCB, scale, 0, 31, 0, 0, 1, color);
    // Windows of view files carry colours beyond the 32 offered; an untouched box keeps them.
    keepStoredColor(form.colorCB, colorIds, scale, color);
    setupLineWidthCB(form.widthCB, 0, lineWidth);
    setupLineStyleCB(form.styleCB, 0, lineStyle);
    form.cbDoDraw->setChecked(draw);
}

void DlgSetIsopycnals::accept()
{
    if (!window) {
        reject();
        return;
    }
    int changes = 0;
    // Text that is no number keeps the pressure.
    const double pressure = toDouble(form.LineEdit1->text(), refPressure);
    if (pressure != refPressure) {
        refPressure = pressure;
        ++changes;
    }
    const int newColor = colorIds.value(form.colorCB->currentIndex(), color);
    if (newColor != color) {
        color = newColor;
        ++changes;
    }
    const auto width = LineWidth(form.widthCB->currentIndex());
    if (width != lineWidth) {
        lineWidth = width;
        ++changes;
    }
    const auto style = LineStyle(form.styleCB->currentIndex());
    if (style != lineStyle) {
        lineStyle = style;
        ++changes;
    }
    const bool drawn = form.cbDoDraw->isChecked();
    if (drawn == draw && changes == 0) {
        reject();
        return;
    }
    draw = drawn;
    window->setIsopycnalProperties(draw, refPressure, color, lineWidth, lineStyle);
    window->erase();
    RDialog::accept();
}
