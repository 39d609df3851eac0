#pragma once
// "生成登陆器" as the operator runs it: the game configuration dialog, the save dialog named after the
// shortcut, then the build off the user-interface thread from the skin bytes taken when it starts, so the
// window stays responsive while a large launcher is written. The build's messages are shown one after
// another; 取消 stops it and leaves no output (an earlier launcher of the same name stays as it was).
// "批量生成…" builds one launcher per row of a channel table into a folder, with one progress for all.
#include "app/gameconfigdialog.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QWidget;

namespace vorn {

class BuildObserver;
class TuForm;

class InteractiveBuild : public QObject {
    Q_OBJECT
public:
    // The questions of a build; tests answer them.
    struct Questions {
        std::function<std::optional<GameConfig>(QWidget *, const GameConfig &shown)> confirmConfig;
        std::function<QString(QWidget *, const QString &suggestedPath)> outputPath;
        std::function<void(QWidget *, const QString &folder)> openFolder;
    };
    // The channel options file and the folder the save dialog starts in. Without an options file the
    // program looks where channelOptionsSearchPaths() says; a file the operator chose comes first either way.
    struct Places {
        QString optionsPath;
        QString startFolder;
    };

    explicit InteractiveBuild(QWidget *window);
    ~InteractiveBuild() override; // cancels a running build and waits for it

    void setQuestions(Questions questions) { m_questions = std::move(questions); }
    void setPlaces(Places places) { m_places = std::move(places); }

    // Asks the questions and starts the build; false when the operator stopped at a question or a build
    // is already running.
    bool start(TuForm &form);
    // The batch: asks for the channel table and the output folder (through the dialog service), refuses a
    // bad row before anything is written, checks the skin, asks once before replacing launchers that exist,
    // then builds every row's launcher. False when the operator stopped or something was refused.
    bool startBatch(TuForm &form);
    bool running() const { return m_thread != nullptr; }
    // The number of launchers the running or last build writes: 0 for a single build.
    int batchSize() const { return m_batchSize; }
    void cancel() { m_cancel = true; }
    // True when the last build was stopped by cancel().
    bool wasCancelled() const { return m_cancel; }
    // Lets the event loop run until the build has ended and its messages were shown (tests, benchmarks).
    bool waitForFinished(int timeoutMs);

Q_SIGNALS:
    void progress(int value, int maximum);
    void embedProgress(qint64 done, qint64 total);
    // A batch has written `done` of its `count` launchers.
    void launcherWritten(int done, int count);
    void started();
    // The build itself has ended (its messages may still be showing): nothing is left to cancel.
    void stopped();
    // After the last message: `built` tells whether the launcher was written at `outputPath`.
    void finished(bool built, const QString &outputPath);

private:
    // Where the file and folder choosers start.
    QString startFolder() const;
    // Errors of the skin check refuse the build; warnings are asked about once. False: no build.
    bool confirmSkinCheck(const TuForm &form);
    // Runs `build` off the user-interface thread on a copy of `form` made from its component stream.
    bool run(TuForm &form, const QString &output, std::function<bool(TuForm &, BuildObserver &)> build);
    void showMessages();
    void done(bool built, const QString &error);

    QPointer<QWidget> m_window;
    Questions m_questions;
    Places m_places;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    QString m_output;
    QStringList m_messages; // shown in order, one box at a time
    bool m_showing = false;
    std::optional<bool> m_result; // set once the build has ended; reported after the messages
    int m_batchSize = 0;
    std::atomic<int> m_batchWritten{0};
};

} // namespace vorn
