#pragma once

#include "ui/RDialog.h"

class QTableWidget;
class RMainWindowServices;
class RPixmapWidget;

// The about box: a picture, ten rows of version and installation facts, and their copy as plain
// text on the clipboard.
class DlgQELVersion : public RDialog
{
    Q_OBJECT
public:
    // picturePath: the about picture; one that cannot be read leaves its frame empty.
    DlgQELVersion(RMainWindowServices* mainWindow, const QString& picturePath);
    QString dialogName() const override { return QStringLiteral("DlgQELVersion"); }

public slots:
    // The name, the organisation domain, the copyright notice, an empty line and one
    // "label:\tvalue" line per row; the dialog stays open.
    void clipboardCopy();

private:
    QTableWidget* table = nullptr;
    RPixmapWidget* picture = nullptr;
};
