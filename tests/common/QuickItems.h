#pragma once
// Finding and clicking the named items of a Qt Quick window, for the window tests and the
// screenshot programs.
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

namespace QuickItems {

// Searches the visual tree below `root`: items a Repeater, a list or a Loader made have a parent
// item but no QObject parent, so findChild misses them.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The item of `window` with the object name `name`: its QObject children first, then its visual
// tree. Null when there is none.
inline QQuickItem *item(QQuickWindow *window, const QString &name)
{
    if (!window)
        return nullptr;
    if (auto *found = window->findChild<QQuickItem *>(name))
        return found;
    return findItem(window->contentItem(), name);
}

// A left click in the middle of `target`, as a user makes it.
inline void clickCentre(QQuickWindow *window, QQuickItem *target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF centre(target->width() / 2, target->height() / 2);
    QTest::mouseClick(window, Qt::LeftButton, modifiers, target->mapToScene(centre).toPoint());
}

} // namespace QuickItems
