#pragma once
// Shared parts of the shell tests: recorded message boxes with scripted answers, a hot key service that
// tests fire by hand, a document host whose skin documents can be modified, and a main window built from
// them.
#include "app/ideconfig.h"
#include "app/mainwindow.h"
#include "app/programdocuments.h"
#include "app/skinrecovery.h"
#include "platform/globalhotkey.h"
#include "qtprint.h"
#include "skin/defaultskin.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"
#include "widgets/dialogs.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

namespace shelltest {

using namespace vorn;

struct Box {
    dialogs::Kind kind;
    QString caption, text;
    int buttons = 0;
};

// Records every message box and answers the questions from a script (Yes when the script is empty).
struct Boxes {
    std::vector<Box> shown;
    std::deque<dialogs::Answer> answers;

    void install()
    {
        dialogs::setHandler([this](dialogs::Kind kind, const QString &caption, const QString &text, int buttons) {
            shown.push_back({kind, caption, text, buttons});
            if (answers.empty())
                return kind == dialogs::Kind::Question ? dialogs::Answer::Yes : dialogs::Answer::Ok;
            const dialogs::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    QStringList texts() const
    {
        QStringList t;
        for (const Box &b : shown)
            t << b.text;
        return t;
    }
};

class FakeHotKey : public GlobalHotKey {
public:
    bool setShortCut(quint16 shortCut) override
    {
        m_shortCut = shortCut;
        ++registrations;
        return true;
    }
    void clear() override { m_shortCut = 0; }
    quint16 shortCut() const override { return m_shortCut; }
    void press() { Q_EMIT activated(); }
    int registrations = 0;

private:
    quint16 m_shortCut = 0;
};

// A skin document that loads nothing and asks about unsaved changes as the skin editor does.
class TestSkinDocument : public SkinDocumentWindow {
public:
    using SkinDocumentWindow::SkinDocumentWindow;
    bool loadSkin(const QString &path, bool batch) override
    {
        if (!QFileInfo(path).isFile())
            return true;
        m_path = path;
        loadedBatch = batch;
        setWindowTitle(QStringLiteral("[皮肤]-") + path);
        return true;
    }
    QString filePath() const override { return m_path; }
    bool queryClose() override
    {
        if (!modified)
            return true;
        switch (dialogs::question(this, QStringLiteral("皮肤已经修改过，需要保存吗？"),
                                  dialogs::YesButton | dialogs::NoButton | dialogs::CancelButton)) {
        case dialogs::Answer::Cancel:
            return false;
        default:
            return true;
        }
    }
    void finishBatch(bool built) { Q_EMIT batchFinished(built); }
    bool modified = false;
    bool loadedBatch = false;

private:
    QString m_path;
};

class TestHost : public DocumentHost {
public:
    SkinDocumentWindow *createSkinDocument(QWidget *parent) override { return new TestSkinDocument(parent); }
    void openLauncherList(QWidget *, const QString &path, const std::function<void(const QString &)> &) override
    {
        lists << path;
    }
    QStringList lists;
};

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ShellFixture : ::testing::Test {
    QTemporaryDir dir;
    Boxes boxes;
    IDEConfig config;
    FakeHotKey *hotKey = nullptr;
    TestHost *host = nullptr; // when the window was made with the test host
    std::unique_ptr<MainWindow> window;
    int ended = 0;

    void SetUp() override
    {
        boxes.install();
        config.setFilePath(dir.filePath(QStringLiteral("IDEConfig.xml")));
        QSettings().clear();
        SkinRecovery::defaultInstance().setFolder(dir.filePath(QStringLiteral("recovery")));
    }
    void TearDown() override
    {
        window.reset();
        dialogs::setHandler({});
        dialogs::setFileHandler({});
    }

    QString defaultSkinFile()
    {
        const QString path = dir.filePath(QStringLiteral("tmpDefault"));
        writeFile(path, defaultSkinBytes());
        return path;
    }

    // The main window as the program makes it, with the program's documents or the test host's.
    MainWindow &makeWindow(const QString &argument, const QString &defaultSkin, bool testHost = false)
    {
        auto fake = std::make_unique<FakeHotKey>();
        hotKey = fake.get();
        std::unique_ptr<DocumentHost> documents;
        if (testHost) {
            auto h = std::make_unique<TestHost>();
            host = h.get();
            documents = std::move(h);
        } else {
            documents = createDocumentHost();
        }
        // The default skin from a file of the test's, so that a test can give a damaged one or none.
        MainWindow::Startup startup{argument, {}};
        if (!defaultSkin.isEmpty())
            startup.defaultSkin = [defaultSkin] { return loadSkinFile(defaultSkin); };
        window = std::make_unique<MainWindow>(config, std::move(startup), std::move(documents), std::move(fake));
        window->endProgram = [this] { ++ended; };
        return *window;
    }

    // Shows the window and lets the start-up timer run.
    void start()
    {
        window->show();
        QTest::qWait(150);
    }
};

} // namespace shelltest
