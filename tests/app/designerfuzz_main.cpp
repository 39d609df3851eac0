// The designer action fuzzer's program.
//
//   designer_fuzz                         the fixed seeds (what `make test` runs)
//   designer_fuzz --seed S [--steps N]    one sequence
//   designer_fuzz --replay LIST           the steps of LIST ("action:seed,..."), as a failure prints them
//   ... --shrink                          a failing --seed or --replay is shrunk as a random run does
//   designer_fuzz --seconds T [--steps N] random seeds for T seconds, each in a child process, so that a
//                                         crash is caught too; a failing sequence is shrunk by dropping
//                                         steps while it still fails, and printed with its seed
//
// Exit status 0 when every sequence held, 1 when one failed.
#include "designerfuzz.h"

#include "app/application.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

using namespace designerfuzz;

namespace {

// The seeds `make test` runs; a seed that found a fault joins them once the fault is mended. A seed's
// sequence follows the table of actions (a new action changes it); each fault found has a test of its own.
const quint32 kFixedSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3119936292};
constexpr int kFixedSteps = 250;

void print(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

int roundTripEvery = 25;

bool runInProcess(const std::vector<Step> &steps, bool verbose, QString *message)
{
    try {
        Driver driver;
        driver.setRoundTripEvery(roundTripEvery);
        driver.run(steps, [verbose, &driver](int i, const Step &s) {
            if (verbose)
                print(QStringLiteral("  %1 %2:%3 (before: %4)")
                          .arg(i)
                          .arg(QString::fromLatin1(actions()[size_t(s.action)].name))
                          .arg(s.seed)
                          .arg(driver.summary()));
        });
        return true;
    } catch (const Failure &f) {
        *message = QString::fromStdString(f.what());
        return false;
    }
}

// Runs the steps in a child process: a crash or a sanitizer report fails only the child.
bool runInChild(const std::vector<Step> &steps, QString *output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--replay"), describe(steps), QStringLiteral("--round-trip"), QString::number(roundTripEvery)});
    child.waitForFinished(-1);
    // The child's words without its list of steps, which the caller prints itself.
    QStringList lines = QString::fromLocal8Bit(child.readAll()).split(u'\n');
    lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("steps: ")); });
    const bool held = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!held)
        lines << (child.exitStatus() == QProcess::CrashExit ? QStringLiteral("(the run crashed)")
                                                            : QStringLiteral("(exit status %1)").arg(child.exitCode()));
    *output = lines.join(u'\n');
    return held;
}

// Drops steps while the sequence still fails: halves first, then smaller and smaller runs of steps.
std::vector<Step> shrink(std::vector<Step> steps, const QElapsedTimer &budget, qint64 budgetMs)
{
    for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at < steps.size() && budget.elapsed() < budgetMs;) {
            std::vector<Step> fewer(steps.begin(), steps.begin() + qsizetype(at));
            fewer.insert(fewer.end(), steps.begin() + qsizetype(std::min(steps.size(), at + chunk)), steps.end());
            QString output;
            if (!fewer.empty() && !runInChild(fewer, &output))
                steps = std::move(fewer);
            else
                at += chunk;
        }
        if (chunk == 1)
            break;
    }
    return steps;
}

void printShortest(const QString &name, const std::vector<Step> &steps)
{
    QElapsedTimer shrinking;
    shrinking.start();
    const std::vector<Step> shortest = shrink(steps, shrinking, 20 * 60 * 1000);
    QString output;
    runInChild(shortest, &output);
    print(QStringLiteral("%1: the shortest list of steps that still fails (%2 of %3):\n--replay %4\n%5")
              .arg(name)
              .arg(shortest.size())
              .arg(steps.size())
              .arg(describe(shortest), output.right(4000)));
}

int randomRun(int seconds, int stepCount)
{
    QElapsedTimer timer;
    timer.start();
    quint64 sequences = 0, stepsRun = 0;
    QRandomGenerator seeds(quint32(QDateTime::currentMSecsSinceEpoch()));
    while (timer.elapsed() < qint64(seconds) * 1000) {
        const quint32 seed = seeds.generate();
        const std::vector<Step> steps = plan(seed, stepCount);
        QString output;
        if (runInChild(steps, &output)) {
            ++sequences;
            stepsRun += steps.size();
            continue;
        }
        print(
            QStringLiteral("seed %1 failed after %2 sequences:\n%3").arg(seed).arg(sequences).arg(output.right(4000)));
        printShortest(QStringLiteral("seed %1").arg(seed), steps);
        return 1;
    }
    print(QStringLiteral("%1 sequences, %2 actions in %3 s: every invariant held")
              .arg(sequences)
              .arg(stepsRun)
              .arg(timer.elapsed() / 1000));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform remarks on every window it cannot raise; a long run would write little else.
    if (qEnvironmentVariableIsEmpty("VORN_QT_MESSAGES"))
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                print(text);
        });
    vorn::Application app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // settings and recovery files of the run stay apart
    app.setQuitOnLastWindowClosed(false);

    QCommandLineParser args;
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("one sequence"), QStringLiteral("S"));
    const QCommandLineOption stepsOpt(QStringLiteral("steps"), QStringLiteral("steps per sequence"),
                                      QStringLiteral("N"));
    const QCommandLineOption replayOpt(QStringLiteral("replay"), QStringLiteral("steps to run"),
                                       QStringLiteral("LIST"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("random seeds"), QStringLiteral("T"));
    const QCommandLineOption verboseOpt(QStringLiteral("verbose"), QStringLiteral("print each step"));
    const QCommandLineOption shrinkOpt(QStringLiteral("shrink"), QStringLiteral("shrink a failing sequence"));
    const QCommandLineOption roundTripOpt(QStringLiteral("round-trip"),
                                          QStringLiteral("undo and redo everything every N steps (25)"),
                                          QStringLiteral("N"));
    args.addOptions({seedOpt, stepsOpt, replayOpt, secondsOpt, verboseOpt, shrinkOpt, roundTripOpt});
    args.addHelpOption();
    args.process(app);
    const int stepCount = args.isSet(stepsOpt) ? args.value(stepsOpt).toInt() : kFixedSteps;
    const bool verbose = args.isSet(verboseOpt);
    if (args.isSet(roundTripOpt))
        roundTripEvery = std::max(1, args.value(roundTripOpt).toInt());

    if (args.isSet(secondsOpt))
        return randomRun(args.value(secondsOpt).toInt(), stepCount);

    std::vector<std::pair<QString, std::vector<Step>>> runs;
    if (args.isSet(replayOpt)) {
        const std::vector<Step> steps = parse(args.value(replayOpt));
        if (steps.empty()) {
            print(QStringLiteral("--replay: not a list of steps"));
            return 2;
        }
        runs.push_back({QStringLiteral("replay"), steps});
    } else if (args.isSet(seedOpt)) {
        const quint32 seed = args.value(seedOpt).toUInt();
        runs.push_back({QStringLiteral("seed %1").arg(seed), plan(seed, stepCount)});
    } else {
        for (quint32 seed : kFixedSeeds)
            runs.push_back({QStringLiteral("seed %1").arg(seed), plan(seed, stepCount)});
    }
    int actionsRun = 0;
    for (const auto &[name, steps] : runs) {
        QString message;
        if (!runInProcess(steps, verbose, &message)) {
            print(QStringLiteral("%1 failed: %2\nsteps: %3").arg(name, message, describe(steps)));
            if (args.isSet(shrinkOpt))
                printShortest(name, steps);
            return 1;
        }
        actionsRun += int(steps.size());
    }
    print(QStringLiteral("%1 sequences, %2 actions: every invariant held").arg(runs.size()).arg(actionsRun));
    return 0;
}
