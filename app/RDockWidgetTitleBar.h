#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class RDockWidget;
class RSearchBox;

// The title of a dock window in place of the standard one: its title text with the station's
// history as tool tip and, for the current-sample dock only, a search box.
class RDockWidgetTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit RDockWidgetTitleBar(RDockWidget* dock);
    ~RDockWidgetTitleBar() override;

    void setTexts(const QString& text);
    void setToolTips(const QString& toolTip);
    QString text() const;
    QString toolTip() const;
    QLabel* titleLabel() const { return label; }
    // Null for every dock but the current-sample dock.
    RSearchBox* searchBox() const { return search; }

public slots:
    // Right clicks on the bar open no menu.
    void doNothing() { }

private:
    QLabel* label = nullptr;
    RSearchBox* search = nullptr;
};
