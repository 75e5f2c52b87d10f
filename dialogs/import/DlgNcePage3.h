#pragma once

#include <QList>
#include <QWidget>

class DlgNcEmulation;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class RCollection;
class RImporter;
class RNetCdfFileReader;

// The wizard's third step: the primary variable, along which a station's samples run. A
// one-dimensional variable off the longitude and latitude dimensions, the decimal date/time of
// the file's time variable, or a dummy with one sample per station; the most plausible is
// preselected.
class DlgNcePage3 : public QWidget
{
    Q_OBJECT

public:
    explicit DlgNcePage3(DlgNcEmulation* wizard);

    // The ranking key of the candidates: the smallest negative one is preselected.
    double candidateKey(int varIndex) const;

public slots:
    void lbCoordinates(QListWidgetItem* item);
    void useCoordinate();
    void useDmy();
    void useTime();

public:
    struct Form
    {
        QLabel* heading = nullptr;
        QLabel* listCaption = nullptr;
        QListWidget* candidateList = nullptr;
        QRadioButton* selectedButton = nullptr;
        QRadioButton* timeButton = nullptr;
        QRadioButton* dummyButton = nullptr;
    };
    Form form;
    // Per row, the variable shown there.
    QList<int> rowVariables;

private:
    void buildForm();
    void check(QRadioButton* button);

    DlgNcEmulation* wizard;
    RCollection* collection;
    RImporter* importer;
    RNetCdfFileReader* reader;
};
