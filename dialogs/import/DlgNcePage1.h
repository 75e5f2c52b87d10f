#pragma once

#include <QList>
#include <QWidget>

class DlgNcEmulation;
class QLabel;
class QListWidget;
class QPushButton;
class RCollection;
class RImporter;
class RNetCdfFileReader;

// The wizard's first step: the dimensions taking part in the emulation, and the variables they
// leave usable. At most one dimension per coordinate role is preselected, the most used one.
class DlgNcePage1 : public QWidget
{
    Q_OBJECT

public:
    explicit DlgNcePage1(DlgNcEmulation* wizard);

    void updateControls();

public slots:
    void ncdimListClicked();
    void showInfo();

public:
    struct Form
    {
        QLabel* heading = nullptr;
        QLabel* dimensionCaption = nullptr;
        QListWidget* dimensionList = nullptr;
        QLabel* countLabel = nullptr;
        QPushButton* headerButton = nullptr;
        QLabel* variableCaption = nullptr;
        QListWidget* variableList = nullptr;
    };
    Form form;

private:
    void buildForm();

    DlgNcEmulation* wizard;
    RCollection* collection;
    RImporter* importer;
    RNetCdfFileReader* reader;
    // Per row, the dimension shown there.
    QList<int> rowDimensions;
};
