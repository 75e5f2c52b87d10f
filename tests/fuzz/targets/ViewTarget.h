#pragma once

#include "FuzzTarget.h"

#include "app/RCanvas.h"
#include "datawindows/RDataWindow.h"
#include "views/RView.h"
#include "views/ViewDocTestCollection.h"

#include <memory>

// A main window whose message boxes and questions are answered at once, drawing on the process's canvas.
class FuzzViewWindow : public viewdoctest::Window
{
public:
    RCanvas* canvas() override { return &fuzz::canvas(); }
};

// A view of a small in-memory collection (3 data variables, 2 stations) laid out by a template.
struct FuzzView
{
    FuzzView() : view(std::make_unique<RView>(&window, &data.collection, "$TwoPickWin$")) { }
    // The bytes as a file of the collection's views folder.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = data.views(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    // Every data window drawn onto the canvas as a repaint draws it (the map is left out: it would
    // fetch tiles).
    void render()
    {
        for (int id = 1; id <= view->dataWins.size(); ++id)
            view->paint(id, true);
    }

    viewdoctest::Collection data;
    FuzzViewWindow window;
    std::unique_ptr<RView> view;
};
