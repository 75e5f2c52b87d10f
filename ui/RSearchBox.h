#pragma once

#include <QString>
#include <QList>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// The search field above lists and tables: a line edit, an indicator button that also clears
// the text, and two arrows that step through the matches. It searches nothing itself: the owner
// listens to the text, counts the matches, reports them with setMatchCount and moves between
// them when an arrow is clicked.
// The rows an owner's search found, in row order, and the one shown; next and previous wrap
// around and give -1 when nothing matched.
struct RSearchMatches
{
    QList<int> rows;
    int position = -1;

    void clear()
    {
        rows.clear();
        position = -1;
    }
    // The first match, shown; -1 for none.
    int first()
    {
        position = rows.isEmpty() ? -1 : 0;
        return rows.value(0, -1);
    }
    int next()
    {
        if (rows.isEmpty())
            return -1;
        position = (position + 1) % rows.size();
        return rows.at(position);
    }
    int previous()
    {
        if (rows.isEmpty())
            return -1;
        if (position <= 0)
            position = rows.size();
        return rows.at(--position);
    }
};

class RSearchBox : public QWidget
{
    Q_OBJECT

public:
    explicit RSearchBox(QWidget* parent = nullptr);
    ~RSearchBox() override;

    QString searchText() const;
    // Owners call it after every search, also for an empty text, where the count is ignored.
    void setMatchCount(int count);
    // Empties the text, announced as any change of it.
    void clear();

signals:
    void searchTextChanged(const QString& searchText);
    void nextMatchClicked();
    void previousMatchClicked();

public slots:
    void textChanged(const QString& text);
    void clearClicked();
    void nextMatch();
    void previousMatch();

private:
    struct Form
    {
        QHBoxLayout* horizontalLayout = nullptr;
        QLineEdit* lineEdit = nullptr;
        QPushButton* pushButton = nullptr;
        QPushButton* pbPrevious = nullptr;
        QPushButton* pbNext = nullptr;
    };
    std::unique_ptr<Form> form;
    QString shownIcon;
};
