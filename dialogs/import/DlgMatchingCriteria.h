#pragma once

#include "ui/RDialog.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RCollection;
class RSampleMatcher;

// How an import finds the target station of an import station, and (with a sample matcher, for
// merging and updating) the target sample of an import sample. The station criteria and the
// cruise aliases belong to the target collection's settings file, written on OK; the sample
// criteria go into the given matcher for this import only. Cancel changes nothing.
class DlgMatchingCriteria : public RDialog
{
    Q_OBJECT

public:
    // cruises: the target's cruise labels, sorted, offered as alias targets; primaryLabel: plain
    // text. Without a sample matcher the sample page is removed.
    DlgMatchingCriteria(QWidget* parent, RCollection* collection, RSampleMatcher* sampleMatcher,
                        const QStringList& cruises, const QString& primaryLabel);
    QString dialogName() const override { return QStringLiteral("DlgMatchingCriteria"); }

    // From the import file's cruise label to the target's, as edited so far.
    const QMap<QString, QString>& cruiseAliases() const { return aliases; }

public slots:
    void accept() override;
    void associateCruise();
    void cruiseChanged(const QString& cruise);
    void dfltSampleMatching();
    void dfltStationMatching();
    void enableControls();

private:
    struct Form
    {
        QTabWidget* tabWidget = nullptr;
        QWidget* stationPage = nullptr;
        QCheckBox* lonCheck = nullptr;
        QCheckBox* latCheck = nullptr;
        QCheckBox* timeCheck = nullptr;
        QCheckBox* cruiseCheck = nullptr;
        QCheckBox* stationCheck = nullptr;
        QCheckBox* typeCheck = nullptr;
        QCheckBox* edmoCheck = nullptr;
        QCheckBox* cdiCheck = nullptr;
        QDoubleSpinBox* lonTolSpin = nullptr;
        QDoubleSpinBox* latTolSpin = nullptr;
        QDoubleSpinBox* timeTolSpin = nullptr;
        QGroupBox* aliasGroup = nullptr;
        QLineEdit* aliasEdit = nullptr;
        QPushButton* associateButton = nullptr;
        QComboBox* cruiseCombo = nullptr;
        QPushButton* dfltStationButton = nullptr;
        QWidget* samplePage = nullptr;
        QLabel* explanationLabel = nullptr;
        QDoubleSpinBox* lbSpin = nullptr;
        QDoubleSpinBox* offSpin = nullptr;
        QDoubleSpinBox* facSpin = nullptr;
        QCheckBox* addNonMatchingCheck = nullptr;
        QPushButton* dfltSampleButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildStationPage();
    void buildSamplePage();

    Form form;
    RCollection* collection;
    RSampleMatcher* sampleMatcher;
    QMap<QString, QString> aliases;
};
