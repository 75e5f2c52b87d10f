#include "app/RTextSize.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QVector>
#include <QWidget>

#include <memory>

namespace {

// The widget classes a platform theme may give a font of its own (a desktop's menu or small
// font): each keeps its family and style and takes the size.
const char* const themedClasses[] = {"QMenu",
                                     "QMenuBar",
                                     "QMenuItem",
                                     "QMessageBox",
                                     "QLabel",
                                     "QTipLabel",
                                     "QStatusBar",
                                     "QMdiSubWindowTitleBar",
                                     "QDockWidgetTitle",
                                     "QPushButton",
                                     "QCheckBox",
                                     "QRadioButton",
                                     "QToolButton",
                                     "QAbstractItemView",
                                     "QListView",
                                     "QHeaderView",
                                     "QListBox",
                                     "QComboMenuItem",
                                     "QComboLineEdit",
                                     "QSmallFont",
                                     "QMiniFont"};

bool hasSizeOfItsOwn(const QWidget* w)
{
    // Qt's font dialog measures its sample by the sample's own font.
    return w->testAttribute(Qt::WA_SetFont) && (w->font().resolve() & QFont::SizeResolved) != 0
        && w->objectName() != QLatin1String("qt_fontDialog_sampleEdit");
}

void giveSize(QWidget* w, int points)
{
    if (!hasSizeOfItsOwn(w) || w->font().pointSize() == points)
        return;
    QFont font = w->font();
    font.setPointSize(points);
    w->setFont(font);
}

// Gives the size to a widget as soon as its code gives it a font with a size of its own, so that
// the code measuring the font right after (a list's height for its rows) measures the size shown.
class FontWatch : public QObject
{
public:
    explicit FontWatch(int& points) : points(points) { }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange && object->isWidgetType())
            giveSize(static_cast<QWidget*>(object), points);
        return false;
    }

private:
    const int& points;
};

struct State
{
    int points = 0;
    const void* owner = nullptr;
    QFont platform;
    // The classes that had a font other than the application's when a size was first set.
    QVector<QPair<QByteArray, QFont>> classFonts;
    std::unique_ptr<FontWatch> watch;
};

State& state()
{
    static State s;
    return s;
}

void rememberPlatformFonts(State& s)
{
    s.platform = QApplication::font();
    s.classFonts.clear();
    for (const char* name : themedClasses) {
        const QFont font = QApplication::font(name);
        if (font != s.platform || font.resolve() != s.platform.resolve())
            s.classFonts.append({QByteArray(name), font});
    }
}

void restorePlatformFonts(State& s)
{
    s.watch.reset();
    // Setting the application's font empties the table of class fonts.
    QApplication::setFont(s.platform);
    for (const auto& entry : qAsConst(s.classFonts))
        QApplication::setFont(entry.second, entry.first.constData());
    s.points = 0;
    s.owner = nullptr;
}

} // namespace

void RTextSize::setPointSize(int points, const void* owner)
{
    State& s = state();
    if (points <= 0) {
        if (s.points > 0)
            restorePlatformFonts(s);
        return;
    }
    s.owner = owner;
    if (points == s.points)
        return;
    if (s.points <= 0)
        rememberPlatformFonts(s);
    s.points = points;
    for (const auto& entry : qAsConst(s.classFonts)) {
        QFont font = entry.second;
        font.setPointSize(points);
        QApplication::setFont(font, entry.first.constData());
    }
    QFont font = s.platform;
    font.setPointSize(points);
    // Every widget without a font of its class's own, those that exist and those made later.
    QApplication::setFont(font, "QWidget");
    if (!s.watch) {
        s.watch = std::make_unique<FontWatch>(s.points);
        qApp->installEventFilter(s.watch.get());
    }
    for (QWidget* w : QApplication::allWidgets())
        giveSize(w, points);
}

void RTextSize::release(const void* owner)
{
    State& s = state();
    if (s.points > 0 && s.owner == owner)
        restorePlatformFonts(s);
}

int RTextSize::pointSize()
{
    return state().points;
}

QFont RTextSize::platformFont()
{
    const State& s = state();
    return s.points > 0 ? s.platform : QApplication::font();
}
