/*
 * Builds a one-row search field and passes news between its widgets and its owner. Edits and
 * button clicks reach the slots here and leave as signals; the owner does the searching and
 * answers through setMatchCount, which picks the indicator's icon and shows or hides the arrows.
 * No count is kept, so the display stays as the last call left it until the owner reports again.
 */
#include "ui/RSearchBox.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QSize buttonSize(24, 22);

QPushButton* addButton(QWidget* parent, QHBoxLayout* layout, const char* name, const QString& icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(buttonSize);
    button->setIconSize(buttonSize);
    button->setIcon(QIcon(icon));
    layout->addWidget(button);
    return button;
}

} // namespace

// The form holds plain pointers: the widgets are children of this box, so QWidget deletes them,
// after the form itself is gone.
RSearchBox::RSearchBox(QWidget* parent) : QWidget(parent), form(new Form)
{
    setObjectName(QStringLiteral("RSearchBox"));
    setWindowTitle(QStringLiteral("RSearchBox"));
    resize(299, 24);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setMinimumSize(185, 22);
    setMaximumSize(QWIDGETSIZE_MAX, 46);
    setBaseSize(0, 22);
    setStyleSheet(QStringLiteral("border-color: rgb(255, 255, 255);"));

    form->horizontalLayout = new QHBoxLayout(this);
    form->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    form->horizontalLayout->setContentsMargins(0, 0, 0, 0);

    form->lineEdit = new QLineEdit(this);
    form->lineEdit->setObjectName(QStringLiteral("lineEdit"));
    form->lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    form->lineEdit->setMinimumSize(70, 22);
    form->lineEdit->setMaximumHeight(22);
    form->lineEdit->setBaseSize(200, 22);
    form->lineEdit->setFrame(false);
    form->lineEdit->setAutoFillBackground(false);
    form->horizontalLayout->addWidget(form->lineEdit);

    // Must name the icon the button really starts with, because setMatchCount skips loading when
    // the name is unchanged.
    shownIcon = QStringLiteral(":/black_magnifying_glass.png");
    form->pushButton = addButton(this, form->horizontalLayout, "pushButton", shownIcon);
    form->pbPrevious = addButton(this, form->horizontalLayout, "pbPrevious", QStringLiteral(":/black_previous.png"));
    form->pbNext = addButton(this, form->horizontalLayout, "pbNext", QStringLiteral(":/black_next.png"));
    form->pbPrevious->hide();
    form->pbNext->hide();

    connect(form->lineEdit, &QLineEdit::textChanged, this, &RSearchBox::textChanged);
    connect(form->pushButton, &QPushButton::clicked, this, &RSearchBox::clearClicked);
    connect(form->pbNext, &QPushButton::clicked, this, &RSearchBox::nextMatch);
    connect(form->pbPrevious, &QPushButton::clicked, this, &RSearchBox::previousMatch);
}

RSearchBox::~RSearchBox() = default;

QString RSearchBox::searchText() const
{
    return form->lineEdit->text();
}

void RSearchBox::setMatchCount(int count)
{
    // Stepping needs at least two matches. With "ab" typed, a count of 3 gives arrows and the
    // black cross, 1 the black cross alone, 0 the red cross; with no text even a count of 3 gives
    // the magnifying glass and no arrows.
    const bool arrows = !searchText().isEmpty() && count >= 2;
    form->pbPrevious->setVisible(arrows);
    form->pbNext->setVisible(arrows);
    QString icon = QStringLiteral(":/black_magnifying_glass.png");
    if (!searchText().isEmpty())
        icon = count >= 1 ? QStringLiteral(":/black_x.png") : QStringLiteral(":/red_x.png");
    // Loading the icon again on every refill of a dock was a tenth of a step.
    if (icon != shownIcon) {
        shownIcon = icon;
        form->pushButton->setIcon(QIcon(icon));
    }
}

void RSearchBox::clear()
{
    // The line edit reports the change itself, so searchTextChanged follows from here too;
    // clearing an empty field emits nothing.
    form->lineEdit->clear();
}

void RSearchBox::textChanged(const QString& text)
{
    emit searchTextChanged(text);
}

void RSearchBox::clearClicked()
{
    form->lineEdit->clear();
}

void RSearchBox::nextMatch()
{
    emit nextMatchClicked();
}

void RSearchBox::previousMatch()
{
    emit previousMatchClicked();
}
