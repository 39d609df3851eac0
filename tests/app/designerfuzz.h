#pragma once
// The designer action fuzzer: seeded random sequences of what an operator does in a skin tab (place,
// click, drag, resize, keys, layout commands, clipboard, undo and redo, the layers pane, the inspector and
// its dialogs, the collection editor, picture drops, save and reopen, closing the tab, a design import),
// sent through the entry points the windows use, on an offscreen skin editor. After every action it checks
// that the views name only live components in the form's order and that the modified mark follows the
// undo history; from time to time that undoing every step gives back the skin the history started from,
// and redoing every step the skin it ended at.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vorn {
class SkinFormView;
}

namespace designerfuzz {

// One action of a sequence: which action, and the seed its choices are drawn from. Choices are made
// against the state the action finds (the third component, the first handle), so a shorter list made by
// dropping steps still replays as the same kinds of actions.
struct Step {
    int action = 0;
    quint32 seed = 0;
};

// A broken invariant: which step and what.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Action {
    const char *name;
    int weight;
};
// Every action the fuzzer knows, by index.
const std::vector<Action> &actions();
// The sequence a seed makes: `count` steps, actions drawn by weight.
std::vector<Step> plan(quint32 seed, int count);
QString describe(const std::vector<Step> &steps);
// Reads what describe wrote ("action:seed,action:seed"); empty on damage.
std::vector<Step> parse(const QString &text);

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // Runs the steps on a fresh skin tab holding the default skin; throws Failure at the first broken
    // invariant. `log` hears each step before it runs.
    void run(const std::vector<Step> &steps, const std::function<void(int, const Step &)> &log = {});
    // How often the full undo and redo round trip runs (every n steps, and after the last).
    void setRoundTripEvery(int n) { m_roundTripEvery = n; }
    // One line of state after each step: undo position, components, selection, caption.
    QString summary() const;

    // ---- for the actions ----
    vorn::SkinFormView &view() { return *m_view; }
    QRandomGenerator &rng() { return m_rng; }
    int pick(int n) { return n <= 0 ? 0 : int(m_rng.bounded(quint32(n))); }
    bool chance(int percent) { return pick(100) < percent; }
    QString scratchPath(const QString &name) const { return m_dir.filePath(name); }
    // A small PNG of the given size, written once per size; its path.
    QString pictureFile(int width, int height);
    // Replaces the tab: asks the open one to close (answering its question as `answer` says), then
    // opens a new tab with `open` run on it. False when the tab refused to close.
    bool replaceTab(int answer, const std::function<void(vorn::SkinFormView &)> &open);
    // The undo history starts again here (the skin was opened, made or imported).
    void historyStarted();
    // Answers for the next message boxes (Yes/No/Cancel as dialogs::Answer values) and file choosers.
    void answerBoxes(std::vector<int> answers) { m_boxAnswers = std::move(answers); }
    void answerFiles(QStringList files) { m_fileAnswers = std::move(files); }

    void checkViews() const;
    void checkRoundTrip();
    void checkReopened(const QString &dumpBefore, const QStringList &hidden, const QStringList &locked) const;

private:
    void makeView();
    void installDialogs();

    QTemporaryDir m_dir;
    std::unique_ptr<vorn::SkinFormView> m_view;
    QRandomGenerator m_rng;
    QString m_baseDump;
    int m_roundTripEvery = 25;
    std::vector<int> m_boxAnswers;
    QStringList m_fileAnswers;
    // A window that waits for the operator (a modal dialog's own event loop) would stop the run: it is
    // closed and named as a failure.
    QTimer m_watchdog;
    QStringList m_modalWindows;
};

// The skin's text form, without what saving sets on its own (the form's Position).
QString skinDump(const vorn::SkinFormView &view);
// Runs action `index` on the driver.
void perform(Driver &driver, int index);

} // namespace designerfuzz
