#pragma once

#include "ui/RDialog.h"

#include <QString>
#include <QStringList>

class QComboBox;

// "Legend text": a text for all features of a file, or the attribute of the file's metadata that
// gives each feature its legend. The first item of the editable list is the own text; typing
// replaces the current item.
class DlgLegendText : public RDialog
{
public:
    // what names the features in the label.
    DlgLegendText(QWidget* parent, const QString& what, const QStringList& attributes);
    QString dialogName() const override { return QStringLiteral("DlgLegendText"); }
    void accept() override;

    static constexpr const char* ownTextItem = "<Your own legend text>";

    // Set when accepted: the chosen attribute, -1 for the own text; the text of the first item.
    int attributeIndex = -1;
    QString text;

private:
    QComboBox* choices = nullptr;
};
