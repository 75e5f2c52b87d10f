#pragma once

#include "collection/QELSampleFilter.h"
#include "util/RConfig.h"

#include <QList>
#include <QString>
#include <QVector>

class RCollection;
class RMainWindowServices;
class RView;

// The steps the station export commands of the collection manager share: the export directory
// remembered in the collection's settings ("ExportDir" of the group "Recent"), the save dialog
// started there, the valid stations of the current view, the choice of the extended meta
// variables, the optional export sample filter, the origin record of the written stations and
// the success message. One object lives for one command; the settings file is written when it
// goes, and only when the directory was stored.
class RExportCommand
{
public:
    // The collection must be open; the view may be none (no valid station then).
    RExportCommand(RMainWindowServices* window, RCollection* collection, RView* view);

    // The station ids of the current view's map window, in list order.
    const QVector<int>& stationIds() const { return ids; }
    int stationCount() const { return ids.size(); }
    // "ExportDir" when it names something that exists, else the collection's directory.
    QString startDirectory() const;
    // The save dialog (mode 3, asking before a file is replaced) in the start directory with the
    // default name; false when cancelled.
    bool chooseFile(const QString& caption, const QString& filter, const QString& defaultName, QString& path);
    // The directory of the chosen file becomes "ExportDir".
    void rememberDirectory(const QString& path);
    // With extended meta variables the multiple choice "Select Extended Metadata Variables for
    // Export" over their labels, all preselected; without any, nothing is asked and the list is
    // empty. False when cancelled.
    bool chooseExtendedMetaVars(QList<int>& chosen);
    // The stored data variables with data at a valid station, and the primary variable, ascending.
    QList<int> dataVarPreselection();
    // The multiple choice over the stored and derived data variables starting at preselected;
    // false when cancelled.
    bool chooseDataVars(const QString& title, const QList<int>& preselected, QList<int>& chosen);
    // "Export Sample Filter Settings" on an empty filter (both pages); true when the user
    // accepted a changed filter, which filter then holds. Cancelling leaves the export unfiltered.
    bool chooseSampleFilter(QELSampleFilter& filter);
    // The record of the stations' origin: logMessage of the action with "source: " and the
    // collection's signature.
    QString historyRecord(const QString& action) const;
    // The application name, version, bit width and platform.
    QString softwareText() const;
    // "%1 station(s) exported to file: \n\n%2", with the path shortened to 90 characters.
    void reportExported(const QString& caption, int count, const QString& path);
    // The collection's settings file, for the dialogs that keep entries there; "Recent" is
    // selected unless a dialog selected another group.
    RConfig& settingsFile() { return settings; }
    // Whether a file can be written at the path, tried the way the writers write, leaving nothing.
    static bool canCreate(const QString& path);
    // The same, giving the system's error number of the refusal; 0 when the file can be written.
    static int creationError(const QString& path);
    // Why a file could not be made (creating) or written, in the user's words: the disk full, the
    // folder not writable or missing, the file in use; with the system's own text.
    static QString writeFailureText(const QString& path, int error, bool creating);
    // The warning box of a file that could not be made or written.
    void reportWriteFailure(const QString& caption, const QString& path, int error, bool creating);

private:
    RMainWindowServices* window;
    RCollection* collection;
    RView* view;
    RConfig settings;
    QVector<int> ids;
};
