#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>

#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RMainWindowServices;
class RSection;

// The section's name, coordinate kind, bathymetry source, mean band width in km and bathymetry
// colour. Every width change draws the band of that width over the map on the canvas at once;
// Cancel leaves the last band there until the next redraw. OK sets *okPressed (when given) even
// when nothing changed, which ends Rejected; a change goes to the section and ends Accepted.
class DlgSectionProp : public RDialog
{
    Q_OBJECT

public:
    DlgSectionProp(RMainWindowServices* mainWindow, RSection* section, bool* okPressed);
    QString dialogName() const override { return QStringLiteral("DlgSectionProp"); }

    // The bathymetry radio buttons and the file name from the working bathymetry name.
    void setBathyControls();

public slots:
    void accept() override;
    void processBrowse();
    // Draws the band of that width (km) over the map's kept picture.
    void processWidth(double km);

private:
    struct Form
    {
        QLabel* TextLabel1 = nullptr;
        QLineEdit* LineEdit1 = nullptr;
        QRadioButton* rbDistance = nullptr;
        QRadioButton* rbLongitude = nullptr;
        QRadioButton* rbLatitude = nullptr;
        QRadioButton* rbTime = nullptr;
        QRadioButton* rbNoBathy = nullptr;
        QRadioButton* rbBotDepthBathy = nullptr;
        QRadioButton* rbFileBathy = nullptr;
        QLineEdit* leFileBathy = nullptr;
        QPushButton* pbBrowse = nullptr;
        QDoubleSpinBox* sbWidth = nullptr;
        QComboBox* cbBathyCol = nullptr;
        QPushButton* PushButton1 = nullptr;
        QPushButton* PushButton2 = nullptr;
    };
    Form form;
    RSection* section;
    bool* okPressed;
    // As read from the section; the width in units of RSection::secWidthCnvFac km.
    QString filePath;
    QString name;
    int coordinateKind = 0;
    QString bathymetryName;
    int bathymetryColor = 0;
    double width = 0;
    // What sbWidth showed at opening: an untouched box keeps the section's width, however small.
    double shownWidthKm = 0;
    // Changed by Browse and by accept.
    QString workingBathymetryName;
    QList<int> colorIds;
    // The band outline of the preview, 2 n + 1 points for n nodes.
    std::vector<double> bandX;
    std::vector<double> bandY;
};
