#pragma once

#include "ui/RDialog.h"

#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// Whether to define a new view of a netCDF file or to reuse a saved one, whose emulation then
// replaces the set-up wizard. Accepted only with a saved view, the chosen file being the views
// directory and the entry; it stays empty otherwise.
class DlgSelectNcEmulation : public RDialog
{
    Q_OBJECT

public:
    DlgSelectNcEmulation(RMainWindowServices* parent, const QStringList& viewFiles, const QString& viewsDir,
                         QString* chosenFile);
    QString dialogName() const override { return QStringLiteral("DlgSelectNcEmulation"); }

public slots:
    void accept() override;
    void newSelection(QListWidgetItem* item);

public:
    struct Form
    {
        QRadioButton* newButton = nullptr;
        QRadioButton* existingButton = nullptr;
        QListWidget* viewList = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;

private:
    void buildForm();

    QString viewsDir;
    QString* chosenFile;
};
