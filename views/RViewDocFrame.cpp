#include "views/RViewDoc.h"

#include "app/RDerivedVarServices.h"
#include "collops/RCollection.h"
#include "views/RView.h"

#include <QMetaEnum>

const QStringList RViewDoc::supportedVersionList {
    QStringLiteral("0.9"),  QStringLiteral("0.10"), QStringLiteral("0.11"), QStringLiteral("0.12"),
    QStringLiteral("0.13"), QStringLiteral("0.14"), QStringLiteral("0.15"), QStringLiteral("0.16"),
    QStringLiteral("0.17"), QStringLiteral("0.18"), QStringLiteral("0.19"), QStringLiteral("0.20")};

QString RViewDoc::viewTemplateName(ViewTemplateID id)
{
    return QString::fromLatin1(QMetaEnum::fromType<ViewTemplateID>().valueToKey(id));
}

QDomDocument RViewDoc::toDomDocument(RView* view)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"")));
    QDomElement root = document.createElement(QStringLiteral("View"));
    root.setAttribute(QStringLiteral("collection"),
                      view && view->collection ? view->collection->name() : QString());
    root.setAttribute(QStringLiteral("xview"), supportedVersionList.last());
    document.appendChild(root);
    return document;
}

bool RViewDoc::fromDomDocument(RView* view, const QDomDocument& document, bool modify)
{
    (void)view;
    (void)document;
    (void)modify;
    return true;
}

bool RViewDoc::isValidXViewDocument(const QDomDocument& document, RDerivedVarServices* mainWindow)
{
    const QString title = QStringLiteral("Loading View") + QChar(0x2026);
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("View") || !root.hasAttribute(QStringLiteral("xview"))) {
        if (mainWindow)
            mainWindow->showMessageBox(title, QStringLiteral("Unsupported file."), QString(), QMessageBox::Warning);
        return false;
    }
    if (!supportedVersionList.contains(root.attribute(QStringLiteral("xview")))) {
        if (mainWindow)
            mainWindow->showMessageBox(title,
                                       QStringLiteral("Unsupported view version.\n\n"
                                                      "Installing the latest QEL release may solve this problem."),
                                       QString(), QMessageBox::Warning);
        return false;
    }
    return true;
}

bool RViewDoc::loadView(RView* view, const QString& viewSpec, bool interactive)
{
    (void)viewSpec;
    (void)interactive;
    if (!view)
        return false;
    view->resetHistory(false);
    view->setModified(false);
    return true;
}

bool RViewDoc::loadViewLiteral(RView* view, const QString& text)
{
    if (!view)
        return false;
    QDomDocument document;
    if (!document.setContent(text) || !isValidXViewDocument(document, nullptr))
        return false;
    fromDomDocument(view, document, false);
    view->resetHistory(false);
    view->setModified(false);
    return true;
}

bool RViewDoc::loadTemplateView(RView* view, ViewTemplateID id)
{
    if (!view || id < FullScreenMap || viewTemplateName(id).isEmpty())
        return false;
    view->resetHistory(false);
    view->setModified(true);
    return true;
}
