// The skin editor, offscreen:
// - opening a skin of 500 components and 20 MB of pictures into a ready editor tab (designer, picker,
//   inspector, surface, all painted once), against reading the same file headless (BM_HeadlessRead): the
//   tab should take at most twice as long;
// - building a launcher with 1 GB of embedded files from the tab while the event loop runs: the longest
//   time the loop is blocked (counter max_block_ms) should stay under 100 ms.
// VORN_BENCH_EDITOR_MB sets the embedded size in MB (default 1024).
#include "app/interactivebuild.h"
#include "app/skinformview.h"
#include "skin/channeloptions.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"
#include "skin/skinfile.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace vorn;

namespace {

QByteArray noisePng(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), side);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 500 components: 449 labels, a server list and 50 image buttons carrying 400 KB pictures each (20 MB).
struct BigSkin {
    BigSkin()
    {
        registerLauncherClasses();
        auto form = newLauncherForm();
        form->setClientWidth(1000);
        form->setClientHeight(700);
        for (int i = 0; i < 500; ++i) {
            Control *c;
            if (i % 10 == 0) {
                auto *b = new TuStartBtton(form.get());
                b->picture()->setData(noisePng(320, quint32(i)));
                c = b;
            } else if (i == 1) {
                c = new TuTreeView(form.get()); // the server list, without which the build is refused
            } else {
                auto *l = new TuLable(form.get());
                l->setCaption(QStringLiteral("标签 %1").arg(i));
                c = l;
            }
            c->setName(QStringLiteral("C%1").arg(i));
            c->setParent(form.get());
            c->setBounds((i % 25) * 40, (i / 25) * 35, 38, 30);
        }
        path = dir.filePath(QStringLiteral("big.vornskin"));
        writeSkinFile(*form, path);
    }
    QTemporaryDir dir;
    QString path;
};

BigSkin &bigSkin()
{
    static BigSkin skin;
    return skin;
}

void BM_HeadlessRead(benchmark::State &state)
{
    const QString path = bigSkin().path;
    for (auto _ : state)
        benchmark::DoNotOptimize(loadSkinFile(path));
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}

void BM_OpenIntoEditorTab(benchmark::State &state)
{
    const QString path = bigSkin().path;
    for (auto _ : state) {
        SkinFormView view;
        view.resize(1400, 900);
        view.show();
        view.loadSkin(path, false);
        view.repaint(); // ready: every pane drawn once
        QApplication::processEvents();
        state.PauseTiming();
        view.close();
        state.ResumeTiming();
    }
}

void BM_EventLoopBlockDuringBuild(benchmark::State &state)
{
    const qint64 mb = qEnvironmentVariableIntValue("VORN_BENCH_EDITOR_MB") > 0
                          ? qEnvironmentVariableIntValue("VORN_BENCH_EDITOR_MB")
                          : 1024;
    QTemporaryDir dir;
    // Half random (stored as is), half text (compressed): the two ways an entry is written.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int f = 0; f < 2; ++f) {
        QFile file(dir.filePath(QStringLiteral("part%1.rar").arg(f)));
        file.open(QIODevice::WriteOnly);
        for (qint64 i = 0; i < mb / 2; ++i) {
            if (f == 0)
                QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            else
                chunk.fill('a' + char(i % 26));
            file.write(chunk);
        }
    }
    TOptInfoRec options;
    options.channel = 1;
    QFile opt(dir.filePath(QStringLiteral("opt.txt")));
    opt.open(QIODevice::WriteOnly);
    opt.write(encodeChannelOptions(options));
    opt.close();
    // Yes to the skin check's warnings (the pictures are not the buttons' size) and to opening the folder.
    dialogs::setHandler([](dialogs::Kind, const QString &, const QString &, int) { return dialogs::Answer::Yes; });

    double worst = 0;
    for (auto _ : state) {
        SkinFormView view;
        view.show();
        view.loadSkin(bigSkin().path, false);
        for (int f = 0; f < 2; ++f) {
            auto *item = view.form()->embeddedFiles()->add();
            item->setFileName(dir.filePath(QStringLiteral("part%1.rar").arg(f)));
            item->setZLib(f == 1);
        }
        view.build().setPlaces({dir.filePath(QStringLiteral("opt.txt")), dir.path()});
        view.build().setQuestions({[](QWidget *, const GameConfig &shown) {
                                       GameConfig confirmed = shown;
                                       confirmed.name = QStringLiteral("bench");
                                       return std::optional<GameConfig>(confirmed);
                                   },
                                   [&](QWidget *, const QString &) { return dir.filePath(QStringLiteral("out.exe")); },
                                   [](QWidget *, const QString &) {}});
        QElapsedTimer gap;
        double longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        // From the click on: the questions are answered at once, the rest is what the operator waits for.
        gap.start();
        tick.start();
        QTimer::singleShot(0, &view, [&view] { view.buildLauncher(); });
        while (!view.build().running())
            QApplication::processEvents();
        view.build().waitForFinished(600000);
        tick.stop();
        worst = std::max(worst, longest);
    }
    state.counters["max_block_ms"] = worst;
    state.counters["embedded_MB"] = double(mb);
    dialogs::setHandler({});
}

} // namespace

BENCHMARK(BM_HeadlessRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenIntoEditorTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventLoopBlockDuringBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installLauncherPeers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
