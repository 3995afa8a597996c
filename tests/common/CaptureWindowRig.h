#pragma once
// The capture program's real window in a test's own process, on the virtual cabinet: loading it
// with a plan, waiting for the controller and the camera, finding, clicking and photographing its
// items. A test class inherits it next to QObject and calls these as its own helpers.
//
// Ownership: the rig owns the engine and the launcher helper; the window belongs to the engine
// (m_window is null whenever no window is loaded).
#include "LauncherHelper.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

class CaptureWindowRig {
public:
    // The process's side of every window test, once before the first window: `home` as HOME and
    // the parent of the XDG data and config folders, the software renderer, the program's
    // organisation and application names and its QML types.
    static void enterHome(const QString &home);

protected:
    CaptureWindowRig();
    ~CaptureWindowRig();

    // Creates the engine with the program's context and loads the main window; its animations
    // and timers run at `timeScale` of their real time. False when no window was made.
    bool loadWindow(double timeScale = 0.02);
    // Saves `plan` as the last one used (0 chemiluminescence, 1 DNA, 2 protein, 3 fluorescence),
    // then loadWindow().
    bool load(int plan, double timeScale = 0.02);
    // Destroys the window and its engine without the window's closing steps.
    void closeWindow();

    QQuickItem *item(const QString &name) const;
    static QQuickItem *findItem(QQuickItem *root, const QString &name);
    QObject *page() const { return item(QStringLiteral("pageCapture")); }
    QObject *service() const;

    // The controller open, the camera connected and the first plan's hardware steps done.
    bool waitReady(int timeoutMs = 30000);
    // load(plan), then the window shown and ready (waitReady).
    bool openReady(int plan);
    // A preview frame has arrived since the preview (re)started: the camera holds one to take.
    bool waitPreviewFrame(int timeoutMs = 30000);
    // Clicks the named control in its middle; false (with a warning) when it is missing,
    // disabled or hidden.
    bool click(const QString &name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // When NIVO_SHOT_DIR names a folder, saves a picture of the window there as
    // "<name>_<language>.png" after `settleMs` for the page to settle. True when not asked.
    bool saveShot(const QString &name, int settleMs);

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<LauncherHelper> m_launcher;
    QQuickWindow *m_window = nullptr;
};
