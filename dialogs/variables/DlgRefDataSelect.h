#pragma once

#include "ui/RDialog.h"

#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class RField;

// One gridded field of a reference data set: a directory with a descriptive text file, whose
// first line names the set, and a layout file (".oal") per field. The fields with a title are
// listed; the current one's layout is read into the caller's field, so that after the dialog the
// field holds the layout of the path returned.
class DlgRefDataSelect : public RDialog
{
    Q_OBJECT

public:
    // dataSetName (may be null) receives the descriptive file's first line at once; layoutPath
    // (may be null) receives, when accepted, the directory and the chosen layout's base name.
    DlgRefDataSelect(RMainWindowServices* parent, const QString& descriptivePath, RField* field,
                     QString* dataSetName, QString* layoutPath);
    QString dialogName() const override { return QStringLiteral("DlgRefDataSelect"); }

    // Without a listed layout: a warning, and rejected without showing the dialog.
    int exec() override;
    // Reads the current item's layout into the field and shows its titles.
    void updateControls();
    QStringList layoutNames() const { return names; }

public slots:
    void accept() override;
    void processLB();

private:
    struct Form
    {
        QListWidget* listWidget = nullptr;
        QLineEdit* xEdit = nullptr;
        QLineEdit* yEdit = nullptr;
        QLineEdit* zEdit = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    RField* field;
    QString* layoutPath;
    QString dir;
    QStringList names;
};
