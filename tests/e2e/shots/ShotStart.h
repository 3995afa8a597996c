#pragma once
// The common start of the screenshot programs: a temporary home of their own (HOME and the XDG
// folders), so that the user's settings, catalogue and logs are never touched; the software
// renderer, which draws alike on every machine; the command line "OUTPUT_FOLDER zh|en"; and
// saving a window's picture as "<name>_<language>.png" in the output folder.
#include <QDir>
#include <QQuickWindow>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class ShotStart {
public:
    // Before the application object, so that everything the program makes lands in the home.
    explicit ShotStart(const char *program) : m_program(program)
    {
        const QString home = m_home.path();
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + "/cache").toLocal8Bit());
        qputenv("QT_QUICK_BACKEND", "software");
    }

    // Reads OUTPUT_FOLDER and LANGUAGE and makes the folder; false (with the usage printed) when
    // the command line is not that.
    bool readCommandLine(int argc, char *argv[])
    {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s OUTPUT_FOLDER zh|en\n", m_program);
            return false;
        }
        m_out = QString::fromLocal8Bit(argv[1]);
        m_language = QString::fromLocal8Bit(argv[2]);
        return QDir().mkpath(m_out) || fail("cannot make " + m_out);
    }

    // Saves the window's picture after `settleMs` for it to settle, and prints the file's path.
    bool shoot(QQuickWindow *window, const QString &name, int settleMs)
    {
        QTest::qWait(settleMs);
        const QString file = QStringLiteral("%1/%2_%3.png").arg(m_out, name, m_language);
        if (!window->grabWindow().save(file))
            return fail("cannot save " + file);
        std::printf("%s\n", qPrintable(file));
        return true;
    }

    // Says why the program stops; always false.
    bool fail(const QString &why) const
    {
        std::fprintf(stderr, "%s: %s\n", m_program, qPrintable(why));
        return false;
    }

    QString home() const { return m_home.path(); }
    QString filePath(const QString &name) const { return m_home.filePath(name); }
    QString language() const { return m_language; }

private:
    const char *m_program;
    QTemporaryDir m_home;
    QString m_out, m_language;
};
