#include "app/interactivebuild.h"

#include "app/channelfile.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "skin/channeloptions.h"
#include "skin/launcherbuild.h"
#include "skin/launcherform.h"
#include "skin/launcherrecords.h"
#include "skin/launchertemplate.h"
#include "skin/skincheck.h"
#include "skin/skinfile.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace vorn {

namespace {

// Carries the build's reports from the worker thread to the window, never waiting for it: the window may
// be showing a message or closing.
class Relay : public BuildObserver {
public:
    Relay(InteractiveBuild &owner, std::atomic<bool> &cancel, std::function<void(const QString &)> message)
        : m_owner(owner), m_cancel(cancel), m_message(std::move(message))
    {
    }
    void progress(int value, int maximum) override
    {
        QMetaObject::invokeMethod(&m_owner, [o = &m_owner, value, maximum] { Q_EMIT o->progress(value, maximum); });
    }
    void embedProgress(qint64 done, qint64 total) override
    {
        // A gigabyte arrives in many small reads: tell the window about every megabyte at most.
        if (done != total && done - m_reported < (qint64(1) << 20))
            return;
        m_reported = done;
        QMetaObject::invokeMethod(&m_owner, [o = &m_owner, done, total] { Q_EMIT o->embedProgress(done, total); });
    }
    void message(const QString &text) override { m_message(text); }
    bool cancelRequested() override { return m_cancel; }

private:
    InteractiveBuild &m_owner;
    std::atomic<bool> &m_cancel;
    std::function<void(const QString &)> m_message;
    qint64 m_reported = 0;
};

} // namespace

InteractiveBuild::InteractiveBuild(QWidget *window) : QObject(window), m_window(window)
{
    m_questions.confirmConfig = confirmGameConfig;
    m_questions.outputPath = [](QWidget *parent, const QString &suggested) {
        return dialogs::saveFileName(parent, QStringLiteral("生成登陆器"), suggested,
                                     QStringLiteral("可执行文件 (*.exe)"), QStringLiteral("exe"));
    };
    m_questions.openFolder = [](QWidget *, const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
}

InteractiveBuild::~InteractiveBuild()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool InteractiveBuild::confirmSkinCheck(const TuForm &form)
{
    const std::vector<SkinProblem> problems = checkSkin(form, *form.pictureBudget());
    const auto listed = [&](SkinProblem::Severity severity) {
        QStringList lines;
        for (const SkinProblem &p : problems)
            if (p.severity == severity)
                lines << (p.component.isEmpty() ? p.message : p.component + QStringLiteral("：") + p.message);
        constexpr int kShown = 20; // a box the screen can hold; the 问题 pane lists the rest
        if (lines.size() > kShown)
            lines = lines.mid(0, kShown) << QStringLiteral("…… 另有 %1 项，见“问题”窗格").arg(lines.size() - kShown);
        return lines.join(QLatin1Char('\n'));
    };
    if (errorCount(problems) > 0) {
        dialogs::warning(m_window, QStringLiteral("皮肤有错误，无法生成登陆器：\n\n") + listed(SkinProblem::Error));
        return false;
    }
    return problems.empty() ||
           dialogs::question(m_window, listed(SkinProblem::Warning) + QStringLiteral("\n\n仍然生成登陆器吗？")) ==
               dialogs::Answer::Yes;
}

bool InteractiveBuild::start(TuForm &form)
{
    if (m_thread)
        return false;
    // Read afresh for every build: the operator may have changed them since.
    const QStringList places = m_places.optionsPath.isEmpty() ? QStringList() : QStringList{m_places.optionsPath};
    DesktopChannel channel = readDesktopChannel(places);
    GameRecord game = fillGameRecord(channel.options());
    const GameConfig shown{game.shortcutName, channel.options().channel, channel.options().extension,
                           channel.originText(), QString()};
    const std::optional<GameConfig> confirmed = m_questions.confirmConfig(m_window, shown);
    if (!confirmed || confirmedShortcutName(confirmed->name).isEmpty())
        return false;
    if (!confirmed->channelFile.isEmpty()) {
        // Remembered for the builds to come, and read again: the file is what the launcher gets.
        setChosenChannelFile(confirmed->channelFile);
        channel = readDesktopChannel(places);
    }
    const TOptInfoRec options = channel.options();
    game = fillGameRecord(options);
    game.shortcutName = confirmedShortcutName(confirmed->name);
    // What the channel options refuse is said before the operator is asked where to put the launcher,
    // with the file that gave the number or where none was found.
    if (game.channel == 0) {
        dialogs::information(m_window, buildtext::channelRefused + QStringLiteral("\n\n") + channel.originText());
        return false;
    }
    try {
        listAddresses(options.gamelsturl, options.channel);
    } catch (const Error &e) {
        dialogs::error(m_window, e.message());
        return false;
    }
    // What the skin check finds is said here, before the operator picks a path, not after the file is
    // written: errors (no start button or server list, a name the launcher cannot address, ...) stop the
    // build, warnings are asked about once, all together.
    if (!confirmSkinCheck(form))
        return false;
    Q_EMIT progress(1, kBuildSteps);
    const QString start = m_places.startFolder.isEmpty() ? QDir::currentPath() : m_places.startFolder;
    const QString path =
        m_questions.outputPath(m_window, QDir(start).filePath(game.shortcutName + QStringLiteral(".exe")));
    if (path.isEmpty()) {
        Q_EMIT progress(0, kBuildSteps);
        return false;
    }

    BuildRequest request;
    request.outputPath = path;
    request.game = game;
    request.options = options;
    request.optionsPath = channel.lookup.path;
    QByteArray skin;
    try {
        request.templateImage = loadLauncherTemplate();
        skin = skinComponentStream(form); // the design as it is now; compressing it is the worker's part
    } catch (const Error &e) {
        dialogs::error(m_window, e.message());
        Q_EMIT progress(0, kBuildSteps);
        return false;
    }

    m_output = path;
    m_cancel = false;
    m_result.reset();
    auto message = [this](const QString &text) {
        if (text == buildtext::noServerList || text == buildtext::noStartButton)
            return; // asked before the path
        QMetaObject::invokeMethod(this, [this, text] {
            m_messages << text;
            showMessages();
        });
    };
    m_thread = QThread::create([this, request, skin, message] {
        bool built = false;
        QString error;
        try {
            std::unique_ptr<TuForm> copy = newLauncherForm();
            readComponentStream(skin, *copy);
            Relay relay(*this, m_cancel, message);
            built = buildLauncher(*copy, request, &relay).built;
        } catch (const Error &e) {
            error = m_cancel ? QString() : e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(this, [this, built, error] { done(built, error); });
    });
    m_thread->start();
    Q_EMIT started();
    return true;
}

void InteractiveBuild::done(bool built, const QString &error)
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    Q_EMIT stopped();
    if (!error.isEmpty())
        dialogs::error(m_window, error);
    if (built)
        m_messages << buildtext::finished;
    m_result = built;
    showMessages();
}

void InteractiveBuild::showMessages()
{
    if (m_showing)
        return; // the box on screen shows the next one when it closes
    m_showing = true;
    while (!m_messages.isEmpty()) {
        const QString text = m_messages.takeFirst();
        if (text == buildtext::finished) {
            const QString folder = QFileInfo(m_output).absolutePath();
            if (dialogs::question(m_window, text + QStringLiteral("\n\n打开登陆器所在的文件夹吗？")) ==
                dialogs::Answer::Yes)
                m_questions.openFolder(m_window, folder);
        } else {
            dialogs::information(m_window, text);
        }
    }
    m_showing = false;
    if (m_result && !m_thread) {
        const bool built = *m_result;
        m_result.reset();
        Q_EMIT finished(built, m_output);
    }
}

bool InteractiveBuild::waitForFinished(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while ((m_thread || m_result || m_showing) && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_thread && !m_result && !m_showing;
}

} // namespace vorn
