#pragma once

#include "util/FileStamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

class QTextCodec;

// A settings file held in memory as sorted groups of sorted key/value texts. Every
// entry operation works on the selected group; a changed object writes itself back
// when it is destroyed.
class RConfig
{
public:
    // Reads the file; a non-empty group is selected (and created when missing).
    // A null or empty codec name means the local 8-bit encoding.
    explicit RConfig(const QString& path, const char* codecName = nullptr, const QString& group = QString());
    ~RConfig();
    RConfig(const RConfig&) = delete;
    RConfig& operator=(const RConfig&) = delete;

    // Parses the file into the groups in memory; the last header read stays selected.
    void read();
    // Replaces the file as a whole (a non-empty newPath is adopted first), in the Unicode
    // encoding with byte-order mark that the file was read in, else in the codec; false when it
    // could not be written. An object without groups leaves the file alone and returns true.
    bool write(const QString& newPath = QString());
    // Writes the file only when an entry changed since it was read or written, so that a run
    // that changes nothing leaves it alone; true when nothing needed writing.
    bool writeChanges();
    // Re-reads the file, dropping unsaved changes, and selects group (or the former selection).
    void refresh(const QString& group = QString());
    // Removes all groups; the modified state is kept.
    void clear();

    QString path() const { return filePath; }
    bool isModified() const { return modified; }

    void setGroup(const QString& name);
    bool hasGroup(const QString& name) const;
    QStringList groupNames() const;
    int groupEntryCount() const;
    QStringList groupEntryKeys() const;
    void clearGroup();
    bool deleteEntry(const QString& key);

    // Values are trimmed; absent keys (or no selected group) give the default.
    QString getEntry(const QString& key, const QString& dflt = QString()) const;
    // The default, exactly as given, also for a present but empty value.
    QString getNonEmptyEntry(const QString& key, const QString& dflt = QString()) const;
    // Missing or empty values give the default; unconvertible text gives 0.
    int getIntEntry(const QString& key, int dflt = 0) const;
    double getFloatEntry(const QString& key, double dflt = 0.0) const;
    QStringList getListEntry(const QString& key, QChar separator) const;
    QStringList getListEntry(const QString& key, const QString& separator) const;
    QByteArray getByteArrayEntry(const QString& key, const QByteArray& dflt = QByteArray()) const;
    // The stored path when something exists there, else the default (both with "/").
    QString getFileEntry(const QString& key, const QString& dflt = QString()) const;

    // Line breaks in keys and values become blanks so that no text can add lines to the file.
    // Setting the value an entry has already changes nothing.
    void setEntry(const QString& key, const QString& value);
    void setEntry(const QString& key, const char* value);
    void setEntry(const QString& key, int value);
    void setEntry(const QString& key, double value);
    // Every item is followed by the separator.
    void setEntry(const QString& key, const QStringList& values, QChar separator);
    // Two lower-case hexadecimal digits per byte.
    void setEntry(const QString& key, const QByteArray& value);

    // Replaces before by after in the values of group (every group when empty);
    // returns the number of values changed.
    int replaceInValues(const QString& before, const QString& after, const QString& group = QString());

private:
    using Entries = std::map<QString, QString>;
    using Groups = std::map<QString, Entries>;

    const QString* findValue(const QString& key) const;
    bool storeValue(const QString& key, const QString& value);
    QTextCodec* configuredCodec() const;

    QString filePath;
    Groups groups;
    QString selectedGroupName;
    Groups::iterator selectedGroup;
    bool modified = false;
    char codecName[80] = {};
    // The encoding a byte-order mark chose when the file was read; null without one.
    QTextCodec* markedCodec = nullptr;
    // The file as the last read found it: a refresh of a file still in that state takes the groups
    // from here. A start refreshes the settings three times.
    FileStamp readStamp;
    Groups readGroups;
    QString lastHeaderRead;
    bool headerRead = false;
};
