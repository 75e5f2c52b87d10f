#pragma once

#include "ui/RDialog.h"

class QCheckBox;
class QRadioButton;

// Page orientation, fitting to the page and the collection stamp of an EPS file. The caller's
// flags hold the presets and receive the choices when accepted; Cancel writes nothing. The help
// button shows only with a main window.
class DlgPSSettings : public RDialog
{
    Q_OBJECT
public:
    DlgPSSettings(QWidget* parent, bool* portrait, bool* fitToPage, bool* showCollectionInfo);
    QString dialogName() const override { return QStringLiteral("DlgPSSettings"); }
    void accept() override;

    bool* portrait;
    bool* fitToPage;
    bool* showCollectionInfo;

private:
    QRadioButton* portraitButton = nullptr;
    QRadioButton* landscapeButton = nullptr;
    QCheckBox* fitBox = nullptr;
    QCheckBox* infoBox = nullptr;
};
