// The command line: the options, the file argument and the batch-mode flag.

#include "app/RMainWindow.h"

#include "import/RImporter.h"
#include "util/RFileType.h"

#include <QFileInfo>

RMainWindow::CommandLine RMainWindow::parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    const int n = arguments.size();
    for (int i = 1; i < n; ++i) {
        const QString& arg = arguments[i];
        const bool hasValue = i + 1 < n;
        if (arg == QLatin1String("-q")) {
            line.quit = true;
        } else if (arg == QLatin1String("-x") || arg == QLatin1String("-access") || arg == QLatin1String("-port")
                   || arg == QLatin1String("-admin_password") || arg == QLatin1String("-view")) {
            // An option whose value is missing is ignored.
            if (!hasValue)
                continue;
            const QString value = arguments[++i];
            if (arg == QLatin1String("-x")) {
                line.commandFile = value;
            } else if (arg == QLatin1String("-access")) {
                if (value == QLatin1String("ReadOnly"))
                    line.access = QEL::ReadOnly;
            } else if (arg == QLatin1String("-port")) {
                bool ok = false;
                const uint port = value.toUInt(&ok);
                if (ok)
                    line.port = quint16(port & 0xffffu);
            } else if (arg == QLatin1String("-admin_password")) {
                line.adminPassword = value;
            } else {
                line.viewSpec = value.startsWith(QLatin1Char('$')) ? value : QFileInfo(value).absoluteFilePath();
            }
        } else {
            line.file = QFileInfo(arg).absoluteFilePath();
        }
    }
    return line;
}

bool RMainWindow::processCommandLine(const QStringList& arguments, quint16& port, QString& adminPassword)
{
    const CommandLine line = parseCommandLine(arguments);
    // The port and the password go back to the caller only; neither is logged, stored or shown.
    port = line.port;
    adminPassword = line.adminPassword;
    bool quitRequested = false;
    QString file = line.file;
    // A file argument beside a command file is not opened.
    if (!line.commandFile.isEmpty()) {
        cmdFileFailed = !processCommandFile(line.commandFile, &quitRequested, true);
        file.clear();
    }
    if (!file.isEmpty()) {
        const RFileType type(file);
        if (type.isCollection() || type.isNetCDF())
            openCollectionFile(file, line.viewSpec, line.access);
        else if (RImporter::importActionForFileType(type) != -1)
            openDataFile(file);
    }
    return quitRequested || line.quit;
}
