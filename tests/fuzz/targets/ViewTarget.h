#pragma once

#include "FuzzTarget.h"

#include "views/RView.h"
#include "views/ViewDocTestCollection.h"

#include <memory>

// A view of a small in-memory collection (3 data variables, 2 stations) laid out by a template,
// with a main window whose message boxes and questions are answered at once.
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

    viewdoctest::Collection data;
    viewdoctest::Window window;
    std::unique_ptr<RView> view;
};
