#pragma once

#include <QObject>
#include <QString>

#include <vector>

class RMainWindowServices;
class RSection;

// Gives a map window's section a new definition from a ".sec" file or from points clicked on the
// map. The previous section is kept in a temporary copy first, so that a failed load or a
// cancelled definition puts it back. One loader at a time; it deletes itself when done.
class RSectionLoader : public QObject
{
    Q_OBJECT
public:
    // 0 interactive definition started, 1 read from the file, 2 not read but the previous section
    // restored, 3 not read and nothing restored. 2 without main window or section, or while another
    // loader is at work (nothing changes then).
    static int load(RMainWindowServices* mainWindow, RSection* section, const QString& path, bool interactive);
    int doLoad(const QString& path, bool interactive);
    ~RSectionLoader() override;

    // The loader at work; null when none.
    static RSectionLoader* secLoader;

    RMainWindowServices* mainWindow = nullptr;
    RSection* section = nullptr;
    QString tmpFile;
    double savedXLength = 0;
    double savedXOffset = 0;
    double savedYLength = 0;
    double savedYOffset = 0;

public slots:
    // Completes an interactive definition and deletes the loader.
    void setSection(QObject* tool, double* lon, double* lat, int n);

private:
    RSectionLoader(RMainWindowServices* mainWindow, RSection* section);
    // The previous section from the temporary copy, with its own file path and modified flag.
    bool restorePrevious();
    void finished();

    std::vector<double> xs;
    std::vector<double> ys;
    QString previousPath;
    bool previousModified = false;
};
