#pragma once

#include "TestPaths.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The prolog the program installs beside its documents.
inline QString prologPath()
{
    return installDir() + QStringLiteral("include/ZEVuduz4.ps");
}

// Runs Ghostscript (-dSAFER) on a document; the output of the interpreter in out. Fails the test
// when Ghostscript is not installed or ends with an error.
inline bool runGhostscript(const QStringList& arguments, QByteArray* out = nullptr)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) {
        ADD_FAILURE() << "Ghostscript (gs) is not installed";
        return false;
    }
    QProcess process;
    process.start(gs, QStringList({"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"}) + arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "Ghostscript did not finish";
        return false;
    }
    const QByteArray output = process.readAllStandardOutput();
    if (out)
        *out = output;
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    EXPECT_TRUE(ok) << output.toStdString() << process.readAllStandardError().toStdString();
    return ok;
}

// The document's first page as Ghostscript paints it on A4 at 72 dpi, beside the document; a null
// image (and a failed test) when Ghostscript fails.
inline QImage renderA4(const QString& path)
{
    const QString png = path + QStringLiteral(".png");
    if (!runGhostscript({"-sDEVICE=png16m", "-r72", "-sPAPERSIZE=a4", "-sOutputFile=" + png, path}))
        return QImage();
    return QImage(png);
}
