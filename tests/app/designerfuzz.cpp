/*
 * Drives the skin designer with random operator actions and checks after each one that its panes
 * agree with the form. plan draws a weighted list of steps from one seed, and describe and parse
 * turn such a list into the text "name:seed,..." and back, so a failing run can be replayed.
 * Driver owns the designer tab and answers message boxes and file dialogs from scripts or at
 * random; a watchdog closes any modal window it finds, which fails the step. run performs each
 * step with its own seed, then checks the views and, at intervals, that undoing and redoing the
 * whole history gives back the skins it passed through. Every check throws Failure, which run
 * wraps with the step and the document's state.
 */
#include "designerfuzz.h"

#include "app/skinformview.h"
#include "app/skinrecovery.h"
#include "designer/componentpicker.h"
#include "designer/formdesigner.h"
#include "designer/layerspanel.h"
#include "designer/problemspanel.h"
#include "designer/skindocument.h"
#include "framework/componentstream.h"
#include "framework/textform.h"
#include "propedit/collectioneditor.h"
#include "propedit/propertygrid.h"
#include "skin/defaultskin.h"
#include "skin/launcherform.h"
#include "skin/skincheck.h"
#include "skin/skinfile.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTreeWidget>
#include <QUndoStack>

#include <unordered_set>

namespace designerfuzz {

using namespace vorn;

namespace {

[[noreturn]] void fail(const QString &what)
{
    // Thrown rather than asserted, so that run can add the step and the document's state to the
    // message.
    throw Failure(what.toStdString());
}

// Every component the form holds, the form included: what a view may name.
std::unordered_set<const Component *> liveComponents(const TuForm &form)
{
    // The form itself counts as live, since the problems pane and the picker may name it.
    std::unordered_set<const Component *> live{&form};
    for (const Component *c : form.components())
        live.insert(c);
    return live;
}

// Where two skin texts first differ, for the failure message.
QString firstDifference(const QString &a, const QString &b)
{
    const QStringList la = a.split(u'\n'), lb = b.split(u'\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QString x = i < la.size() ? la[i] : QStringLiteral("(end)"),
                      y = i < lb.size() ? lb[i] : QStringLiteral("(end)");
        if (x != y)
            return QStringLiteral("line %1 (after \"%2\"): \"%3\" / \"%4\"")
                .arg(i + 1)
                .arg(la.mid(std::max<qsizetype>(0, i - 4), std::min<qsizetype>(i, 4))
                         .join(QStringLiteral(" | "))
                         .left(300),
                     x.left(120), y.left(120));
    }
    // Only when every line matches.
    return QString();
}

QString nameOf(const Component *c)
{
    return c ? c->name() : QStringLiteral("(gone)");
}

} // namespace

std::vector<Step> plan(quint32 seed, int count)
{
    // Weighted choice: with weights 3, 1, 2 the total is 6, and a draw of 4 skips action 0 (r
    // becomes 1) and action 1 (r becomes 0), which picks action 2.
    QRandomGenerator rng(seed);
    int total = 0;
    for (const Action &a : actions())
        total += a.weight;
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        int r = int(rng.bounded(quint32(total))), index = 0;
        while (r >= actions()[size_t(index)].weight)
            r -= actions()[size_t(index++)].weight;
        // Each step gets its own seed, which run uses to reseed the driver's generator, so a step
        // behaves the same wherever it stands in a list.
        steps.push_back({index, rng.generate()});
    }
    return steps;
}

QString describe(const std::vector<Step> &steps)
{
    QStringList parts;
    for (const Step &s : steps)
        parts << QStringLiteral("%1:%2").arg(QString::fromLatin1(actions()[size_t(s.action)].name)).arg(s.seed);
    return parts.join(u',');
}

std::vector<Step> parse(const QString &text)
{
    std::vector<Step> steps;
    // Empty parts from doubled commas are skipped.
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(u':');
        bool ok = false;
        // A part without exactly one colon, or a seed that is not a number, leaves ok false.
        const quint32 seed = fields.size() == 2 ? fields[1].toUInt(&ok) : 0;
        int index = -1;
        // If two actions shared a name, the last one would win.
        for (size_t i = 0; i < actions().size(); ++i)
            if (fields[0] == QLatin1String(actions()[i].name))
                index = int(i);
        // One bad part rejects the whole text: the result is empty rather than a partial list.
        if (!ok || index < 0)
            return {};
        steps.push_back({index, seed});
    }
    return steps;
}

QString skinDump(const SkinFormView &view)
{
    QString text = streamToText(writeComponentStream(*view.form()));
    // Saving writes the form's Position as the launcher needs it and keeps the form's own value.
    static const QRegularExpression position(QStringLiteral("^  Position = [^\\n]*\\n"),
                                             QRegularExpression::MultilineOption);
    return text.remove(position);
}

Driver::Driver()
{
    // Settings (the layers' marks among them) and recovery files of this run only: other runs and test
    // programs that clear the test settings must not change what a reopened skin gets back.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    SkinRecovery::defaultInstance().setFolder(m_dir.filePath(QStringLiteral("recovery")));
    installDialogs();
    // Every 100 ms, any modal window is recorded and dismissed, so a step that opens one cannot
    // block the test; run then fails the step with the window's title.
    m_watchdog.setInterval(100);
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            m_modalWindows << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    m_watchdog.start();
    // Dialogs are installed before the first view, so that opening it is already scripted.
    makeView();
}

Driver::~Driver()
{
    // The view goes first; the editors are deleted from a copy of the list, since deleting them
    // may change the list.
    m_view.reset();
    for (CollectionEditor *e : std::vector<CollectionEditor *>(CollectionEditor::openEditors()))
        delete e;
    // Clearing the handlers keeps later code from calling lambdas that capture this destroyed
    // Driver.
    dialogs::setHandler({});
    dialogs::setFileHandler({});
}

void Driver::installDialogs()
{
    dialogs::setHandler([this](dialogs::Kind kind, const QString &, const QString &, int buttons) {
        // Scripted answers are used up in order, first to last, whatever the box asks.
        if (!m_boxAnswers.empty()) {
            const auto a = dialogs::Answer(m_boxAnswers.front());
            m_boxAnswers.erase(m_boxAnswers.begin());
            return a;
        }
        // Boxes that ask no question are acknowledged with Ok.
        if (kind != dialogs::Kind::Question)
            return dialogs::Answer::Ok;
        // Unscripted questions get a random answer among the buttons offered.
        std::vector<dialogs::Answer> offered;
        for (auto [bit, answer] : {std::pair{int(dialogs::YesButton), dialogs::Answer::Yes},
                                   std::pair{int(dialogs::NoButton), dialogs::Answer::No},
                                   std::pair{int(dialogs::CancelButton), dialogs::Answer::Cancel}})
            if (buttons & bit)
                offered.push_back(answer);
        // A question offering none of Yes, No or Cancel gets Ok.
        return offered.empty() ? dialogs::Answer::Ok : offered[size_t(pick(int(offered.size())))];
    });
    dialogs::setFileHandler([this](dialogs::FileKind, const QString &, const QString &, const QString &) {
        // Queued file names are taken in order; with none left, the dialog gets an empty name.
        return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
    });
}

void Driver::makeView()
{
    m_view = std::make_unique<SkinFormView>();
    m_view->resize(1200, 800);
    m_view->show();
    m_view->openForm(defaultSkinForm());
    historyStarted();
}

bool Driver::replaceTab(int answer, const std::function<void(SkinFormView &)> &open)
{
    // The one answer goes to the question the tab asks before closing; leftovers are cleared so
    // they cannot answer a later box.
    answerBoxes({answer});
    const bool closes = m_view->queryClose();
    m_boxAnswers.clear();
    // A tab that refuses to close stays, with its history and base dump unchanged.
    if (!closes)
        return false;
    m_view.reset();
    m_view = std::make_unique<SkinFormView>();
    m_view->resize(1200, 800);
    m_view->show();
    open(*m_view);
    historyStarted();
    return true;
}

void Driver::historyStarted()
{
    // Deferred deletions are run first so the baseline is taken from the settled view;
    // checkRoundTrip compares a full undo against this dump.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_baseDump = skinDump(*m_view);
}

QString Driver::pictureFile(int width, int height)
{
    const QString path = m_dir.filePath(QStringLiteral("p%1x%2.png").arg(width).arg(height));
    // Pictures are made once per size and reused; the hue follows the size, e.g. 100×50 gives
    // (3700 + 550) % 360 = 290.
    if (!QFileInfo::exists(path)) {
        QImage img(width, height, QImage::Format_ARGB32);
        img.fill(QColor::fromHsv((width * 37 + height * 11) % 360, 200, 220));
        img.save(path);
    }
    return path;
}

void Driver::run(const std::vector<Step> &steps, const std::function<void(int, const Step &)> &log)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &s = steps[i];
        if (log)
            log(int(i), s);
        // Reseeded for each step, so the step's random choices depend only on its seed.
        m_rng.seed(s.seed);
        try {
            perform(*this, s.action);
            // What the event loop does between two operator actions: posted events, deferred deletes.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The watchdog records titles while events are processed; any recorded title fails the
            // step.
            if (!m_modalWindows.isEmpty())
                fail(QStringLiteral("a window waited for the operator: %1").arg(m_modalWindows.join(u',')));
            checkViews();
            // With m_roundTripEvery 10 and 25 steps, the round trip runs after steps 10, 20 and
            // 25; a value of 0 or less turns it off.
            if (m_roundTripEvery > 0 && ((i + 1) % size_t(m_roundTripEvery) == 0 || i + 1 == steps.size()))
                checkRoundTrip();
        } catch (const Failure &f) {
            // The message adds the step's index, action name and seed in the form parse accepts,
            // plus the document's summary and its last undo caption.
            throw Failure(
                QStringLiteral("step %1 (%2:%3): %4 [%5; last step \"%6\"]")
                    .arg(i)
                    .arg(QString::fromLatin1(actions()[size_t(s.action)].name))
                    .arg(s.seed)
                    .arg(QString::fromStdString(f.what()), summary(), m_view->document().undoStack()->undoText())
                    .toStdString());
        }
    }
}

QString Driver::summary() const
{
    const SkinDocument &doc = m_view->document();
    // undoStack is reached through a non-const document, so constness is cast away only to read
    // it.
    return QStringLiteral("undo %1/%2, %3 components, %4 selected, %5")
        .arg(const_cast<SkinDocument &>(doc).undoStack()->index())
        .arg(const_cast<SkinDocument &>(doc).undoStack()->count())
        .arg(m_view->form()->components().size())
        .arg(m_view->designer().selection().size())
        .arg(m_view->windowTitle());
}

void Driver::checkViews() const
{
    SkinFormView &view = *m_view;
    const TuForm *form = view.form();
    if (!form)
        fail(QStringLiteral("the tab holds no form"));
    const auto live = liveComponents(*form);

    // 组件层次: the form's own controls, front first, nothing else.
    QStringList expected, shown;
    const auto &controls = form->controls();
    // Reversed because the layers pane lists the front control first; a control whose design
    // subject is another component has no row of its own.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if ((*it)->designSubject() == *it)
            expected << (*it)->name();
    QTreeWidget *tree = view.layers().tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        const Component *c = item->data(LayersPanel::NameColumn, Qt::UserRole).value<ComponentRef>().get();
        // Each row's data holds a reference to its component; an empty reference, or a component
        // no longer in the form, fails.
        if (!c || !live.count(c))
            fail(QStringLiteral("the layers pane lists a component that is gone: row %1 \"%2\"")
                     .arg(i)
                     .arg(item->text(LayersPanel::NameColumn)));
        if (item->text(LayersPanel::NameColumn) != c->name())
            fail(QStringLiteral("a layers row says \"%1\" for %2").arg(item->text(0), c->name()));
        shown << c->name();
    }
    if (shown != expected)
        fail(QStringLiteral("the layers pane shows [%1], the form stacks [%2]")
                 .arg(shown.join(u' '), expected.join(u' ')));

    // 问题: every row names a live component or the form; once checked, the rows are the check's.
    const ProblemsPanel &problems = view.problems();
    QTreeWidget *problemRows = problems.tree();
    for (int i = 0; i < problemRows->topLevelItemCount(); ++i) {
        const Component *c = problems.componentOf(problemRows->topLevelItem(i));
        if (!c || !live.count(c))
            fail(QStringLiteral("the problems pane names a component that is gone: row %1 \"%2\"")
                     .arg(i)
                     .arg(problemRows->topLevelItem(i)->text(ProblemsPanel::ComponentColumn)));
    }
    // While a check is pending the rows may be stale, so the comparison is made only once the
    // check has run.
    if (!problems.checkPending()) {
        QStringList rows, found;
        for (int i = 0; i < problemRows->topLevelItemCount(); ++i)
            rows << problemRows->topLevelItem(i)->text(ProblemsPanel::ComponentColumn) + u' ' +
                        problemRows->topLevelItem(i)->text(ProblemsPanel::MessageColumn);
        for (const SkinProblem &p : problems.problems())
            found << p.component + u' ' + p.message;
        QStringList fresh;
        for (const SkinProblem &p : checkSkin(*form, *form->pictureBudget()))
            fresh << p.component + u' ' + p.message;
        // Sorted so that only the contents count, not the order; both the shown rows and the
        // panel's stored list must equal a fresh check.
        rows.sort();
        found.sort();
        fresh.sort();
        if (rows != fresh || found != fresh)
            fail(QStringLiteral("the problems pane shows [%1], the skin check finds [%2]")
                     .arg(rows.join(u';'), fresh.join(u';')));
    }

    // The picker: the form, then its components in the order it owns them.
    ComponentPicker &picker = view.picker();
    // Entry 0 is the form itself, so the count is one more than the number of the form's
    // components.
    if (picker.count() != int(form->components().size()) + 1 || picker.componentAt(0) != form)
        fail(QStringLiteral("the picker lists %1 entries for a form of %2 components")
                 .arg(picker.count())
                 .arg(form->components().size()));
    for (int i = 1; i < picker.count(); ++i)
        if (picker.componentAt(i) != form->components()[size_t(i - 1)])
            fail(QStringLiteral("picker entry %1 is %2, the form's component %3 is %4")
                     .arg(i)
                     .arg(nameOf(picker.componentAt(i)))
                     .arg(i - 1)
                     .arg(form->components()[size_t(i - 1)]->name()));

    for (const Component *c : view.designer().selection())
        if (!live.count(c))
            fail(QStringLiteral("the selection holds a component that is gone"));
    for (const Component *c : view.inspector().inspected())
        if (!live.count(c))
            fail(QStringLiteral("the inspector shows a component that is gone"));
    // Only editors belonging to this tab's designer are checked.
    for (const CollectionEditor *e : CollectionEditor::openEditors())
        if (e->designer() == &view.designer() && !live.count(e->owner()))
            fail(QStringLiteral("a collection editor stays open on a component that is gone"));

    SkinDocument &doc = view.document();
    // Undo captions use the words the operator saw, never a property's programming name.
    static const QRegularExpression programName(QStringLiteral("^修改 [A-Za-z]+(\\.[A-Za-z]+)*$"));
    for (int i = 0; i < doc.undoStack()->count(); ++i)
        if (programName.match(doc.undoStack()->text(i)).hasMatch())
            fail(QStringLiteral("an undo step is called \"%1\"").arg(doc.undoStack()->text(i)));
    // Modified must be the opposite of clean: equal values mean the two disagree.
    if (doc.isModified() == doc.undoStack()->isClean())
        fail(QStringLiteral("the modified mark disagrees with the undo history"));
    // The caption ends with " *" exactly when the document is modified.
    if (view.windowTitle().endsWith(QLatin1String(" *")) != doc.isModified())
        fail(QStringLiteral("the caption \"%1\" disagrees with the modified mark").arg(view.windowTitle()));
}

void Driver::checkRoundTrip()
{
    QUndoStack &stack = *m_view->document().undoStack();
    // The current index is where the redo pass stops; redo steps beyond it are left untouched.
    const int at = stack.index();
    const QString end = skinDump(*m_view);
    // Views are checked after each undo, not only at the end.
    while (stack.canUndo()) {
        stack.undo();
        checkViews();
    }
    // The state after undoing everything must equal the dump taken when the history started.
    if (const QString start = skinDump(*m_view); start != m_baseDump)
        fail(QStringLiteral("undoing all %1 steps does not give back the skin the history started from: %2")
                 .arg(at)
                 .arg(firstDifference(m_baseDump, start)));
    while (stack.index() < at) {
        stack.redo();
        checkViews();
    }
    if (const QString again = skinDump(*m_view); again != end)
        fail(QStringLiteral("redoing all %1 steps does not give back the skin they ended at: %2")
                 .arg(at)
                 .arg(firstDifference(end, again)));
}

void Driver::checkReopened(const QString &dumpBefore, const QStringList &hidden, const QStringList &locked) const
{
    if (const QString now = skinDump(*m_view); now != dumpBefore) {
        // Setting VORN_FUZZ_KEEP_DUMPS to a folder keeps both texts there as saved.txt and
        // reopened.txt for comparison; both files must open before either is written.
        if (const QByteArray keep = qgetenv("VORN_FUZZ_KEEP_DUMPS"); !keep.isEmpty()) {
            QFile a(QString::fromLocal8Bit(keep) + QStringLiteral("/saved.txt")),
                b(QString::fromLocal8Bit(keep) + QStringLiteral("/reopened.txt"));
            if (a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly)) {
                a.write(dumpBefore.toUtf8());
                b.write(now.toUtf8());
            }
        }
        fail(QStringLiteral("the skin saved and opened again differs from the one saved: %1")
                 .arg(firstDifference(dumpBefore, now)));
    }
    // The marks are compared as sorted lists, so their order does not matter.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    if (sorted(m_view->layers().hiddenNames()) != sorted(hidden) ||
        sorted(m_view->layers().lockedNames()) != sorted(locked))
        fail(QStringLiteral("the hide and lock marks did not come back with the skin: [%1]/[%2] became [%3]/[%4]")
                 .arg(sorted(hidden).join(u' '), sorted(locked).join(u' '),
                      sorted(m_view->layers().hiddenNames()).join(u' '),
                      sorted(m_view->layers().lockedNames()).join(u' ')));
}

} // namespace designerfuzz
