#pragma once

#include <QString>
#include <QStringList>

// The messages of a multi-step operation as lines "<prefix>\t<text>", with the prefixes
// "" (plain), "INFO:", "WARNING:" and "ERROR:", counted by kind and appendable to a log file.
class RMessageList
{
public:
    enum MsgType { Plain = 0, Info = 1, Warning = 2, Error = 3 };

    RMessageList() = default;

    void clear();
    void appendMsg(const QString& text, MsgType type);
    void appendInfoMsg(const QString& text) { appendMsg(text, Info); }
    void appendWarningMsg(const QString& text) { appendMsg(text, Warning); }
    void appendErrorMsg(const QString& text) { appendMsg(text, Error); }
    // Number of lines that contain text anywhere.
    int count(const QString& text, Qt::CaseSensitivity cs) const;
    // First line that the next prefixLastMessages prefixes; -1 means the next line appended.
    void setPrefixStartIndex(int index);
    // Puts prefix in front of every line since the prefix start, which then moves to the end.
    void prefixLastMessages(const QString& prefix);
    // Appends all lines to a UTF-8 text file, created when missing; nothing when there are none.
    // False when the file could not be written.
    bool appendMessagesToFile(const QString& path) const;

    int warningCount() const { return warnings; }
    int errorCount() const { return errors; }

    QStringList lines;

private:
    int warnings = 0;
    int errors = 0;
    int prefixStart = 0;
};
