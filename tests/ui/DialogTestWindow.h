#pragma once

#include "app/RCanvas.h"

#include "ScriptedWindow.h"

#include <QStringList>
#include <QWidget>

// A main window with a widget and an offscreen canvas, installed for its lifetime, recording the
// help and viewer requests.
class DialogTestWindow : public ScriptedWindow
{
public:
    DialogTestWindow()
    {
        widget = &main;
        RMainWindowServices::install(this);
    }
    ~DialogTestWindow() override { RMainWindowServices::install(nullptr); }

    RCanvas* canvas() override { return &canvasWidget; }
    bool canvasHighlight() override { return canvasWidget.highlightCurrent; }
    void setCanvasHighlight(bool on) override
    {
        canvasWidget.highlightCurrent = on;
        canvasWidget.update();
    }
    void spawnHelp(const QString& topic) override { helpTopics << topic; }
    bool spawnViewer(const QString& path, bool createIfMissing) override
    {
        viewed << QStringLiteral("%1 %2").arg(path).arg(createIfMissing);
        return true;
    }

    QWidget main;
    RCanvas canvasWidget {nullptr, 400, 300};
    QStringList helpTopics;
    QStringList viewed;
};
