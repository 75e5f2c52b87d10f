#pragma once

#include "drawing/DrawingCodes.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class RGazetteer;
class RMainWindowServices;
class RView;

// Switches the current view's gazetteer on or off and sets it up: the database (a ".gzt" file of
// the user directory's "gazetteers/"), the features drawn (name contains, type is) and the marker
// size and colour. OK says what it will do: "Switch On" without a gazetteer, "Update" after a change
// and "Switch Off" without one. Setting one up stores its file, colour and size in the program
// settings' group "Gazetteer", where a view without a gazetteer takes them from.
class DlgSetGazetteer : public RDialog
{
    Q_OBJECT

public:
    explicit DlgSetGazetteer(RMainWindowServices* mainWindow);
    QString dialogName() const override { return QStringLiteral("DlgSetGazetteer"); }

public slots:
    void accept() override;
    // The feature types of the chosen database, "(any)" selected; the name text emptied.
    void newDataBase();
    void propChanged();

private:
    struct Form
    {
        QComboBox* ComboBox1 = nullptr;
        QLineEdit* LineEdit1 = nullptr;
        QComboBox* ComboBox2 = nullptr;
        QDoubleSpinBox* symbolSize = nullptr;
        QComboBox* ComboBox3 = nullptr;
        QPushButton* PushButton1 = nullptr;
        QPushButton* PushButton2 = nullptr;
    };
    // The database's path in the user directory's "gazetteers/".
    QString databasePath(const QString& fileName) const;

    Form form;
    RView* view = nullptr;
    // The view's gazetteer, taken afresh whenever the view makes a new one; null for none.
    RGazetteer* gazetteer = nullptr;
    bool hadGazetteer = false;
    // As found at opening: the database's file name with ".gzt", "(any)" for no type filter.
    QString databaseFile;
    QString nameFilter;
    QString typeFilter;
    SymbolType symbolType = stSquare;
    int color = 6;
    double size = 0.8;
    QList<int> colorIds;
    // The captions follow the edits only once the form is filled.
    bool ready = false;
    bool changed = false;
};
