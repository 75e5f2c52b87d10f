#pragma once

#include "ui/RUserDrawnWidget.h"

#include <QDialog>

class QFrame;
class QPushButton;
class RMainWindowServices;

// A fixed-size modal page showing one user-drawn result under the caller's title, with "Save As"
// for an image or PostScript file of it. The data object stays the caller's and must outlive the
// page.
class DlgCustomPage : public QDialog
{
    Q_OBJECT
public:
    DlgCustomPage(QWidget* parent, RMainWindowServices* mainWindow, const QString& title,
                  RUserDrawnWidget::UDWType kind, void* data);
    ~DlgCustomPage() override;

    // Runs the page modally through the main window, which tests and batch runs answer; without
    // one as a plain modal dialog. Returns what QDialog::exec returns.
    int run();
    RUserDrawnWidget* page() const { return widget; }

public slots:
    // Asks for the file (and, for raster formats, the resolution) and writes the page there; the
    // resolution and the file are remembered on success.
    void processSaveAs();

private:
    // The canvas's width in pixels; 0 without a canvas.
    int canvasWidth() const;

    RMainWindowServices* mainWindow;
    QFrame* Frame1 = nullptr;
    QPushButton* PBSaveAs = nullptr;
    QPushButton* PBOK = nullptr;
    RUserDrawnWidget* widget = nullptr;
};
