/*
 * Runs launcher builds for the window. start and startBatch ask every question on the
 * user-interface thread. run then turns the form into skin bytes and hands them to a QThread,
 * which rebuilds a form copy and builds from it. Relay posts the worker's progress and messages
 * back as queued calls. done joins the thread and queues the closing message, and showMessages
 * shows queued texts one box at a time, emitting finished only after the last one. m_cancel and
 * m_batchWritten are atomics because both threads use them.
 */
#include "app/interactivebuild.h"

#include "app/channelfile.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "skin/channeloptions.h"
#include "skin/channeltable.h"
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
    Relay(InteractiveBuild &owner, std::atomic<bool> &cancel, std::atomic<int> &written,
          std::function<void(const QString &)> message)
        : m_owner(owner), m_cancel(cancel), m_written(written), m_message(std::move(message))
    {
    }
    void progress(int value, int maximum) override
    {
        // invokeMethod with a functor on an object living in another thread queues the call, so
        // the worker never blocks on the window.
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
    // The message callback itself decides which texts to drop and how the rest reach the window
    // thread.
    void message(const QString &text) override { m_message(text); }
    // Read on the worker thread; cancel() sets it from the window thread.
    bool cancelRequested() override { return m_cancel; }
    void launcherWritten(int done, int count) override
    {
        // Stored so that done() can report how much of a stopped batch was written.
        m_written = done;
        QMetaObject::invokeMethod(&m_owner, [o = &m_owner, done, count] { Q_EMIT o->launcherWritten(done, count); });
    }

private:
    InteractiveBuild &m_owner;
    std::atomic<bool> &m_cancel;
    std::atomic<int> &m_written;
    std::function<void(const QString &)> m_message;
    qint64 m_reported = 0;
};

} // namespace

InteractiveBuild::InteractiveBuild(QWidget *window) : QObject(window), m_window(window)
{
    // The default answers use the real dialogs; setQuestions replaces them.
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
    // Cancelling is only a request that the build polls, so the destructor blocks until the worker
    // returns. A done call still queued then has a destroyed target, and Qt discards it.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

QString InteractiveBuild::startFolder() const
{
    return m_places.startFolder.isEmpty() ? QDir::currentPath() : m_places.startFolder;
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
    // Any error refuses the build outright. Only warnings lead to the question, and a form with no
    // problems asks nothing.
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
    // An empty optionsPath passes an empty list, leaving the search to readDesktopChannel.
    DesktopChannel channel = readDesktopChannel(places);
    GameRecord game = fillGameRecord(channel.options());
    const GameConfig shown{game.shortcutName, channel.options().channel, channel.options().extension,
                           channel.originText(), QString()};
    const std::optional<GameConfig> confirmed = m_questions.confirmConfig(m_window, shown);
    // The name is checked again because an answer supplied through setQuestions need not pass the
    // dialog's own refusal of an empty name.
    if (!confirmed || confirmedShortcutName(confirmed->name).isEmpty())
        return false;
    if (!confirmed->channelFile.isEmpty()) {
        // Remembered for the builds to come, and read again: the file is what the launcher gets.
        setChosenChannelFile(confirmed->channelFile);
        channel = readDesktopChannel(places);
    }
    const TOptInfoRec options = channel.options();
    // The record is filled again from options that may now come from the chosen file; only the
    // confirmed name overrides what it gives.
    game = fillGameRecord(options);
    game.shortcutName = confirmedShortcutName(confirmed->name);
    // What the channel options refuse is said before the operator is asked where to put the launcher,
    // with the file that gave the number or where none was found.
    if (game.channel == 0) {
        dialogs::information(m_window, buildtext::channelRefused + QStringLiteral("\n\n") + channel.originText());
        return false;
    }
    try {
        // An Error from listAddresses is shown and ends the build before any path is asked.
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
    // Step 1 marks the questions as answered. Every way out below that does not start a build
    // resets the progress to 0.
    Q_EMIT progress(1, kBuildSteps);
    const QString start = startFolder();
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
    try {
        request.templateImage = loadLauncherTemplate();
    } catch (const Error &e) {
        dialogs::error(m_window, e.message());
        Q_EMIT progress(0, kBuildSteps);
        return false;
    }
    // 0 marks a single build; done() then adds the plain finished text and no count.
    m_batchSize = 0;
    return run(form, path,
               [request](TuForm &copy, BuildObserver &relay) { return buildLauncher(copy, request, &relay).built; });
}

bool InteractiveBuild::startBatch(TuForm &form)
{
    if (m_thread)
        return false;
    const QString start = startFolder();
    const QString table = dialogs::openFileName(m_window, QStringLiteral("批量生成 - 选择渠道表"), start,
                                                QStringLiteral("渠道表 (*.csv);;所有文件 (*)"));
    // An empty answer means the operator closed that chooser.
    if (table.isEmpty())
        return false;
    const QString folder = dialogs::existingFolder(m_window, QStringLiteral("批量生成 - 登陆器保存到"), start);
    if (folder.isEmpty())
        return false;
    std::vector<ChannelRow> rows;
    QByteArray templateImage;
    try {
        // Every row is read and checked before anything else happens: a bad row names its line.
        rows = readChannelTable(table, folder, MessageLanguage::Chinese);
        templateImage = loadLauncherTemplate();
    } catch (const Error &e) {
        dialogs::warning(m_window, QStringLiteral("无法批量生成登陆器：\n\n") + e.message());
        return false;
    }
    if (!confirmSkinCheck(form))
        return false;
    QStringList existing;
    for (const ChannelRow &row : rows)
        if (QFileInfo::exists(row.outputPath))
            existing << QFileInfo(row.outputPath).fileName();
    if (!existing.isEmpty()) {
        constexpr int kShown = 20;
        const QString names =
            existing.mid(0, kShown).join(QLatin1Char('\n')) +
            (existing.size() > kShown ? QStringLiteral("\n…… 另有 %1 个").arg(existing.size() - kShown) : QString());
        // Example: 23 existing launchers list the first 20 names followed by "…… 另有 3 个".
        if (dialogs::question(m_window, QStringLiteral("%1 中已有 %2 个同名的登陆器：\n\n%3\n\n替换它们吗？")
                                            .arg(QDir::toNativeSeparators(folder))
                                            .arg(existing.size())
                                            .arg(names)) != dialogs::Answer::Yes)
            return false;
    }
    std::vector<BuildRequest> requests;
    for (const ChannelRow &row : rows)
        requests.push_back(channelBuildRequest(row, table, templateImage));
    m_batchSize = int(requests.size());
    // built stays false only when buildLaunchers throws; a batch that returns counts as built.
    return run(form, requests.front().outputPath, [requests](TuForm &copy, BuildObserver &relay) {
        buildLaunchers(copy, requests, &relay);
        return true;
    });
}

bool InteractiveBuild::run(TuForm &form, const QString &output, std::function<bool(TuForm &, BuildObserver &)> build)
{
    QByteArray skin;
    try {
        skin = skinComponentStream(form); // the design as it is now; compressing it is the worker's part
    } catch (const Error &e) {
        dialogs::error(m_window, e.message());
        Q_EMIT progress(0, kBuildSteps);
        return false;
    }

    // Reset before the thread starts. m_cancel and m_batchWritten are shared with it, and m_result
    // must be empty so showMessages does not report the previous build.
    m_output = output;
    m_cancel = false;
    m_batchWritten = 0;
    m_result.reset();
    auto message = [this](const QString &text) {
        if (text == buildtext::noServerList || text == buildtext::noStartButton)
            return; // asked before the path
        // Queued to the window thread, where m_messages is kept. If a box is already open, the
        // text waits in the list.
        QMetaObject::invokeMethod(this, [this, text] {
            m_messages << text;
            showMessages();
        });
    };
    m_thread = QThread::create([this, build, skin, message] {
        bool built = false;
        QString error;
        try {
            // The copy is made from the skin bytes on the worker thread, so the build never
            // touches the window's form.
            std::unique_ptr<TuForm> copy = newLauncherForm();
            readComponentStream(skin, *copy);
            Relay relay(*this, m_cancel, m_batchWritten, message);
            built = build(*copy, relay);
        } catch (const Error &e) {
            // An Error after cancel() is taken as the cancellation itself, so no error box
            // follows.
            error = m_cancel ? QString() : e.message();
        } catch (const std::exception &e) {
            // Other standard exceptions are shown with their text, decoded from the local 8-bit
            // encoding.
            error = QString::fromLocal8Bit(e.what());
        }
        // The only way the worker reports its end; done runs on the window thread.
        QMetaObject::invokeMethod(this, [this, built, error] { done(built, error); });
    });
    m_thread->start();
    Q_EMIT started();
    return true;
}

void InteractiveBuild::done(bool built, const QString &error)
{
    // wait() covers the short gap between the worker posting this call and its thread ending, so
    // the QThread is deleted only after it has finished.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    Q_EMIT stopped();
    if (!error.isEmpty())
        dialogs::error(m_window, error);
    // The folder of m_output; for a batch this is the folder of the first row's launcher.
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_output).absolutePath());
    // Example: a 10-row batch adds the finished text with "10 个登陆器" and the folder. A batch that
    // failed after writing 4 adds "已生成 4 个登陆器（共 10 个）" instead.
    if (built)
        m_messages << (m_batchSize
                           ? buildtext::finished + QStringLiteral("：%1 个登陆器，在 %2").arg(m_batchSize).arg(folder)
                           : buildtext::finished);
    else if (m_batchSize && m_batchWritten > 0)
        // A batch stopped half-way keeps what it finished: say which part of it is there.
        m_messages << QStringLiteral("已生成 %1 个登陆器（共 %2 个），在 %3")
                          .arg(m_batchWritten.load())
                          .arg(m_batchSize)
                          .arg(folder);
    // Set after the messages are queued, so finished follows them.
    m_result = built;
    showMessages();
}

void InteractiveBuild::showMessages()
{
    if (m_showing)
        return; // the box on screen shows the next one when it closes
    m_showing = true;
    // Texts added while a box is open join the same list, so this loop shows them in order after
    // the box closes.
    while (!m_messages.isEmpty()) {
        const QString text = m_messages.takeFirst();
        // The finished text is recognised by its prefix, which also covers the batch form with the
        // count and folder appended.
        if (text.startsWith(buildtext::finished)) {
            const QString folder = QFileInfo(m_output).absolutePath();
            if (dialogs::question(m_window, text + QStringLiteral("\n\n打开登陆器所在的文件夹吗？")) ==
                dialogs::Answer::Yes)
                m_questions.openFolder(m_window, folder);
        } else {
            dialogs::information(m_window, text);
        }
    }
    m_showing = false;
    // finished waits until the thread is gone and every message has been shown. Clearing m_result
    // first means it is emitted once.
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
    // Events are processed in slices of up to 20 ms so the queued done and message calls can run.
    // The result is true only when nothing is left running, pending or showing.
    while ((m_thread || m_result || m_showing) && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_thread && !m_result && !m_showing;
}

} // namespace vorn
