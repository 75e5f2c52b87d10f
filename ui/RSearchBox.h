#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// The search field above lists and tables: a line edit, an indicator button that also clears
// the text, and two arrows that step through the matches. It searches nothing itself: the owner
// listens to the text, counts the matches, reports them with setMatchCount and moves between
// them when an arrow is clicked.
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
};
