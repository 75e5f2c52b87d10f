#pragma once

#include "maps/RMapLayer.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class RMapWindow;

// The layers of one layer set of a station map: which layer files of the series are drawn, and
// with which line width, style and colours. Every button edits a working copy; OK writes it into
// the caller's set only after at least one add, removal or reset, and otherwise ends rejected.
class DlgComposeMapLayers : public RDialog
{
    Q_OBJECT

public:
    DlgComposeMapLayers(QWidget* parent, RMapWindow* mapWindow, RMapLayerSet* layerSet, const QString& seriesDir,
                        const QString& title);
    QString dialogName() const override { return QStringLiteral("DlgComposeMapLayers"); }

    // Shows the settings of the one selected layer in the boxes and selects its file; with none
    // or several selected, the set's reset settings.
    void updateAvailable();
    // The Selected list anew from the working set, in drawing order.
    void updateAlready();

public slots:
    void accept() override;
    void processAdd();
    void processDelete();
    void processSelected();
    void setDefaults();

private:
    struct Form
    {
        QGroupBox* gbSelected = nullptr;
        QListWidget* lbSelected = nullptr;
        QPushButton* pbDefaults = nullptr;
        QPushButton* pbAdd = nullptr;
        QPushButton* pbRemove = nullptr;
        QGroupBox* gbAvailable = nullptr;
        QListWidget* lbAvailable = nullptr;
        QGroupBox* gbLine = nullptr;
        QComboBox* cbLineWidth = nullptr;
        QComboBox* cbLineStyle = nullptr;
        QComboBox* cbLineColor = nullptr;
        QGroupBox* gbFill = nullptr;
        QComboBox* cbFillColor = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    // The colour of the box's current item; the shown colour when the box has none.
    static int chosenColor(const QComboBox* box, const QList<int>& colors, int shown);

    Form form;
    RMapWindow* mapWindow;
    RMapLayerSet* callerSet;
    RMapLayerSet workingSet;
    RMapLayerSet::ID setId;
    int changeCount = 0;
    int actionCount = 0;
    QList<int> lineColors;
    QList<int> fillColors;
    // The settings of the layer last shown by updateAvailable (automatic colours when none was);
    // a box without a current entry adds these.
    int lineWidth = RMapLayer::dfltLineWidth;
    int lineStyle = RMapLayer::dfltLineStyle;
    int lineColor = -2;
    int fillColor = -2;
};
