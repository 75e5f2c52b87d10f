#pragma once

#include "TestFiles.h"
#include "drawing/RPostscript.h"

#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An open portrait document with a one-line stand-in prolog; body() closes it and returns what
// was written between the page set-up and the page end.
class PostscriptBody
{
public:
    PostscriptBody() : savedPreamble(RPostscript::preamble())
    {
        EXPECT_TRUE(dir.isValid());
        const QString prologue = dir.filePath("prolog.ps");
        writeFile(prologue, "%prolog\n");
        RPostscript::setPreamble(prologue);
        path = dir.filePath("out.ps");
        EXPECT_EQ(ps.openFile(path, true, QRect(QPoint(0, 100), QPoint(100, 0)), 1, false), QEL::NoErr);
    }
    ~PostscriptBody() { RPostscript::setPreamble(savedPreamble); }

    QByteArray body()
    {
        EXPECT_EQ(ps.close(), QEL::NoErr);
        const QByteArray bytes = fileBytes(path);
        const int start = bytes.indexOf('\n', bytes.indexOf("/nativeFont")) + 1;
        return bytes.mid(start, bytes.lastIndexOf("%<Document=") - start);
    }

    RPostscript ps;

private:
    QString savedPreamble;
    QTemporaryDir dir;
    QString path;
};
