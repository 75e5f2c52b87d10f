#pragma once

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

// The framed two-row legend below an expression field: "Operands:" and "Operators:" beside their
// lists, which wrap. Each editor gives its own texts.
inline QFrame* expressionLegend(QWidget* parent, const char* operands, const char* operators)
{
    auto* legend = new QFrame(parent);
    legend->setObjectName(QStringLiteral("legendFrame"));
    legend->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(legend);
    const char* const captions[] = {"Operands:", "Operators:"};
    const char* const texts[] = {operands, operators};
    for (int r = 0; r < 2; ++r) {
        auto* caption = new QLabel(QLatin1String(captions[r]), legend);
        auto* text = new QLabel(QLatin1String(texts[r]), legend);
        text->setWordWrap(true);
        grid->addWidget(caption, r, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(text, r, 1);
    }
    grid->setColumnStretch(1, 1);
    return legend;
}
