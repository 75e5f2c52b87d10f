#pragma once

#include "datawindows/RVarIdentifier.h"
#include "drawing/RProjector.h"
#include "ui/RDialog.h"
#include "util/QEL.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RCollection;
class RDataWindow;

// One axis of a data window: its range, projection (X and Y only), tic mark and label intervals and
// the position of the axis or, for Z, of the colour bar. OK writes straight into the window, its
// drawing window and its projector, and ends the run accepted only when something changed, so that
// the caller counts a change only then. Cancel writes nothing.
class DlgAxisProperties : public RDialog
{
    Q_OBJECT

public:
    // The collection is kept for the caller's sake; the window stays the caller's.
    DlgAxisProperties(QWidget* parent, RCollection* collection, RDataWindow* window, RProjector::AxisID axis);
    QString dialogName() const override { return QStringLiteral("DlgAxisProperties"); }

    RDataWindow* dataWindow() const { return window; }
    RProjector::AxisID axis() const { return axisId; }

public slots:
    void accept() override;

private:
    struct Form
    {
        QLabel* tlCaption = nullptr;
        QLabel* tlMin = nullptr;
        QLineEdit* leMin = nullptr;
        QLabel* tlMax = nullptr;
        QLineEdit* leMax = nullptr;
        QLabel* tlProjection = nullptr;
        QComboBox* cbProjection = nullptr;
        QLabel* tlTic = nullptr;
        QLineEdit* leTic = nullptr;
        QLabel* tlLabel = nullptr;
        QLineEdit* leLabel = nullptr;
        QLabel* tlPosition = nullptr;
        QComboBox* cbPosition = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    // A window drawn in a map projection has its projection set with the map.
    bool isMapProjected() const;

    Form form;
    RCollection* collection;
    RDataWindow* window;
    RProjector::AxisID axisId;
    RVarIdentifier identifier;
    QList<RProjector::ProjectionType> projections;
    // The bounds as the fields show them (read back), so that an untouched field is no change.
    double shownMin = QEL::missDOUBLE;
    double shownMax = QEL::largeDOUBLE;
    // The stored intervals and the texts that show them: an untouched field keeps its interval.
    double ticInterval = QEL::largeDOUBLE;
    double labelInterval = QEL::largeDOUBLE;
    QString ticText;
    QString labelText;
};
